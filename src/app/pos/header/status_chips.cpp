/*
 * Draws the title bar's two status chips as rounded pills. Each widget lays out mouse-transparent
 * icon and text labels over a pill that paintChip fills with a faint tint of the state colour and
 * outlines in the full colour. render sets the labels, tints them and stores the state in a
 * dynamic property, which paintEvent then reads back to pick the pill colour, so that the text and
 * the pill always agree. SyncIndicator is a button, so its children let presses through to it.
 */
#include "pos/header/status_chips.h"

#include "ui/icons.h"
#include "ui/progress_spinner.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>

namespace {

const QColor kGreen(0x66, 0xBB, 0x6A);
const QColor kRed(0xEF, 0x53, 0x50);
const QColor kOrange(0xFF, 0xA7, 0x26);

QLabel* iconLabel()
{
    auto* label = new QLabel;
    label->setFont(icons::font(18));
    // Presses pass through the label to the chip or button beneath it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QLabel* chipText(const QString& objectName)
{
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setFont(theme::font(13, QFont::Medium));
    // Plain text, so a shown string is never read as rich-text markup.
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void tint(QLabel* icon, QLabel* text, const QColor& color)
{
    // The application style sheet colours every widget's text; the chip's own colour wins here.
    const QString css = QStringLiteral("color: %1; background: transparent;").arg(color.name());
    icon->setStyleSheet(css);
    text->setStyleSheet(css);
}

void paintChip(QWidget* widget, const QColor& color)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = color;
    // An alpha of 38 out of 255 gives a fill of about 15% over the background, while the outline
    // keeps the full colour.
    fill.setAlpha(38);
    painter.setPen(QPen(color, 1));
    painter.setBrush(fill);
    // The half-pixel inset keeps the 1-pixel antialiased outline inside the widget. A radius of
    // half the height gives fully round ends.
    const QRectF area = QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
}

} // namespace

ConnectivityChip::ConnectivityChip(QWidget* parent) : QWidget(parent), icon_(iconLabel()), text_(chipText(QStringLiteral("connectivityText")))
{
    setObjectName(QStringLiteral("connectivityChip"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 4, 12, 4);
    layout->setSpacing(6);
    layout->addWidget(icon_);
    layout->addWidget(text_);
    // The chip starts in the online state until the owner calls render.
    render(true);
}

void ConnectivityChip::render(bool isOnline)
{
    icon_->setText(icons::glyph(isOnline ? QStringLiteral("wifi") : QStringLiteral("wifi_off")));
    text_->setText(isOnline ? QStringLiteral("En ligne") : QStringLiteral("Hors ligne"));
    tint(icon_, text_, isOnline ? kGreen : kRed);
    // paintEvent reads this property back, so it must be set before update() schedules the
    // repaint.
    setProperty("online", isOnline);
    update();
}

QString ConnectivityChip::text() const { return text_->text(); }

void ConnectivityChip::paintEvent(QPaintEvent*) { paintChip(this, property("online").toBool() ? kGreen : kRed); }

SyncIndicator::SyncIndicator(QWidget* parent)
    : QAbstractButton(parent), spinner_(new ProgressSpinner(kOrange, 14)), icon_(iconLabel()),
      text_(chipText(QStringLiteral("syncIndicatorText")))
{
    setObjectName(QStringLiteral("syncIndicator"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Synchroniser"));
    // The spinner does not come from iconLabel, so it needs its own mouse transparency to keep the
    // button clickable.
    spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 4, 12, 4);
    layout->setSpacing(6);
    layout->addWidget(spinner_);
    layout->addWidget(icon_);
    layout->addWidget(text_);
    // The starting state is up to date, in the wide wording.
    render(false, 0, kWideFrom);
}

void SyncIndicator::render(bool isSyncing, qint64 unsyncedCount, int screenWidth)
{
    // A width of exactly 500 counts as wide.
    const bool wide = screenWidth >= kWideFrom;
    QColor color;
    QString tone;
    // The syncing branch leaves the icon's glyph unchanged because the icon is hidden while the
    // spinner shows.
    if (isSyncing) {
        text_->setText(wide ? QStringLiteral("Synchronisation...") : QStringLiteral("Sync..."));
        color = kOrange;
        tone = QStringLiteral("syncing");
    } else if (unsyncedCount < 1) {
        icon_->setText(icons::glyph(QStringLiteral("check_circle")));
        text_->setText(QStringLiteral("À jour"));
        color = kGreen;
        tone = QStringLiteral("upToDate");
    } else {
        icon_->setText(icons::glyph(QStringLiteral("sync_problem")));
        // For a count of 3, a width of 800 gives "3 non synchronisés" and a width of 400 gives
        // just "3".
        text_->setText(wide ? QStringLiteral("%1 non synchronisés").arg(unsyncedCount) : QString::number(unsyncedCount));
        color = kRed;
        tone = QStringLiteral("pending");
    }
    spinner_->setVisible(isSyncing);
    icon_->setVisible(!isSyncing);
    tint(icon_, text_, color);
    setProperty("tone", tone);
    // The text width changes with the wording, so the layout has to ask for the new size hint.
    updateGeometry();
    update();
}

QString SyncIndicator::text() const { return text_->text(); }

QString SyncIndicator::tone() const { return property("tone").toString(); }

// The size comes from the layout of the spinner, icon and text. Without a layout,
// QAbstractButton's own hint is used.
QSize SyncIndicator::sizeHint() const { return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint(); }

void SyncIndicator::paintEvent(QPaintEvent*)
{
    const QString current = tone();
    // Any tone other than "syncing" or "upToDate" paints red.
    paintChip(this, current == QLatin1String("syncing") ? kOrange : current == QLatin1String("upToDate") ? kGreen : kRed);
}
