/*
 * Builds the cashier tile as a focusable button whose text is the name, then paints it by hand: a
 * rounded card coloured by its pressed and hover state, a circle holding the name's first letter
 * in upper case, a chevron at the right, and the name elided into the space between them.
 */
#include "pages/caissiers/caissier_tile.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QPainter>

CaissierTile::CaissierTile(const QString& nom, QWidget* parent) : QAbstractButton(parent)
{
    setText(nom);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(64);
    setAccessibleName(nom);
}

void CaissierTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    // The ring needs both the focus and a true "keyboardFocus" property; without that property, a
    // focused tile draws no outline.
    painter.setPen(hasFocus() && property("keyboardFocus").toBool() ? QPen(theme::focusRing, 2) : Qt::NoPen);
    painter.setBrush(isDown() ? theme::blue : (underMouse() ? theme::sky.darker(130) : theme::navyRaised));
    painter.drawRoundedRect(card, theme::kRadius, theme::kRadius);

    const int avatarSide = 40;
    const QRect avatar(16, (height() - avatarSide) / 2, avatarSide, avatarSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::sky);
    painter.drawEllipse(avatar);
    painter.setPen(theme::textPrimary);
    painter.setFont(theme::font(18, QFont::Bold));
    // An empty name gives an empty first letter, so the circle is drawn blank.
    painter.drawText(avatar, Qt::AlignCenter, text().left(1).toUpper());

    const int chevronSide = 24;
    const QRect chevron(width() - 16 - chevronSide, (height() - chevronSide) / 2, chevronSide, chevronSide);
    icons::icon(QStringLiteral("chevron_right"), theme::textSecondary).paint(&painter, chevron);

    painter.setFont(theme::font(17, QFont::Medium));
    // On a 360-wide tile the avatar ends at x 55 and the chevron starts at 320, so the name runs
    // from 71 with width 320 − 55 − 24 = 241.
    const QRect name(avatar.right() + 16, 0, chevron.left() - avatar.right() - 24, height());
    painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, painter.fontMetrics().elidedText(text(), Qt::ElideRight, name.width()));
}
