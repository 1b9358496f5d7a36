/*
 * Scales the resource logo to size times the device pixel ratio and tags it with that ratio: size
 * 48 at ratio 2 gives a 96-pixel image drawn in 48 logical pixels.
 */
#include "ui/app_logo.h"

#include <QPixmap>

AppLogo::AppLogo(int size, QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("appLogo"));
    const qreal ratio = devicePixelRatioF();
    QPixmap logo(QStringLiteral(":/images/logo.png"));
    logo = logo.scaled(QSize(size, size) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    logo.setDevicePixelRatio(ratio);
    setPixmap(logo);
    setFixedSize(size, size);
}
