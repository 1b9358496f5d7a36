// Dialogs and sheets over a screen: they hold the keyboard, answer with Enter and Escape as a user
// expects, belong to the screen that opened them and always answer whoever awaits them.

#include "support/await_task.h"
#include "ui/modal_overlay.h"
#include "window_fixture.h"

#include <QShortcut>

namespace {

// Awaits `task` in the background, so that a test can look at the dialog while it is open. The
// outcome is shared with the waiting coroutine, which may end after the test.
struct Awaiting {
    // The outcome lives behind a shared_ptr held by both the test and the coroutine, so writes
    // from the coroutine never land in a destroyed Awaiting.
    struct Outcome {
        bool ended = false;
        QVariant value;
    };

    template <typename T>
    explicit Awaiting(QCoro::Task<T> task)
    {
        // outcome is created by its default member initializer before this body runs, so the
        // coroutine receives a non-null pointer; it runs up to the co_await and suspends, and the
        // constructor returns while the dialog is still open.
        runner = [](QCoro::Task<T> t, std::shared_ptr<Outcome> result) -> QCoro::Task<void> {
            result->value = QVariant::fromValue(co_await std::move(t));
            result->ended = true;
        }(std::move(task), outcome);
    }
    // hasEnded polls and turns the event loop until the answer arrives; ended reads once without
    // waiting, for checks that the task has not ended yet.
    bool hasEnded() const { return eventually([this] { return outcome->ended; }); }
    bool ended() const { return outcome->ended; }
    const QVariant& value() const { return outcome->value; }

    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
    QCoro::Task<void> runner;
};

// Looks for a dialog first, then a bottom sheet; yields null when neither is open.
ModalOverlay* openOverlay(const UiWindow& ui)
{
    return ui.find<ModalOverlay>("dialog") ? ui.find<ModalOverlay>("dialog") : ui.find<ModalOverlay>("bottomSheet");
}

// A custom dialog: a field, "Annuler" and a default "Valider" that answers with the field's text.
QWidget* formContent(const QString& text = {})
{
    // The focus proxy passes any focus given to the content on to the field, and each button hands
    // itself and its answer to closeWith: an invalid QVariant for cancel, and the field's text for
    // accept.
    auto* content = new QWidget;
    content->setObjectName("form");
    auto* layout = new QVBoxLayout(content);
    auto* field = new QLineEdit(text);
    field->setObjectName("formField");
    auto* cancel = new QPushButton("Annuler");
    cancel->setObjectName("formCancel");
    auto* accept = new QPushButton("Valider");
    accept->setObjectName("formAccept");
    // The Enter case below expects Return in the field to press this default button.
    accept->setDefault(true);
    layout->addWidget(field);
    layout->addWidget(cancel);
    layout->addWidget(accept);
    content->setFocusProxy(field);
    QObject::connect(cancel, &QPushButton::clicked, cancel, [cancel] { ModalOverlay::closeWith(cancel, QVariant()); });
    QObject::connect(accept, &QPushButton::clicked, accept,
                     [accept, field] { ModalOverlay::closeWith(accept, field->text()); });
    return content;
}

} // namespace

