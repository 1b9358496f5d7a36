#pragma once
// What the About screen shows and does: the application's version, and the two shortcuts that open
// the vendor's WhatsApp support line and the back office's web site in the system's own application.

#include <QObject>
#include <QString>

class AboutPageState : public QObject {
    Q_OBJECT
public:
    explicit AboutPageState(QObject* parent = nullptr);

    const QString& version() const { return version_; }
    // Asks the application information once; "" until then, and when it cannot tell.
    void loadVersion();

    QString whatsAppLink() const;
    QString webSiteLink() const;
    QString supportPhone() const;
    QString supportEmail() const;

    // A shortcut that the system cannot open leaves the screen as it is (the console says why).
    void openWhatsApp();
    void openWebSite();

signals:
    void changed();

private:
    QString version_;
};
