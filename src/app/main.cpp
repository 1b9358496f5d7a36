#include "main.h"

#include "platform/sqlite_access.h"
#include "pages/caissiers/select_caissier_page.h"
#include "pages/settings/printer_settings_page.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "providers/cart_provider.h"
#include "screens/auth/auth_checher.h"
#include "services/printer/web_print_bridge.h"
#include "ui/navigation_stack.h"
#include "ui/snack_bar_host.h"
#include "ui/ui_services.h"
#include "ui/window_dialog_host.h"

#include <QVBoxLayout>

MyApp::MyApp(QWidget* parent)
    : QWidget(parent), navigation_(new NavigationStack([] { return new AuthChecker; }, this))
{
    setObjectName(QStringLiteral("myApp"));
    setAccessibleName(QString::fromLatin1(kTitle));
    // The application's title on the window the host gave it.
    if (parent)
        parent->window()->setWindowTitle(QString::fromLatin1(kTitle));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navigation_);

    // Bars and dialogs go on the screen on top; the root itself only while the stack is empty.
    const auto currentScreen = [this]() -> QWidget* {
        QWidget* top = navigation_->top();
        return top ? top : this;
    };
    snackBars_ = std::make_unique<SnackBarHost>(currentScreen);
    dialogs_ = std::make_unique<WindowDialogHost>(currentScreen);
    ui::install({navigation_, snackBars_.get(), dialogs_.get()});
    // "Changer de caissier" in the settings opens the cashier picker, which the cashier may close.
    PrinterSettingsPage::setCashierPickerFactory([] { return new SelectCaissierPage(true); });

    navigation_->push(new AuthChecker);
}

MyApp::~MyApp()
{
    ui::install({});
}

CartProvider& MyApp::cart()
{
    if (!cart_)
        cart_ = new CartProvider(this);
    return *cart_;
}

CartProvider& MyApp::cartOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* root = qobject_cast<const MyApp*>(w))
            return const_cast<MyApp*>(root)->cart();
    }
    throw AppError(QStringLiteral("Écran hors de l'application : pas de panier"));
}

void runStartSequence()
{
    SqliteAccess::loadLibraryNow();
    // A till without its bridge still sells: a port already taken (a second till, another program)
    // leaves it off, silently for the user.
    try {
        WebPrintBridge::instance().start();
    } catch (const std::exception& error) {
        console::line(QStringLiteral("⚠️ Pont d'impression non démarré : %1").arg(QString::fromUtf8(error.what())));
    }
}
