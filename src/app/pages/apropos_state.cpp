/*
 * Supplies the about screen with the application version and with the support contacts and links
 * from the deployment settings. It opens those links through the platform's URL launcher. Opening
 * never raises: a refusal or an exception is only written to the console.
 */
#include "pages/apropos_state.h"

#include "platform/console.h"
#include "platform/platform.h"

namespace {

void openAddress(const QString& url)
{
    // A false return and a thrown exception are both logged with the address, and nothing escapes
    // to the button handler.
    try {
        if (!platform::urlLauncher().open(url))
            console::line(QStringLiteral("⚠️ Adresse non ouverte : ") + url);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("⚠️ Adresse non ouverte : %1 (%2)").arg(url, QString::fromUtf8(error.what())));
    }
}

} // namespace

AboutPageState::AboutPageState(QObject* parent) : QObject(parent) {}

void AboutPageState::loadVersion()
{
    try {
        // On failure version_ keeps its previous value, and changed() is still emitted so the
        // screen refreshes either way.
        version_ = platform::deviceInfo().applicationVersion();
    } catch (const std::exception& error) {
        console::line(QStringLiteral("⚠️ Version de l'application inconnue : ") + QString::fromUtf8(error.what()));
    }
    emit changed();
}

// Each of these getters reads the deployment settings on every call.
QString AboutPageState::whatsAppLink() const { return platform::deployment().support.whatsAppLink(); }
QString AboutPageState::webSiteLink() const { return platform::deployment().siteRoot; }
QString AboutPageState::supportPhone() const { return platform::deployment().support.phone; }
QString AboutPageState::supportEmail() const { return platform::deployment().support.email; }

void AboutPageState::openWhatsApp() { openAddress(whatsAppLink()); }
void AboutPageState::openWebSite() { openAddress(webSiteLink()); }
