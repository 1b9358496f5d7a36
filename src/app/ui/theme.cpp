/*
 * Sets up the application's look. apply() installs one focus-ring filter on the application,
 * registers the bundled text fonts once, then sets the palette, a 15-pixel Roboto default font and
 * one style sheet built from the theme colours. font() also registers the fonts, so fonts built
 * before apply() still find Roboto. The filter sets a keyboardFocus property on every
 * QAbstractButton, ToggleSwitch included, and the style sheet's [keyboardFocus="true"] rules draw
 * it as a border.
 */
#include "ui/theme.h"

#include "ui/bundled_fonts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QPalette>
#include <QStyle>

namespace theme {
namespace {

void loadBundledFonts()
{
    // The function-local flag keeps registration to a single run, however often apply() or font()
    // call this.
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    // The icon font is registered by the icons, on the first one drawn.
    for (const char* file : {":/fonts/Roboto-Regular.ttf", ":/fonts/Roboto-Medium.ttf", ":/fonts/Roboto-Bold.ttf"})
        bundled_fonts::registered(QString::fromLatin1(file));
}

QString styleSheet()
{
    // The placeholders fill in order: %1 is the touch target size, and %2 to %8 are, in turn,
    // blue, sky, focus ring, danger, secondary text, error text and low stock.
    return QStringLiteral(R"(
QWidget { color: white; }
QToolTip { color: white; background: #323232; border: none; padding: 6px; }
QPushButton { min-height: %1px; padding: 0 20px; border-radius: 8px; border: none;
              background: %2; color: white; font-weight: 500; }
QPushButton:hover { background: %3; }
QPushButton:disabled { background: #3A4A5E; color: #8A99AA; }
QPushButton[flat="true"] { background: transparent; color: %3; }
QPushButton[destructive="true"] { background: %5; }
QPushButton[pinKey="true"] { padding: 0; border-radius: 32px; background: rgba(255,255,255,0.10); font-size: 24px; }
QPushButton[pinKey="true"]:hover { background: rgba(255,255,255,0.18); }
QPushButton[pinKey="true"]:pressed { background: %3; }
QPushButton[keyboardFocus="true"] { border: 2px solid %4; }
QToolButton { min-width: %1px; min-height: %1px; border: none; border-radius: 24px; background: transparent; }
QToolButton:hover { background: rgba(255,255,255,0.10); }
QToolButton[keyboardFocus="true"] { border: 2px solid %4; }
QToolButton:disabled { color: rgba(255,255,255,0.35); }
QLineEdit QToolButton { min-width: 0; min-height: 0; border-radius: 0; }
QLineEdit { min-height: %1px; padding: 0 12px; border-radius: 8px; border: 1px solid #3A5A80;
            background: #0F3056; color: white; selection-background-color: %3; }
QLineEdit:focus { border: 2px solid %3; }
QPlainTextEdit { padding: 6px; border-radius: 8px; border: 1px solid #3A5A80; background: #0F3056; color: white;
                 selection-background-color: %3; }
QPlainTextEdit:focus { border: 2px solid %3; }
QComboBox[glyphArrow="true"]::drop-down { subcontrol-origin: padding; subcontrol-position: center right;
                                          width: 32px; border: none; background: transparent; }
QScrollArea { border: none; background: transparent; }
QLabel#appBarSubtitle { color: %6; }
QLabel[error="true"] { color: %7; }
QLabel[highlight="true"] { color: %8; }
QScrollBar:vertical { width: 10px; background: transparent; }
QScrollBar::handle:vertical { background: rgba(255,255,255,0.25); border-radius: 5px; min-height: 40px; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0; }
)")
        .arg(kTouchTarget)
        .arg(blue.name(), sky.name(), focusRing.name(), danger.name(), textSecondary.name(), errorText.name(), stockLow.name());
}

// Buttons show a ring while the keyboard (Tab, a dialog opening) gave them the focus, not after a
// click or a tap.
class FocusRing : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button)
            return false;
        const auto* focus = static_cast<QFocusEvent*>(event);
        // Any focus-in reason but a mouse click turns the ring on, for example Tab; a focus-out
        // always turns it off.
        const bool ring = event->type() == QEvent::FocusIn && focus->reason() != Qt::MouseFocusReason;
        // The style sheet re-reads a dynamic property only on repolish, so a change needs the
        // unpolish/polish pair; an unchanged value skips that work.
        if (button->property("keyboardFocus").toBool() != ring) {
            button->setProperty("keyboardFocus", ring);
            button->style()->unpolish(button);
            button->style()->polish(button);
            button->update();
        }
        // The filter never consumes an event; the button still receives its focus change.
        return false;
    }
};

} // namespace

void apply(QApplication& application)
{
    // The named child marks an already installed filter, so calling apply() again adds no second
    // one.
    if (!application.findChild<QObject*>(QStringLiteral("focusRing"), Qt::FindDirectChildrenOnly)) {
        auto* ring = new FocusRing(&application);
        ring->setObjectName(QStringLiteral("focusRing"));
        application.installEventFilter(ring);
    }
    loadBundledFonts();
    QPalette palette;
    palette.setColor(QPalette::Window, navyDeep);
    palette.setColor(QPalette::Base, navyRaised);
    palette.setColor(QPalette::Text, textPrimary);
    palette.setColor(QPalette::WindowText, textPrimary);
    palette.setColor(QPalette::ButtonText, textPrimary);
    palette.setColor(QPalette::Button, blue);
    palette.setColor(QPalette::Highlight, sky);
    palette.setColor(QPalette::HighlightedText, textPrimary);
    palette.setColor(QPalette::PlaceholderText, textSecondary);
    application.setPalette(palette);
    application.setFont(font(15));
    application.setStyleSheet(styleSheet());
}

QFont font(int pixelSize, QFont::Weight weight)
{
    loadBundledFonts();
    QFont f(QStringLiteral("Roboto"));
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QFont monospace(double pixelSize)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setStyleHint(QFont::Monospace);
    // 16 pixels become 12 points, at 96 pixels and 72 points per inch.
    f.setPointSizeF(pixelSize * 0.75); // 96 logical pixels per inch, 72 points per inch
    return f;
}

} // namespace theme
