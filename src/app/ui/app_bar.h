#pragma once
// The bar at the top of a screen: navy, a leading button (back when the screen can go back, or a menu
// button), a white one-line title cut with an ellipsis, trailing widgets (a connectivity chip, a sync
// indicator) and icon actions on the right.
//
// The back button pops the bar's own screen from the stack that shows it; it is hidden when that
// screen cannot go back (the first screen, a screen that cannot be dismissed), and does nothing while
// the screen refuses to be left.

#include <QString>
#include <QWidget>

class ElidedLabel;
class QHBoxLayout;
class QLayout;
class QVBoxLayout;
class QToolButton;

class AppBar : public QWidget {
    Q_OBJECT
public:
    explicit AppBar(const QString& title, QWidget* parent = nullptr);

    // Lays `screen` out with `bar` along its top and `body` filling the rest, edge to edge.
    static void layOutScreen(QWidget* screen, AppBar* bar, QLayout* body);

    // Adds an icon action on the right, in order of calls.
    QToolButton* addAction(const QString& objectName, const QString& iconName, const QString& tooltip);
    // Adds a widget on the right, before the icon actions, in order of calls.
    void addTrailingWidget(QWidget* widget);
    // A menu button at the leading edge (instead of back); created once.
    QToolButton* menuButton();
    void setTitle(const QString& title);
    QString title() const;
    // A smaller second line under the title (none when empty).
    void setSubtitle(const QString& subtitle);
    // Greys the back arrow while the screen refuses to be left (see BackGuard).
    void setBackEnabled(bool enabled);

signals:
    void backRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void goBack();

    QToolButton* back_;
    QToolButton* menu_ = nullptr;
    ElidedLabel* title_;
    ElidedLabel* subtitle_ = nullptr;
    QVBoxLayout* titles_;
    QHBoxLayout* layout_;
    QHBoxLayout* trailing_;
    QHBoxLayout* actions_;
};
