#include "ui/window_dialog_host.h"

#include "ui/modal_overlay.h"
#include "ui/theme.h"

#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct DialogButton {
    QString label;
    QVariant result;
    QString objectName;
    QColor color;
};

QWidget* dialogCard(const QString& title, const QString& message, const std::vector<DialogButton>& buttons)
{
    auto* card = new QWidget;
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);

    auto* titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    titleLabel->setFont(theme::font(20, QFont::Medium));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setWordWrap(true);
    titleLabel->setVisible(!title.isEmpty());
    layout->addWidget(titleLabel);

    auto* messageLabel = new QLabel(message);
    messageLabel->setObjectName(QStringLiteral("dialogMessage"));
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setWordWrap(true);
    messageLabel->setStyleSheet(QStringLiteral("color: %1;").arg(theme::textSecondary.name()));
    layout->addWidget(messageLabel);

    auto* row = new QHBoxLayout;
    row->addStretch();
    for (const DialogButton& spec : buttons) {
        auto* button = new QPushButton(spec.label);
        button->setObjectName(spec.objectName);
        button->setCursor(Qt::PointingHandCursor);
        if (spec.color.isValid())
            button->setStyleSheet(QStringLiteral("background: %1;").arg(spec.color.name()));
        QObject::connect(button, &QPushButton::clicked, button,
                         [button, result = spec.result] { ModalOverlay::closeWith(button, result); });
        row->addWidget(button);
    }
    layout->addLayout(row);
    return card;
}

QCoro::Task<QVariant> answerOf(ModalOverlay* overlay)
{
    const QVariant result = co_await qCoro(overlay, &ModalOverlay::finished);
    co_return result;
}

} // namespace

QCoro::Task<bool> WindowDialogHost::confirm(ConfirmRequest request)
{
    QWidget* card = dialogCard(request.title, request.message,
                               {{request.cancelLabel, false, QStringLiteral("dialogCancel"), QColor(0x3A, 0x4A, 0x5E)},
                                {request.confirmLabel, true, QStringLiteral("dialogConfirm"),
                                 request.destructive ? theme::danger : theme::blue}});
    auto* overlay = new ModalOverlay(area_, card, ModalOverlay::Placement::CenteredCard);
    const QVariant answer = co_await answerOf(overlay);
    co_return answer.toBool();
}

QCoro::Task<void> WindowDialogHost::inform(QString title, QString message, QString closeLabel)
{
    QWidget* card = dialogCard(title, message, {{closeLabel, true, QStringLiteral("dialogClose"), theme::blue}});
    auto* overlay = new ModalOverlay(area_, card, ModalOverlay::Placement::CenteredCard);
    co_await answerOf(overlay);
}

QCoro::Task<QVariant> WindowDialogHost::showBottomSheet(QWidget* content, double maxHeightFraction)
{
    auto* overlay = new ModalOverlay(area_, content, ModalOverlay::Placement::BottomSheet, maxHeightFraction);
    co_return co_await answerOf(overlay);
}
