#include "ui/clear_button.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QAction>
#include <QLineEdit>

namespace ui {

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
    return clear;
}

} // namespace ui
