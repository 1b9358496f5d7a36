/*
 * Builds the panel that asks who serves a new table. Typing in the field is capitalised word by
 * word as it happens. Enter, "Valider" and each known-name chip all go through accept(), which
 * trims the name and closes the overlay with a non-null string; "Annuler" closes it with an empty
 * QVariant. Focus is handed to the field through a deferred call once the panel is shown.
 */
#include "pos/tables/server_name_dialog.h"

#include "ui/flow_layout.h"
#include "ui/modal_overlay.h"
#include "ui/safe_slot.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ServerNameDialog::ServerNameDialog(const QStringList& knownServers, QWidget* parent)
    : QWidget(parent), field_(new QLineEdit)
{
    setObjectName(QStringLiteral("serverNameDialog"));
    setMinimumWidth(340);
    // The chip and hint styles are keyed to object names, so only widgets named serverChip and
    // serverNameHint take them.
    setStyleSheet(QStringLiteral("QPushButton#serverChip { min-height: 36px; padding: 0 14px; border-radius: 18px;"
                                 " background: transparent; border: 1px solid %1; font-weight: 400; }"
                                 "QPushButton#serverChip:hover { background: rgba(255,255,255,0.10); }"
                                 "QLabel#serverNameHint { color: %2; }")
                      .arg(theme::sky.name(), theme::textSecondary.name()));

    auto* title = new QLabel(QStringLiteral("Nouvelle table"));
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFont(theme::font(20, QFont::Medium));
    auto* hint = new QLabel(QStringLiteral("Serveur (optionnel)"));
    hint->setObjectName(QStringLiteral("serverNameHint"));

    field_->setObjectName(QStringLiteral("serverNameField"));
    field_->setPlaceholderText(QStringLiteral("Ex. Odiline"));
    // textEdited fires only on the user's edits, not on setText, so the setText below does not
    // call this slot again.
    ui::connectSafely(field_, &QLineEdit::textEdited, this, QStringLiteral("Nom du serveur"), [this](const QString& text) {
        const QString capitalised = capitaliseWords(text);
        // Leaving an already capitalised text alone avoids a setText, which would move the cursor.
        if (capitalised == text)
            return;
        // setText moves the cursor to the end. Capitalising keeps the length, so the saved
        // position is still valid: editing "jean" back to "jean p" in the middle puts it back
        // after the "p".
        const int cursor = field_->cursorPosition();
        field_->setText(capitalised);
        field_->setCursorPosition(cursor);
    });
    ui::connectSafely(field_, &QLineEdit::returnPressed, this, QStringLiteral("Nom du serveur : Valider"),
                      [this] { accept(field_->text()); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addWidget(hint);
    layout->addWidget(field_);

    // With no known names, no chip container is added at all.
    if (!knownServers.isEmpty()) {
        auto* chips = new QWidget;
        chips->setObjectName(QStringLiteral("serverChips"));
        auto* flow = new FlowLayout(chips);
        for (const QString& name : knownServers) {
            auto* chip = new QPushButton(name);
            chip->setObjectName(QStringLiteral("serverChip"));
            chip->setCursor(Qt::PointingHandCursor);
            // Each chip keeps its own copy of the name.
            ui::connectSafely(chip, &QPushButton::clicked, this, QStringLiteral("Nom du serveur : choix"),
                              [this, name] { accept(name); });
            flow->addWidget(chip);
        }
        layout->addWidget(chips);
    }

    auto* cancel = new QPushButton(QStringLiteral("Annuler"));
    cancel->setObjectName(QStringLiteral("serverNameCancel"));
    cancel->setFlat(true);
    // A null QVariant is how cancelling is told apart from an accepted empty name.
    ui::connectSafely(cancel, &QPushButton::clicked, this, QStringLiteral("Nom du serveur : Annuler"),
                      [this] { ModalOverlay::closeWith(this, QVariant()); });
    auto* confirm = new QPushButton(QStringLiteral("Valider"));
    confirm->setObjectName(QStringLiteral("serverNameAccept"));
    ui::connectSafely(confirm, &QPushButton::clicked, this, QStringLiteral("Nom du serveur : Valider"),
                      [this] { accept(field_->text()); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
}

// Only the first character and each character after whitespace are uppercased, and the rest is
// left as typed: "jean-marie" gives "Jean-marie", and "ANNE" stays "ANNE".
QString ServerNameDialog::capitaliseWords(const QString& text)
{
    QString result = text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (i == 0 || result[i - 1].isSpace())
            result[i] = result[i].toUpper();
    }
    return result;
}

void ServerNameDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The focus change is queued rather than made inside showEvent; the field is captured by
    // pointer, not through this.
    ui::callSafelyLater(field_, QStringLiteral("Nom du serveur : saisie"),
                        [field = field_] { field->setFocus(Qt::OtherFocusReason); });
}

void ServerNameDialog::accept(const QString& name)
{
    // A non-null text, even when empty, so that "no name" is told apart from "cancelled".
    const QString trimmed = name.trimmed();
    // "  Léa " gives "Léa", and "   " gives "", an empty but non-null string.
    ModalOverlay::closeWith(this, QVariant(trimmed.isNull() ? QStringLiteral("") : trimmed));
}
