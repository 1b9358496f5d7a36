#pragma once
// The till's side menu: a header (logo, shop name, connectivity, pending sales), the caption "MENU",
// the entries in order, and "Déconnexion" pinned under the scrolling list.
//
// Entries are data: each screen reached from the menu is one TillMenuEntry in the list the till builds
// (see till_menu_entries.h), so a new screen joins the menu with one line. The "Mode commande" switch is
// an entry too, so that it keeps its place among them. A tap on an entry asks the drawer to close, then
// runs the entry; the switch asks to close and reports the value wanted (the till may refuse it, so the
// switch shows the till's value, never its own); "Déconnexion" reports itself without closing.

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QVBoxLayout;
class ToggleSwitch;

struct TillMenuEntry {
    enum class Kind { Screen, TablesModeSwitch };
    // White, or the colours of the activity entries (teal, orange) and of sign-out (red).
    enum class Tint { White, Teal, Orange, Red };

    Kind kind = Kind::Screen;
    QString objectName;
    QString icon;
    QString label;
    Tint tint = Tint::White;
    std::function<void()> open;

    static TillMenuEntry tablesModeSwitch() { return {Kind::TablesModeSwitch, QStringLiteral("tablesModeSwitch"), {}, {}, {}, {}}; }
};

struct TillMenuStatus {
    QString companyName;
    bool isOnline = true;
    bool isBackOfficeReachable = true;
    bool isSyncing = false;
    qint64 unsyncedCount = 0;
    bool tablesModeEnabled = false;
};

class TillDrawer : public QWidget {
    Q_OBJECT
public:
    explicit TillDrawer(std::vector<TillMenuEntry> entries, QWidget* parent = nullptr);

    void render(const TillMenuStatus& status);

signals:
    void closeRequested();
    void tablesModeWanted(bool enabled);
    void signOutRequested();
    // An entry's screen could not open; the sentence for the cashier.
    void entryFailed(const QString& message);

private:
    QWidget* header();
    QWidget* entryRow(const TillMenuEntry& entry);
    QWidget* switchRow();

    std::vector<TillMenuEntry> entries_;
    QLabel* company_;
    QLabel* connectivityIcon_;
    QLabel* connectivity_;
    QLabel* badge_;
    QLabel* syncIcon_;
    QLabel* syncText_;
    ToggleSwitch* tablesMode_ = nullptr;
    QLabel* tablesModeSubtitle_ = nullptr;
    bool tablesModeEnabled_ = false;
};
