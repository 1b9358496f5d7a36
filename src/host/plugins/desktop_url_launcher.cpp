/*
 * Opens a strictly parsed URL with the desktop's default handler.
 */
#include "plugins/desktop_url_launcher.h"

#include <QDesktopServices>
#include <QUrl>

bool DesktopUrlLauncher::open(const QString& url)
{
    return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}
