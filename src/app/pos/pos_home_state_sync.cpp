// Connectivity and the count of sales waiting for the upload, as the title bar shows them.

#include "pos/pos_home_state.h"

#include "database/db_helper.h"
#include "platform/console.h"
#include "platform/platform.h"

#include <QPointer>

void POSHomePageState::updateSyncStatus()
{
    try {
        const qint64 count = DBHelper::instance().getUnsyncedCount();
        if (count != unsyncedCount_) {
            unsyncedCount_ = count;
            emit headerChanged();
        }
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Ventes en attente illisibles : ") + QString::fromUtf8(error.what()));
    }
}

void POSHomePageState::listenConnectivity()
{
    QPointer<POSHomePageState> self(this);
    platform::connectivity().setListener([self](Connectivity state) {
        if (self)
            self->setOnline(state != Connectivity::None);
    });
}

void POSHomePageState::setOnline(bool online)
{
    if (online == isOnline_)
        return;
    isOnline_ = online;
    emit headerChanged();
}
