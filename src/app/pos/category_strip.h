#pragma once
// The strip of category chips over the product grid: "Toutes catégories", then one chip per category.
// It scrolls sideways (a mouse wheel turned over it scrolls it too), keeps its scroll bar visible and
// fades out at its right end. Hidden when there is no category.

#include <QScrollArea>
#include <QStringList>

#include <optional>

class QHBoxLayout;
class QPushButton;

class CategoryStrip : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;
    static inline const QString kAllLabel = QStringLiteral("Toutes catégories");

    explicit CategoryStrip(QWidget* parent = nullptr);

    // Shows `categories` with `selected` highlighted (none: "Toutes catégories").
    void setCategories(const QStringList& categories, const std::optional<QString>& selected);

signals:
    void categoryChosen(const std::optional<QString>& category);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* chip(const QString& label, const std::optional<QString>& category);

    QWidget* chips_;
    QHBoxLayout* layout_;
    QWidget* fade_;
    QStringList categories_;
    std::vector<std::pair<QPushButton*, std::optional<QString>>> buttons_;
};
