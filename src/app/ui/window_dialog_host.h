#pragma once
// The DialogHost of the window: dialogs and sheets as ModalOverlays over the screen they belong to.

#include "ui/dialog_host.h"

#include <functional>

class WindowDialogHost final : public DialogHost {
public:
    // `currentScreen` gives the owner of an overlay opened without one (the screen on top).
    explicit WindowDialogHost(std::function<QWidget*()> currentScreen) : currentScreen_(std::move(currentScreen)) {}

    using DialogHost::showBottomSheet;
    using DialogHost::showDialog;

    QCoro::Task<bool> confirm(ConfirmRequest request) override;
    QCoro::Task<void> inform(QString title, QString message, QString closeLabel = QStringLiteral("OK")) override;
    QCoro::Task<QVariant> showDialog(QWidget* content, OverlayOptions options) override;
    QCoro::Task<QVariant> showBottomSheet(QWidget* content, SheetOptions options) override;
    bool close(QWidget* content, QVariant result = QVariant()) override;

private:
    QWidget* ownerFor(QWidget* requested) const;

    std::function<QWidget*()> currentScreen_;
};
