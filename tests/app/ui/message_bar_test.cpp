// Message bars: they belong to a screen, go away by themselves or when dismissed, and their actions
// never end the process.

#include "platform/app_error.h"
#include "ui/snack_bar.h"
#include "ui/theme.h"
#include "window_fixture.h"

#include <QPointer>
#include <QToolButton>

namespace {

// Builds a request whose bar stays until it is tapped, closed or swiped, because untilDismissed is
// set, so the tests can inspect it without racing a timer; the label and action are passed
// through, and both default to empty.
SnackBarRequest staying(const QString& text, const QString& actionLabel = {}, std::function<void()> action = {})
{
    SnackBarRequest request;
    request.text = text;
    request.background = theme::danger;
    request.untilDismissed = true;
    request.actionLabel = actionLabel;
    request.action = std::move(action);
    return request;
}

// Searches only the given screen's descendants, so a non-null result shows that the bar is
// parented to that screen and not to the window; findChild returns null when the screen holds no
// bar.
SnackBar* barOf(QWidget* screen) { return screen->findChild<SnackBar*>(); }

} // namespace

TEST(MessageBarTest, TimedMessageGoesAwayAndANewOneReplacesIt)
{
    UiWindow ui;
    QWidget* till = ui.push("till");
    SnackBarRequest timed;
    timed.text = "Paiement effectué ✔ ";
    // A 30 ms lifetime keeps the wait short; eventually then polls until the text is empty, which
    // lets the timer fire.
    timed.duration = std::chrono::milliseconds(30);
    ui.bars.showSnackBar(timed);
    EXPECT_EQ(ui.bars.currentText(), "Paiement effectué ✔ ");
    EXPECT_LE(barOf(till)->geometry().bottom(), till->height()) << "the bar sits inside the screen";
    EXPECT_TRUE(eventually([&] { return ui.bars.currentText().isEmpty(); }));

    // The first bar has already expired, so this checks a new message after an expiry; a PlainText
    // label shows the tags as written instead of rendering them as bold.
    ui.bars.showMessage("<b>pas du HTML</b>");
    EXPECT_EQ(barOf(till)->findChild<QLabel*>("snackBarText")->textFormat(), Qt::PlainText);
    EXPECT_EQ(till->findChildren<SnackBar*>().size(), 1) << "one bar per screen";
}

TEST(MessageBarTest, RetryBarStaysUntilTappedAndRunsItsActionOnce)
{
    UiWindow ui;
    ui.push("till");
    // The 20 ms timed bar is shown first so that its timer is still pending when the staying bar
    // replaces it; the 80 ms wait below lets that old timer fire, and the staying bar must survive
    // it.
    SnackBarRequest timed;
    timed.text = "bref";
    timed.duration = std::chrono::milliseconds(20);
    ui.bars.showSnackBar(timed);

    int retries = 0;
    ui.bars.showSnackBar(staying("Vente enregistrée ✔ mais erreur d'impression ❌", "Réessayer", [&] { ++retries; }));
    QTest::qWait(80);
    EXPECT_EQ(ui.bars.currentText(), "Vente enregistrée ✔ mais erreur d'impression ❌") << "outlives the old timer";

    QPushButton* retry = ui.find<QPushButton>("snackBarAction");
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->text(), "Réessayer");
    // The first tap runs the action once and dismisses the bar; the later programmatic click on
    // the same button must leave the count at 1.
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(ui.bars.currentText(), "");
    retry->click();
    EXPECT_EQ(retries, 1);
}

