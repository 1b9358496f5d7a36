#include "ui/clear_button.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QAction>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>

#include <algorithm>

namespace ui {
namespace {

// Qt draws a field's buttons small (a 16-pixel picture); a finger gets the whole end of the field, a
// touch target wide, while the cross shows. The text stops before that end, so a tap there never
// meant to place the cursor.
class ClearTarget final : public QObject {
public:
    ClearTarget(QLineEdit* field, QAction* clear) : QObject(field), field_(field), clear_(clear)
    {
        QStyle* style = field->style();
        const int drawn = style->pixelMetric(QStyle::PM_LineEditIconSize, nullptr, field) + 6
            + style->pixelMetric(QStyle::PM_LineEditIconMargin, nullptr, field);
        const QMargins margins = field->textMargins();
        field->setTextMargins(margins.left(), margins.top(), margins.right() + std::max(0, theme::kTouchTarget - drawn),
                              margins.bottom());
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched != field_ || !clear_->isVisible()
            || (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick))
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || mouse->position().x() < field_->width() - theme::kTouchTarget)
            return false;
        if (type == QEvent::MouseButtonRelease)
            clear_->trigger();
        return true; // the end of the field is the cross's: no cursor moved, no text selected
    }

private:
    QLineEdit* field_;
    QAction* clear_;
};

} // namespace

QAction* addClearButton(QLineEdit* field)
{
    auto* clear = new QAction(icons::icon(QStringLiteral("cancel"), theme::textSecondary, 20), QStringLiteral("Effacer"), field);
    clear->setObjectName(QStringLiteral("clearTextAction"));
    field->addAction(clear, QLineEdit::TrailingPosition);
    // After it is added: the field's button follows the changes of its action, not its first state.
    clear->setVisible(!field->text().isEmpty());
    QObject::connect(field, &QLineEdit::textChanged, clear, [clear](const QString& text) { clear->setVisible(!text.isEmpty()); });
    QObject::connect(clear, &QAction::triggered, field, [field] {
        if (field->text().isEmpty())
            return;
        field->clear();
        emit field->textEdited(QString());
    });
    new ClearTarget(field, clear);
    return clear;
}

} // namespace ui