TEST(ModalOverlayTest, OpenDialogHoldsTheKeyboardAndGivesItBackOnClose)
{
    UiWindow ui;
    QWidget* till = ui.push("till");
    // A button and an F5 shortcut on till give the dialog something it must keep the user away
    // from; the first F5 proves the shortcut works while nothing covers till.
    auto* behind = till->findChild<QPushButton*>("tillButton2");
    int behindClicks = 0;
    QObject::connect(behind, &QPushButton::clicked, [&] { ++behindClicks; });
    int shortcutFired = 0;
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F5), till);
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++shortcutFired; });
    behind->setFocus();
    QTest::keyClick(behind, Qt::Key_F5);
    ASSERT_EQ(shortcutFired, 1) << "the screen's shortcut works while nothing covers it";

    Awaiting confirmed(ui.dialogs.confirm({"Vider le panier ?", "Les articles seront retirés."}));
    ModalOverlay* overlay = openOverlay(ui);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(ui.focus()->objectName(), "dialogConfirm") << "the focus starts on the default button";
    QTest::qWait(20);
    EXPECT_TRUE(ui.window.isActiveWindow()) << "no part of the dialog flashed as a window of its own";

    // Four Tabs and three Backtabs are enough to run past both ends of the dialog's focus chain,
    // and after every press the focus must still sit inside the overlay.
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Backtab,
                              Qt::Key_Backtab}) {
        QTest::keyClick(ui.focus(), key);
        EXPECT_TRUE(overlay->isAncestorOf(ui.focus())) << "the focus left the dialog: " << ui.focus()->objectName().toStdString();
    }
    QTest::keyClick(ui.focus(), Qt::Key_F5);
    EXPECT_EQ(shortcutFired, 1) << "a shortcut of the covered screen fired";

    // The focus lands on "Annuler" one way or the other; Space activates it.
    for (int press = 0; press < 4 && ui.focus()->objectName() != "dialogCancel"; ++press)
        QTest::keyClick(ui.focus(), Qt::Key_Tab);
    // The loop is bounded at four presses, so a chain that never reaches dialogCancel fails here
    // instead of hanging.
    ASSERT_EQ(ui.focus()->objectName(), "dialogCancel");
    QTest::keyClick(ui.focus(), Qt::Key_Space);
    ASSERT_TRUE(confirmed.hasEnded());
    EXPECT_FALSE(confirmed.value().toBool());
    EXPECT_EQ(behindClicks, 0);
    EXPECT_EQ(ui.focus(), behind) << "the focus goes back where it was";

    // A tap over the button behind the backdrop dismisses the dialog, and nothing else.
    Awaiting tapped(ui.dialogs.confirm({"Vider le panier ?", "Les articles seront retirés."}));
    overlay = openOverlay(ui);
    // The centre of behind is taken in till's coordinates and mapped into the overlay, so the
    // click hits the backdrop directly above that button.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, overlay->mapFrom(till, behind->geometry().center()));
    ASSERT_TRUE(tapped.hasEnded());
    EXPECT_EQ(behindClicks, 0);
}

TEST(ModalOverlayTest, ConfirmAnswersWithTheButtonChosen)
{
    UiWindow ui;
    ui.push("till");
    Awaiting confirmed(ui.dialogs.confirm({"Annuler la vente ?", "Cette action est définitive.", "Oui", "Non", true}));
    auto* yes = ui.find<QPushButton>("dialogConfirm");
    ASSERT_NE(yes, nullptr);
    EXPECT_EQ(yes->text(), "Oui");
    EXPECT_EQ(ui.find<QPushButton>("dialogCancel")->text(), "Non");
    QTest::mouseClick(yes, Qt::LeftButton);
    ASSERT_TRUE(confirmed.hasEnded());
    EXPECT_TRUE(confirmed.value().toBool());
}

