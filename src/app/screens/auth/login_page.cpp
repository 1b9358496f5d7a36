#include "screens/auth/login_page.h"

#include "pages/debug_log_page.h"
#include "ui/app_logo.h"
#include "ui/theme.h"
#include "ui/ui_services.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

LoginPage::LoginPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loginPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#loginPage { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); }")
                      .arg(theme::navy.name(), theme::blue.name()));

    auto* title = new QLabel(QStringLiteral("Brindovel POS"));
    title->setFont(theme::font(28, QFont::Bold));
    auto* notice = new QLabel(QStringLiteral("La connexion au back-office sera disponible dans la prochaine version."));
    notice->setObjectName(QStringLiteral("signInNotice"));
    notice->setStyleSheet(QStringLiteral("color: %1;").arg(theme::textSecondary.name()));
    auto* logLink = new QPushButton(QStringLiteral("Journal de diagnostic"));
    logLink->setObjectName(QStringLiteral("debugLogLink"));
    logLink->setProperty("flat", true);
    logLink->setCursor(Qt::PointingHandCursor);
    connect(logLink, &QPushButton::clicked, this, [] { ui::navigator().push(new DebugLogPage); });

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(new AppLogo(96), 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(notice, 0, Qt::AlignHCenter);
    layout->addSpacing(24);
    layout->addWidget(logLink, 0, Qt::AlignHCenter);
    layout->addStretch();
}
