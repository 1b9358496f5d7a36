#include "pos/price_dialog.h"

#include "ui/modal_overlay.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

PriceDialog::PriceDialog(const QString& initialText, QWidget* parent) : QWidget(parent), field_(new QLineEdit(initialText))
{
    setObjectName(QStringLiteral("priceDialog"));
    setMinimumWidth(320);
    auto* title = new QLabel(QStringLiteral("Modifier le prix"));
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFont(theme::font(20, QFont::Medium));

    field_->setObjectName(QStringLiteral("priceField"));
    // A point separates the decimals, as the price is read.
    field_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"(\s*-?[0-9]*\.?[0-9]*\s*)")), field_));
    field_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field_->setFont(theme::font(22));

    auto* cancel = new QPushButton(QStringLiteral("Annuler"));
    cancel->setObjectName(QStringLiteral("priceCancel"));
    cancel->setProperty("flat", true);
    auto* validate = new QPushButton(QStringLiteral("Valider"));
    validate->setObjectName(QStringLiteral("priceValidate"));
    validate->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, [this] { ModalOverlay::closeWith(this, QVariant()); });
    connect(validate, &QPushButton::clicked, this, [this] { ModalOverlay::closeWith(this, field_->text()); });
    connect(field_, &QLineEdit::returnPressed, validate, &QPushButton::click);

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

void PriceDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The cashier types the new price at once.
    QTimer::singleShot(0, field_, [field = field_] {
        field->setFocus();
        field->selectAll();
    });
}