TEST(ModalOverlayTest, WidgetOfTheCoveredScreenTakingTheFocusGivesItBack)
{
    UiWindow ui;
    QWidget* till = ui.push("till");
    Awaiting answered(ui.dialogs.showDialog(formContent(), true));
    auto* field = ui.find<QLineEdit>("formField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(ui.focus(), field) << "the content's focus proxy starts with the focus";

    // The till redraws and puts the cursor back in its own field while the dialog is open.
    till->findChild<QLineEdit*>("tillField")->setFocus();
    EXPECT_EQ(ui.focus(), field);
    QTest::keyClicks(ui.focus(), "12");
    EXPECT_EQ(till->findChild<QLineEdit*>("tillField")->text(), "");
}

TEST(ModalOverlayTest, EnterAndEscapeAnswerAsTheKeyboardUserExpects)
{
    struct Case {
        const char* name;
        bool dismissible;
        std::function<void(UiWindow&)> keys;
        bool ends;
        QVariant answer;
    };
    // Return in the field answers through the default button with the typed text, and Enter on a
    // focused Cancel presses Cancel, not the default; Escape and backdrop taps end the dialog with
    // an invalid answer only when it is dismissible.
    const std::vector<Case> cases = {
        {"Enter in the field submits the form", true,
         [](UiWindow& ui) { QTest::keyClicks(ui.focus(), "Odiline"), QTest::keyClick(ui.focus(), Qt::Key_Return); },
         true, QString("Odiline")},
        {"Enter on the focused cancel button cancels", true,
         [](UiWindow& ui) {
             // Focus is moved by hand because the dialog starts with its focus in the field.
             ui.find<QPushButton>("formCancel")->setFocus();
             QTest::keyClick(ui.focus(), Qt::Key_Enter);
         },
         true, QVariant()},
        {"Escape dismisses", true, [](UiWindow& ui) { QTest::keyClick(ui.focus(), Qt::Key_Escape); }, true, QVariant()},
        {"Escape leaves a dialog that cannot be dismissed", false,
         [](UiWindow& ui) { QTest::keyClick(ui.focus(), Qt::Key_Escape); }, false, QVariant()},
        {"a tap on the backdrop leaves a dialog that cannot be dismissed", false,
         [](UiWindow& ui) { QTest::mouseClick(openOverlay(ui), Qt::LeftButton, {}, QPoint(5, 5)); }, false, QVariant()},
        {"a tap on the backdrop dismisses", true,
         [](UiWindow& ui) { QTest::mouseClick(openOverlay(ui), Qt::LeftButton, {}, QPoint(5, 5)); }, true, QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiWindow ui;
        QWidget* till = ui.push("till");
        Awaiting answered(ui.dialogs.showDialog(formContent(), c.dismissible));
        c.keys(ui);
        if (c.ends) {
            ASSERT_TRUE(answered.hasEnded());
            EXPECT_EQ(answered.value(), c.answer);
        } else {
            // The 20 ms wait gives a mishandled key or tap time to end the task before the check.
            QTest::qWait(20);
            EXPECT_FALSE(answered.ended());
            EXPECT_EQ(ui.stack->top(), till) << "Escape did not reach the screen either";
            // Closing from code still works on a dialog that cannot be dismissed, and it delivers
            // the value it is given.
            ui.dialogs.close(ui.find<QWidget>("form"), "closed by code");
            ASSERT_TRUE(answered.hasEnded());
            EXPECT_EQ(answered.value(), QVariant("closed by code"));
        }
    }
}

TEST(ModalOverlayTest, DialogBelongsToItsScreenAndAnswersWhenTheScreenLeaves)
{
    struct Case {
        const char* how;
        std::function<void(UiWindow&, QWidget*)> leave;
    };
    // home lies under till, so popping or deleting till leaves a screen behind; each way of
    // leaving must close the dialog and answer false.
    const std::vector<Case> cases = {
        {"the stack is replaced", [](UiWindow& ui, QWidget*) { ui.stack->replaceAll(makeScreen("login")); }},
        {"the screen is popped", [](UiWindow& ui, QWidget* screen) { ui.stack->pop(screen); }},
        {"the root route", [](UiWindow& ui, QWidget*) { ui.stack->resetToRoot(); }},
        {"the screen is destroyed", [](UiWindow&, QWidget* screen) { delete screen; }},
        {"the overlay is destroyed", [](UiWindow& ui, QWidget*) { delete openOverlay(ui); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        UiWindow ui;
        ui.push("home");
        QWidget* till = ui.push("till");
        Awaiting confirmed(ui.dialogs.confirm({"Déconnexion", "Voulez-vous vous déconnecter ?", "Oui", "Non"}));
        ASSERT_NE(openOverlay(ui), nullptr);
        c.leave(ui, till);
        EXPECT_EQ(openOverlay(ui), nullptr) << "the dialog shows over the next screen";
        ASSERT_TRUE(confirmed.hasEnded());
        EXPECT_FALSE(confirmed.value().toBool());
    }
}

TEST(ModalOverlayTest, DialogOfACoveredScreenWaitsUnderTheScreenAboveIt)
{
    UiWindow ui;
    QWidget* till = ui.push("till");
    // The form starts with "3" in its field, so the Return press after the lock screen is popped
    // answers "3".
    Awaiting answered(ui.dialogs.showDialog(formContent("3"), true));
    QWidget* lock = ui.push("lock");
    EXPECT_EQ(openOverlay(ui), nullptr);
    lock->findChild<QPushButton*>("lockButton0")->setFocus();
    // Tab on the lock screen must stay there and must not reach or end the hidden dialog.
    QTest::keyClick(ui.focus(), Qt::Key_Tab);
    EXPECT_FALSE(answered.ended());

    ui.stack->pop(lock);
    ASSERT_NE(openOverlay(ui), nullptr);
    EXPECT_EQ(openOverlay(ui)->owner(), till);
    EXPECT_TRUE(openOverlay(ui)->isAncestorOf(ui.focus())) << "the dialog holds the keyboard again";
    QTest::keyClick(ui.focus(), Qt::Key_Return);
    ASSERT_TRUE(answered.hasEnded());
    EXPECT_EQ(answered.value(), QVariant("3"));
}

TEST(BottomSheetTest, HeightFollowsTheOptionsAndTheContent)
{
    UiWindow ui(480, 800);
    ui.push("till");

    SheetOptions cart;
    // With a fixed height, 0.96 × 800 gives 768 px, and the bottom edge at 799 shows the panel is
    // anchored to the window's bottom.
    cart.heightFraction = 0.96;
    cart.fixedHeight = true;
    cart.minHeight = 220;
    auto* lines = new QWidget;
    auto* linesLayout = new QVBoxLayout(lines);
    linesLayout->addWidget(new QLabel("Panier"));
    Awaiting cartClosed(ui.dialogs.showBottomSheet(lines, cart));
    ModalOverlay* sheet = openOverlay(ui);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->panel()->height(), 768);
    EXPECT_EQ(sheet->panel()->geometry().bottom(), 799);
    // 0.96 × 200 is 192, below minHeight 220, but 220 exceeds the 200 px screen, so the screen cap
    // wins and the height settles at 200.
    ui.window.resize(480, 200);
    EXPECT_TRUE(eventually([&] { return sheet->panel()->height() == 200; })) << "at least 220, at most the screen";
    ui.window.resize(480, 800);
    ui.dialogs.close(lines, 7);
    ASSERT_TRUE(cartClosed.hasEnded());
    EXPECT_EQ(cartClosed.value(), QVariant(7));

    // A sheet that follows its content: it grows with the rows, up to 80 % of the screen.
    auto* tables = new QWidget;
    // Without a fixed height the sheet follows its content: 40 rows of at least 48 px need 1920
    // px, which passes 0.8 × 800 = 640, so the panel stops at 640.
    auto* rows = new QVBoxLayout(tables);
    rows->addWidget(new QLabel("Tables en cours"));
    Awaiting tablesClosed(ui.dialogs.showBottomSheet(tables, 0.8));
    sheet = openOverlay(ui);
    const int oneRow = sheet->panel()->height();
    EXPECT_LT(oneRow, 300);
    for (int table = 1; table <= 40; ++table) {
        auto* row = new QLabel(QString("Table %1").arg(table));
        row->setMinimumHeight(48);
        rows->addWidget(row);
    }
    EXPECT_TRUE(eventually([&] { return sheet->panel()->height() == 640; }));
    // The sheet was opened without dismissible options, and Escape closes it.
    QTest::keyClick(ui.focus(), Qt::Key_Escape);
    EXPECT_TRUE(tablesClosed.hasEnded());
}

TEST(BottomSheetTest, BorrowedPanelGoesBackToItsPlaceBesideTheGrid)
{
    UiWindow ui(480, 800);
    QWidget* till = ui.push("till");
    auto* column = static_cast<QVBoxLayout*>(till->layout());
    auto* cartPanel = new QLabel("Panier");
    cartPanel->setObjectName("cartPanel");
    // Index 2 with stretch 3 is the slot the panel must get back once the sheet closes.
    column->insertWidget(2, cartPanel, 3);

    Awaiting closed(ui.dialogs.showBottomSheet(cartPanel, 0.96));
    EXPECT_EQ(cartPanel->parentWidget(), openOverlay(ui)->panel());
    EXPECT_EQ(column->indexOf(cartPanel), -1);
    QTest::keyClick(ui.focus(), Qt::Key_Escape);
    ASSERT_TRUE(closed.hasEnded());

    EXPECT_EQ(cartPanel->parentWidget(), till) << "the sheet does not keep the panel";
    EXPECT_EQ(column->indexOf(cartPanel), 2);
    EXPECT_EQ(column->stretch(2), 3);
    // The short wait lets deferred deletions of the sheet run before the test checks that the
    // panel survived.
    QTest::qWait(10);
    EXPECT_EQ(till->findChild<QLabel*>("cartPanel"), cartPanel) << "not deleted with the sheet";
}
