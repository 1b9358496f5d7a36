/*
 * Factory functions that build the shared activity widgets and tag them with "role" and "tone"
 * dynamic properties, which the selectors in activityStyleSheet() match to give them their look.
 * Each builder returns a new parentless widget that the caller places in a layout. card() and
 * labelValueRow() can also hand back an inner layout or label through an optional out-pointer.
 * setTone() and setBadge() change a tone after creation and force the style to be applied again,
 * because Qt does not re-evaluate property selectors on its own.
 */
#include "pages/activity_widgets.h"

#include "ui/theme.h"
#include "ui/wrapping_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariant>

namespace activity_widgets {

namespace {

const char* toneName(Tone tone)
{
    // Neutral, and any value outside the listed cases, falls through to "neutral".
    switch (tone) {
    case Tone::Positive:
        return "positive";
    case Tone::Negative:
        return "negative";
    case Tone::Info:
        return "info";
    case Tone::Warning:
        return "warning";
    case Tone::Neutral:
        break;
    }
    return "neutral";
}

void repolish(QWidget* widget)
{
    // Qt style sheets match property selectors when a widget is polished, so unpolishing and
    // polishing again makes a changed "tone" take effect.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

QString activityStyleSheet()
{
    const QString negative = theme::danger.lighter(135).name();
    const QString positive = theme::online.name();
    const QString info = theme::sky.lighter(130).name();
    const QString warning = theme::stockLow.name();
    const QString neutral = theme::textSecondary.name();
    // The first arg() call takes nine values and fills %1 to %9. %10 to %12 stay in the text, and
    // the second arg() call fills the lowest remaining markers. Badges use the plain theme colours
    // while value texts use lighter or different ones; for example, a negative value uses danger
    // lightened to 135%. A value with the neutral tone has no rule of its own and keeps the
    // general label colour.
    return QStringLiteral(
               "QFrame[role=\"card\"] { background: %1; border: 1px solid %2; border-radius: 12px; }"
               "QLabel { color: %3; background: transparent; border: none; }"
               "QLabel[role=\"section\"] { color: %4; font-weight: 600; letter-spacing: 1px; }"
               "QLabel[role=\"note\"] { color: %4; }"
               "QLabel[role=\"badge\"] { border-radius: 10px; padding: 3px 10px; font-weight: 600; }"
               "QLabel[role=\"badge\"][tone=\"negative\"] { background: %5; color: white; }"
               "QLabel[role=\"badge\"][tone=\"positive\"] { background: %6; color: white; }"
               "QLabel[role=\"badge\"][tone=\"neutral\"] { background: #55687f; color: white; }"
               "QLabel[role=\"badge\"][tone=\"info\"] { background: %7; color: white; }"
               "QLabel[role=\"badge\"][tone=\"warning\"] { background: %8; color: #3a2500; }"
               "QLabel[role=\"value\"][tone=\"negative\"] { color: %9; }"
               "QLabel[role=\"value\"][tone=\"positive\"] { color: %10; }"
               "QLabel[role=\"value\"][tone=\"info\"] { color: %11; }"
               "QLabel[role=\"value\"][tone=\"warning\"] { color: %12; }")
        .arg(theme::navyRaised.name(), theme::divider.name(QColor::HexArgb), theme::textPrimary.name(), neutral,
             theme::danger.name(), theme::success.name(), theme::sky.name(), warning, negative)
        .arg(positive, info, warning);
}

QFrame* card(QVBoxLayout** layout, const QString& objectName)
{
    auto* frame = new QFrame;
    // The "card" role gives the frame its background, border and rounded corners.
    frame->setProperty("role", QStringLiteral("card"));
    if (!objectName.isEmpty())
        frame->setObjectName(objectName);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(theme::kSpacing, theme::kSpacing, theme::kSpacing, theme::kSpacing);
    inner->setSpacing(8);
    // A null pointer only skips handing the layout back; the layout stays installed on the frame.
    if (layout)
        *layout = inner;
    return frame;
}

QLabel* text(const QString& value, int pixelSize, QFont::Weight weight, const QString& objectName)
{
    // No role is set, so the label takes the general QLabel colour unless setTone later gives it
    // one.
    auto* label = new WrappingLabel(value);
    label->setFont(theme::font(pixelSize, weight));
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    return label;
}

QLabel* badge(const QString& text, Tone tone, const QString& objectName)
{
    auto* label = new QLabel(text);
    label->setProperty("role", QStringLiteral("badge"));
    // The tone is stored as text so that the [tone="..."] selectors can match it.
    label->setProperty("tone", QString::fromLatin1(toneName(tone)));
    label->setFont(theme::font(12, QFont::DemiBold));
    // A Maximum horizontal policy keeps the badge as narrow as its text instead of stretching
    // across the row.
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    return label;
}

void setBadge(QLabel* label, const QString& text, Tone tone)
{
    label->setText(text);
    setTone(label, tone);
}

QLabel* sectionTitle(const QString& text)
{
    auto* label = new WrappingLabel(text);
    label->setProperty("role", QStringLiteral("section"));
    label->setFont(theme::font(12, QFont::DemiBold));
    return label;
}

QLabel* note(const QString& text)
{
    auto* label = new WrappingLabel(text);
    label->setProperty("role", QStringLiteral("note"));
    label->setFont(theme::font(13));
    return label;
}

QWidget* labelValueRow(const QString& label, const QString& value, QLabel** valueLabel, const QString& objectName)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* left = new WrappingLabel(label);
    left->setProperty("role", QStringLiteral("note"));
    left->setFont(theme::font(14));
    auto* right = new QLabel(value);
    right->setProperty("role", QStringLiteral("value"));
    right->setFont(theme::font(14, QFont::DemiBold));
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (!objectName.isEmpty())
        right->setObjectName(objectName);
    // Stretch 1 on the label and none on the value gives all spare width to the label, which keeps
    // the value against the right edge.
    layout->addWidget(left, 1);
    layout->addWidget(right);
    if (valueLabel)
        *valueLabel = right;
    return row;
}

void setTone(QWidget* widget, Tone tone)
{
    const QString name = QString::fromLatin1(toneName(tone));
    // Setting the same tone again returns early and skips the repolish.
    if (widget->property("tone").toString() == name)
        return;
    widget->setProperty("tone", name);
    // A widget with no role gets "value", because only the value and badge rules read a tone; a
    // badge keeps its own role.
    if (widget->property("role").isNull())
        widget->setProperty("role", QStringLiteral("value"));
    repolish(widget);
}

} // namespace activity_widgets
