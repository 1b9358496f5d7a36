#pragma once
// The selling screen. It draws POSHomePageState and forwards every tap to it: the title bar, the search
// field, the category strip and the product grid, with the cart panel beside them when the window is
// at least 800 wide, or the bottom cart bar (and the cart in a sheet) when it is narrower. It also opens
// the screens and dialogs the state asks for (cashier picker, lock, price).

#include "pos/till_screens.h"
#include "ui/message_area.h"

#include <QList>
#include <QWidget>

class BottomCartBar;
class CartPanel;
class DrawerHost;
class PullToRefresh;
class TillDrawer;
class CategoryStrip;
class POSHomePageState;
class ProductGrid;
class ProgressSpinner;
class QLabel;
class QLineEdit;
class QStackedLayout;
class TillTitleBar;

class POSHomePage : public QWidget, public TillScreens, public MessageArea {
    Q_OBJECT
public:
    static constexpr int kWideLayoutWidth = 800;
    static constexpr double kCartSheetFraction = 0.96;
    static constexpr int kCartSheetMinimumHeight = 220;

    explicit POSHomePage(QWidget* parent = nullptr);

    POSHomePageState& state() const { return *state_; }
    bool isWideLayout() const { return wide_; }

    QCoro::Task<void> chooseCashier() override;
    QCoro::Task<void> lockTill(qint64 userId, QString caissierId, QString caissierNom) override;
    QCoro::Task<std::optional<QString>> askUnitPrice(QString initialText) override;
    QCoro::Task<std::optional<QString>> askServerName(QStringList knownServers) override;
    QCoro::Task<TablePick> pickTable(std::vector<TablesSheetRow> rows, CancelTable cancelTable) override;
    QWidget* tillScreen() override { return this; }
    // Message bars stay off the cart panel and the bottom cart bar: a message never covers the pay
    // button, the amount or the change.
    QRect messageArea() const override;

    // The menu's drawer; null until the menu is first opened.
    DrawerHost* drawer() const { return drawer_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // False when the till is gone meanwhile.
    QCoro::Task<bool> settledOnStack();
    QWidget* buildCatalogueColumn(QWidget* parent);
    void applyLayout();
    void renderLoading();
    void updateBottomBar();
    void renderProducts();
    void renderBadges();
    QCoro::Task<void> openCartSheet();
    QCoro::Task<void> editPrice(int line);
    void closeCartSheet();
    void openDrawer();
    void buildDrawer();
    void dropMenu();
    void renderDrawer();
    QCoro::Task<void> pullToSynchronise();

    POSHomePageState* state_;
    TillTitleBar* titleBar_ = nullptr;
    QStackedLayout* body_ = nullptr;
    QWidget* content_ = nullptr;
    QLineEdit* search_ = nullptr;
    CategoryStrip* categories_ = nullptr;
    ProductGrid* grid_ = nullptr;
    CartPanel* cartPanel_ = nullptr;
    BottomCartBar* bottomBar_ = nullptr;
    QList<qint64> badgedProducts_; // the products in the cart when the tiles were last drawn
    TillDrawer* menu_ = nullptr;
    DrawerHost* drawer_ = nullptr;
    PullToRefresh* pull_ = nullptr;
    bool cartSheetOpen_ = false;
    bool wide_ = true;
    bool sized_ = false; // the first resize has given the page its real width
};
