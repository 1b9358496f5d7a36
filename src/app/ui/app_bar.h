#pragma once
// The bar at the top of a screen: navy, a back button when there is a screen to go back to, a white
// title, and icon actions on the right.

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

class AppBar : public QWidget {
    Q_OBJECT
public:
    explicit AppBar(const QString& title, QWidget* parent = nullptr);

    // Adds an icon action on the right, in order of calls.
    QToolButton* addAction(const QString& objectName, const QString& iconName, const QString& tooltip);
    void setTitle(const QString& title);

signals:
    void backRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QToolButton* back_;
    QLabel* title_;
    QHBoxLayout* actions_;
};
