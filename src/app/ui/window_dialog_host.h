#pragma once
// The DialogHost of the window: dialogs and sheets as ModalOverlays over `area`.

#include "ui/dialog_host.h"

class ModalOverlay;

class WindowDialogHost final : public DialogHost {
public:
    explicit WindowDialogHost(QWidget* area) : area_(area) {}

    QCoro::Task<bool> confirm(ConfirmRequest request) override;
    QCoro::Task<void> inform(QString title, QString message, QString closeLabel) override;
    QCoro::Task<QVariant> showBottomSheet(QWidget* content, double maxHeightFraction) override;

private:
    QWidget* area_;
};
