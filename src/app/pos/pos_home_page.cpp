#include "pos/pos_home_page.h"

#include "pages/debug_log_page.h"
#include "platform/platform.h"
#include "ui/app_bar.h"
#include "ui/theme.h"
#include "ui/ui_services.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

POSHomePage::POSHomePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("posHomePage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#posHomePage { background: %1; }").arg(theme::navyDeep.name()));

    const QString company = platform::preferences().getString(QStringLiteral("company_name")).value_or(QString());
    auto* bar = new AppBar(company.isEmpty() ? QStringLiteral("Brindovel POS") : company);
    QToolButton* logButton = bar->addAction(QStringLiteral("debugLogButton"), QStringLiteral("bug_report"),
                                            QStringLiteral("Journal de diagnostic"));
    connect(logButton, &QToolButton::clicked, this, [] { ui::navigator().push(new DebugLogPage); });

    auto* notice = new QLabel(QStringLiteral("Session ouverte. La caisse sera disponible dans la prochaine version."));
    notice->setObjectName(QStringLiteral("tillNotice"));
    notice->setAlignment(Qt::AlignCenter);
    notice->setStyleSheet(QStringLiteral("color: %1;").arg(theme::textSecondary.name()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(notice, 1);
}
