/*
 * Shows dialogs and bottom sheets as ModalOverlay widgets over an owner screen and returns their
 * answers as coroutine results. confirm() and inform() build a card with dialogCard() and go
 * through showDialog(). showDialog() and showBottomSheet() both pick the owner, create the overlay
 * and await its shared PendingAnswer. Each card button closes its overlay through
 * ModalOverlay::closeWith with its own result, the same call close() makes.
 */
#include "ui/window_dialog_host.h"

#include "platform/console.h"
#include "ui/modal_overlay.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct DialogButton {
    QString label;
    QVariant result;
    QString objectName;
    bool isDefault = false;
    bool destructive = false;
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
    layout->addWidget(titleLabel);
    // Only once it has a parent: a parentless widget made visible is a window of its own.
    titleLabel->setVisible(!title.isEmpty());

    auto* messageLabel = new QLabel(message);
    messageLabel->setObjectName(QStringLiteral("dialogMessage"));
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setWordWrap(true);
    messageLabel->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(messageLabel);

    auto* row = new QHBoxLayout;
    row->addStretch();
    for (const DialogButton& spec : buttons) {
        auto* button = new QPushButton(spec.label);
        button->setObjectName(spec.objectName);
        button->setCursor(Qt::PointingHandCursor);
        // The default button keeps the filled look; every other button becomes flat, matching the
        // style sheet's [flat="true"] rule.
        button->setDefault(spec.isDefault);
        if (!spec.isDefault)
            button->setProperty("flat", true);
        if (spec.destructive)
            button->setProperty("destructive", true);
        QObject::connect(button, &QPushButton::clicked, button,
                         [button, result = spec.result] { ModalOverlay::closeWith(button, result); });
        row->addWidget(button);
    }
    layout->addLayout(row);
    return card;
}

SheetOptions cardOptions(const OverlayOptions& options)
{
    SheetOptions sheet;
    sheet.dismissible = options.dismissible;
    sheet.owner = options.owner;
    return sheet;
}

QCoro::Task<QVariant> answerOf(std::shared_ptr<PendingAnswer> answer)
{
    co_return co_await *answer;
}

} // namespace

QWidget* WindowDialogHost::ownerFor(QWidget* requested) const
{
    // An explicit owner comes first; otherwise the screen on top is used, and that may be null.
    return requested ? requested : currentScreen_();
}

QCoro::Task<bool> WindowDialogHost::confirm(ConfirmRequest request)
{
    OverlayOptions options;
    options.owner = request.owner;
    // Cancel answers false and confirm answers true; cancelByDefault makes exactly one of them the
    // default, and only confirm can take the destructive style.
    QWidget* card = dialogCard(request.title, request.message,
                               {{request.cancelLabel, false, QStringLiteral("dialogCancel"), request.cancelByDefault},
                                {request.confirmLabel, true, QStringLiteral("dialogConfirm"), !request.cancelByDefault,
                                 request.destructive}});
    const QVariant answer = co_await showDialog(card, options);
    // Any answer that is not a true bool, a null QVariant included, reads as false, that is, as
    // cancel.
    co_return answer.toBool();
}

QCoro::Task<void> WindowDialogHost::inform(QString title, QString message, QString closeLabel)
{
    QWidget* card = dialogCard(title, message, {{closeLabel, true, QStringLiteral("dialogClose"), true}});
    // No owner is passed, so the dialog goes over the screen on top.
    co_await showDialog(card, OverlayOptions{});
}

QCoro::Task<QVariant> WindowDialogHost::showDialog(QWidget* content, OverlayOptions options)
{
    QWidget* owner = ownerFor(options.owner);
    if (!owner) {
        console::line(QStringLiteral("⚠️ Dialogue sans écran pour l'afficher"));
        // Content without a parent would never be freed; content that has one belongs to that
        // parent and is left alone.
        if (!content->parentWidget())
            content->deleteLater();
        co_return QVariant();
    }
    auto* overlay = new ModalOverlay(owner, content, ModalOverlay::Placement::CenteredCard, cardOptions(options));
    // answerOf holds the shared pointer for the whole wait, so the pending answer stays alive
    // however the overlay ends.
    co_return co_await answerOf(overlay->answer());
}

QCoro::Task<QVariant> WindowDialogHost::showBottomSheet(QWidget* content, SheetOptions options)
{
    QWidget* owner = ownerFor(options.owner);
    if (!owner) {
        console::line(QStringLiteral("⚠️ Feuille sans écran pour l'afficher"));
        if (!content->parentWidget())
            content->deleteLater();
        co_return QVariant();
    }
    auto* overlay = new ModalOverlay(owner, content, ModalOverlay::Placement::BottomSheet, options);
    co_return co_await answerOf(overlay->answer());
}

bool WindowDialogHost::close(QWidget* content, QVariant result)
{
    return ModalOverlay::closeWith(content, result);
}
