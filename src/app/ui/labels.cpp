/*
 * Two factories that return unparented QLabels set to plain text, so characters like "<" show as
 * typed; the caller takes ownership.
 */
#include "ui/labels.h"

#include "ui/theme.h"

#include <QLabel>

namespace ui {

QLabel* passiveLabel(const QString& objectName, const QFont& font, const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    // Mouse events pass through, so a press on the label reaches the row or button beneath it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QLabel* centredLabel(const QString& objectName, const QString& text, int size, QFont::Weight weight)
{
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(theme::font(size, weight));
    return label;
}

} // namespace ui
