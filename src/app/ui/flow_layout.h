#pragma once
// Lays widgets out left to right and wraps to a new line when the width runs out (chips, tags).

#include <QLayout>
#include <memory>
#include <vector>

class FlowLayout : public QLayout {
public:
    // `spacing` between neighbours on a line; `lineSpacing` between lines, the same when negative.
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 8, int lineSpacing = -1);

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override { return minimumSize(); }
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in `rect` (or only measures); returns the height used.
    int arrange(const QRect& rect, bool place) const;

    std::vector<std::unique_ptr<QLayoutItem>> items_;
    int gap_;
    int lineGap_;
};