TEST(MessageBarTest, BarIsDismissedWithItsCloseButtonOrASwipe)
{
    UiWindow ui;
    QWidget* till = ui.push("till");
    ui.bars.showSnackBar(staying("Impression impossible ❌"));
    QTest::mouseClick(ui.find<QToolButton>("snackBarClose"), Qt::LeftButton);
    EXPECT_EQ(ui.bars.currentText(), "");

    struct Swipe {
        int distance;
        bool dismisses;
    };
    // Each case opens a fresh staying bar; moves of 30 px in either direction must not dismiss it
    // and moves of 120 px must, so the swipe threshold lies somewhere between the two.
    for (const Swipe swipe : {Swipe{30, false}, Swipe{-30, false}, Swipe{120, true}, Swipe{-120, true}}) {
        SCOPED_TRACE(swipe.distance);
        ui.bars.showSnackBar(staying("Impression impossible ❌"));
        SnackBar* bar = barOf(till);
        const QPoint start(bar->width() / 4, bar->height() / 2);
        QTest::mousePress(bar, Qt::LeftButton, {}, start);
        // The move is built by hand so that it carries the held left button in both its button and
        // buttons fields, which makes it a drag rather than a hover.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(swipe.distance, 0)),
                         QPointF(bar->mapToGlobal(start + QPoint(swipe.distance, 0))), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(bar, &move);
        // Mapping start to global and back yields start again, so the release lands at start plus
        // the distance, where the move ended; for 120 that is 120 px to the right of the press.
        QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFromGlobal(bar->mapToGlobal(start)) + QPoint(swipe.distance, 0));
        EXPECT_EQ(ui.bars.currentText().isEmpty(), swipe.dismisses);
    }
}

TEST(MessageBarTest, BarBelongsToItsScreenAndDiesWithIt)
{
    UiWindow ui;
    ui.push("till");
    QPointer<QWidget> report = ui.push("report");
    bool ranOnDeadScreen = false;
    ui.bars.showSnackBar(staying("Vente annulée", "Annuler", [&] { ranOnDeadScreen = true; }));
    // The bar was shown while report was on top, so it belongs to report; the QPointer lets the
    // test see its deferred deletion.
    QPointer<SnackBar> bar = barOf(report);
    ASSERT_TRUE(bar);

    ui.stack->pop(report);
    EXPECT_EQ(ui.bars.currentText(), "") << "the bar of the report does not show over the till";
    EXPECT_TRUE(eventually([&] { return bar.isNull(); }));
    EXPECT_FALSE(ranOnDeadScreen);

    // A message for a screen that is gone by the time it comes is dropped.
    SnackBarRequest late = staying("Paiement effectué ✔ ");
    // report has been deleted by now, so the QPointer yields null; a request with that owner must
    // not fall back to the screen on top.
    late.owner = report;
    ui.bars.showSnackBar(late);
    EXPECT_EQ(ui.bars.currentText(), "");
}

TEST(MessageBarTest, BarOfACoveredScreenWaitsForIt)
{
    UiWindow ui;
    QWidget* till = ui.push("till");
    QWidget* settings = ui.push("settings");
    SnackBarRequest forTill = staying("Commande de Table 3 imprimée ✔");
    // The owner is a screen that is covered, so the request is held rather than shown or dropped;
    // popping settings uncovers till and shows the bar with no further call.
    forTill.owner = till;
    ui.bars.showSnackBar(forTill);
    EXPECT_EQ(ui.bars.currentText(), "") << "not over the settings screen";
    ui.stack->pop(settings);
    EXPECT_EQ(ui.bars.currentText(), "Commande de Table 3 imprimée ✔");
}

TEST(MessageBarTest, ActionThatFailsIsCaughtAndShown)
{
    struct Case {
        const char* name;
        std::function<void()> action;
        QString shown;
    };
    // AppError's own text reaches the user, while a standard exception and a thrown int both end
    // in the same generic text, so nothing thrown by the action escapes the click.
    const std::vector<Case> cases = {
        {"app error", [] { throw AppError("Imprimante non configurée"); }, "Imprimante non configurée"},
        {"standard error", [] { throw std::runtime_error("bad_alloc-like"); }, "Une erreur inattendue est survenue."},
        {"anything", [] { throw 42; }, "Une erreur inattendue est survenue."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each case keeps a bar left over from an earlier case from being read.
        UiWindow ui;
        ui.push("till");
        ui.bars.showSnackBar(staying("Vente enregistrée ✔ mais erreur d'impression ❌", "Réessayer", c.action));
        QTest::mouseClick(ui.find<QPushButton>("snackBarAction"), Qt::LeftButton);
        EXPECT_EQ(ui.bars.currentText(), c.shown);
    }
}
