#pragma once
// A text field drawn as one rounded box: a leading icon, the text, and optionally a trailing icon button
// (the password's eye). The box shows focus like a plain field does.

#include <QFrame>

class QLabel;
class QLineEdit;
class QToolButton;

class IconTextField : public QFrame {
    Q_OBJECT
public:
    IconTextField(const QString& iconName, const QString& hint, QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    // Adds the trailing button (once) and returns it.
    QToolButton* addTrailingButton(const QString& objectName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit_;
    QToolButton* trailing_ = nullptr;
};
