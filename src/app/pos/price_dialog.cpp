/*
 * Builds the price-editing panel: a title, one line edit held to a signed decimal pattern, and the
 * buttons "Annuler" and "Valider". Both buttons pass the panel to ui::dialogs().close, "Valider"
 * with the field's text as typed and "Annuler" with no value. The field is the panel's focus
 * proxy, and its text is selected again on each show.
 */
#include "pos/price_dialog.h"

#include "ui/safe_slot.h"
#include "ui/theme.h"
#include "ui/ui_services.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

PriceDialog::PriceDialog(const QString& initialText, QWidget* parent) : QWidget(parent), field_(new QLineEdit(initialText))
{
    setObjectName(QStringLiteral("priceDialog"));
    setMinimumWidth(320);
    auto* title = new QLabel(QStringLiteral("Modifier le prix"));
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFont(theme::font(20, QFont::Medium));

    // The validator below must match the whole text: "-3.5" and " 12. " pass, "12,50" and "1.2.3"
    // are refused, and an empty field is allowed.
    field_->setObjectName(QStringLiteral("priceField"));
    // A point separates the decimals, as the price is read.
    field_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"(\s*-?[0-9]*\.?[0-9]*\s*)")), field_));
    field_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field_->setFont(theme::font(22));
    setFocusProxy(field_); // the dialog opens with the field ready

    auto* cancel = new QPushButton(QStringLiteral("Annuler"));
    cancel->setObjectName(QStringLiteral("priceCancel"));
    cancel->setProperty("flat", true);
    auto* validate = new QPushButton(QStringLiteral("Valider"));
    validate->setObjectName(QStringLiteral("priceValidate"));
    validate->setDefault(true);
    ui::connectSafely(cancel, &QPushButton::clicked, this, QStringLiteral("Prix : Annuler"),
                      [this] { ui::dialogs().close(this); });
    // The text goes out unparsed, surrounding spaces included; turning it into a number is left to
    // whoever reads the result.
    ui::connectSafely(validate, &QPushButton::clicked, this, QStringLiteral("Prix : Valider"),
                      [this] { ui::dialogs().close(this, field_->text()); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(validate);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    layout->addWidget(title);
    layout->addWidget(field_);
    layout->addLayout(buttons);
}

// Selecting here rather than in the constructor redoes it every time the panel is shown.
void PriceDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    field_->selectAll(); // the cashier types the new price over the old one
}
