#pragma once
// "À propos": the product, its version, what it does, who makes it, and two shortcuts to the
// vendor's WhatsApp support line and to the back office's web site, above the support contacts.

#include <QWidget>

class AboutPageState;
class QLabel;

class AboutPage : public QWidget {
    Q_OBJECT
public:
    explicit AboutPage(QWidget* parent = nullptr);

    AboutPageState& state() const { return *state_; }

private:
    QWidget* header();
    QWidget* infoCard(const QString& icon, const QString& title, const QString& text);
    QWidget* shortcuts();

    AboutPageState* state_;
    QLabel* version_ = nullptr;
};
