#include "pos/pos_home_page.h"

#include "database/db_helper.h"
#include "pages/debug_log_page.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "services/caissier_service.h"
#include "services/product_service.h"
#include "ui/app_bar.h"
#include "ui/safe_slot.h"
#include "ui/theme.h"
#include "ui/ui_services.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

POSHomePage::POSHomePage(QWidget* parent) : QWidget(parent), notice_(new QLabel)
{
    setObjectName(QStringLiteral("posHomePage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#posHomePage { background: %1; }").arg(theme::navyDeep.name()));

    const QString company = platform::preferences().getString(QStringLiteral("company_name")).value_or(QString());
    auto* bar = new AppBar(company.isEmpty() ? QStringLiteral("Brindovel POS") : company);
    QToolButton* logButton = bar->addAction(QStringLiteral("debugLogButton"), QStringLiteral("bug_report"),
                                            QStringLiteral("Journal de diagnostic"));
    ui::connectSafely(logButton, &QToolButton::clicked, this, QStringLiteral("Ouverture du journal de diagnostic"),
                      [] { ui::navigator().push(new DebugLogPage); });

    auto* notice = notice_;
    notice->setText(QStringLiteral("Session ouverte. La caisse sera disponible dans la prochaine version."));
    notice->setObjectName(QStringLiteral("tillNotice"));
    notice->setAlignment(Qt::AlignCenter);
    notice->setStyleSheet(QStringLiteral("color: %1;").arg(theme::textSecondary.name()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(notice, 1);

    showStoredCatalogue();
    // Started once the screen is shown; the download checks afterwards that the screen is still there.
    ui::callSafelyLater(this, QStringLiteral("Synchronisation du catalogue"),
                        [this] { ui::startSafely(downloadCatalogue(), QStringLiteral("Synchronisation du catalogue")); });
}

void POSHomePage::showStoredCatalogue()
{
    const std::optional<qint64> userId = platform::preferences().getInt(QStringLiteral("user_id"));
    if (!userId)
        return;
    try {
        notice_->setText(QStringLiteral("Session ouverte : %1 produits en catalogue. La caisse sera disponible dans la "
                                        "prochaine version.")
                             .arg(DBHelper::instance().getProducts(*userId).size()));
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Catalogue illisible : ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<void> POSHomePage::downloadCatalogue()
{
    const std::optional<qint64> userId = platform::preferences().getInt(QStringLiteral("user_id"));
    if (!userId || platform::connectivity().current() == Connectivity::None)
        co_return;
    QPointer<POSHomePage> self(this);
    try {
        co_await ProductService::syncProducts(*userId);
        if (!self)
            co_return;
        co_await CaissierService::syncCaissiers(*userId);
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        console::line(QStringLiteral("Erreur sync produits: ") + text);
        if (self && text.contains(QStringLiteral("Session invalide")))
            ui::navigator().resetToRoot();
        co_return;
    }
    if (self)
        showStoredCatalogue();
}
