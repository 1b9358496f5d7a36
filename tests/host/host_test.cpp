// The executable: it needs the application library in its data folder, hands it the arguments, and
// opens its window inside the screen.

#include "window_placement.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An installation folder holding the executable, and `library` as data/libapp.so unless it is empty.
struct Installation {
    // Each installation is a fresh temporary folder holding a copy of the built executable. An
    // empty library leaves out data/ entirely, which is how the first exit-code case produces its
    // not-found error.
    explicit Installation(const QString& library)
    {
        EXPECT_TRUE(QFile::copy(BRINDOVEL_EXECUTABLE, executable()));
        if (!library.isEmpty()) {
            QDir(dir.path()).mkpath("data");
            // Whichever fake is copied, it is named libapp.so, the name the executable looks for.
            EXPECT_TRUE(QFile::copy(library, dir.filePath("data/libapp.so")));
        }
    }
    QString executable() const { return dir.filePath("brindovel"); }

    // QTemporaryDir deletes the folder and everything copied into it when the Installation goes
    // away, so each loop case starts empty.
    QTemporaryDir dir;
};

// The offscreen platform lets the window open without a display. The home variable points inside
// the temporary folder, so anything written under it is removed along with that folder.
void startIn(QProcess& process, const Installation& installation, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("BRINDOVEL_HOME", installation.dir.filePath("home"));
    process.setProcessEnvironment(environment);
    process.start(installation.executable(), arguments);
}

} // namespace

TEST(HostTest, ExitCodes)
{
    struct Case {
        const char* situation;
        QString library;
        int exitCode;
        QByteArray errorSays;
    };
    const Case cases[] = {
        {"no library in data/", QString(), 1, "application library not found"},
        {"a library without the entry point", FAKE_APPLICATION_NO_ENTRY_POINT_LIBRARY, 1, "entry point brindovel_app_main missing"},
        {"the application cannot start", FAKE_APPLICATION_FAILS_LIBRARY, 1, "fake application: cannot start"},
        {"the window is closed", FAKE_APPLICATION_CLOSES_WINDOW_LIBRARY, 0, ""},
    };
    // Each case builds its own installation, so a library copied for one case cannot be found by
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        Installation installation(c.library);
        QProcess process;
        startIn(process, installation, {});
        ASSERT_TRUE(process.waitForFinished(20000));
        const QByteArray error = process.readAllStandardError();
        // Checking for a normal exit first matters because the exit code is only meaningful when
        // the process was not killed by a signal.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode) << error.toStdString();
        EXPECT_TRUE(error.contains(c.errorSays)) << error.toStdString();
    }
}

TEST(HostTest, ArgumentsReachTheApplicationAsUtf8)
{
    Installation installation(BRINDOVEL_APP_LIBRARY);
    QProcess process;
    // A plain-HTTP site root off loopback is refused, and the refusal names it: proof that the text
    // crossed from the command line into the library intact.
    startIn(process, installation, {"--site-root=http://café.example"});
    QByteArray output;
    // waitForReadyRead returns false after 20 s with no new output or once the process has ended,
    // so the lambda gives false instead of hanging.
    const bool seen = [&] {
        while (process.waitForReadyRead(20000)) {
            output += process.readAllStandardOutput();
            if (output.contains("http://café.example"))
                return true;
        }
        return false;
    }();
    // The executable is not expected to stop by itself after printing the refusal, so it is killed
    // to end the test.
    process.kill();
    process.waitForFinished();
    EXPECT_TRUE(seen) << output.toStdString() << process.readAllStandardError().toStdString();
}

TEST(HostTest, TheWindowOpensInsideTheScreensAreaForWindows)
{
    Installation installation(FAKE_APPLICATION_REPORTS_WINDOW_LIBRARY);
    QProcess process;
    startIn(process, installation, {}); // the offscreen screen is 800 wide: narrower than the window
    ASSERT_TRUE(process.waitForFinished(20000));
    // The report reads "window x y w h available x y w h". That makes ten tokens, with the two
    // words at indexes 0 and 5 and the numbers at 1–4 and 6–9.
    const QStringList report = QString::fromUtf8(process.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    ASSERT_EQ(report.size(), 10) << report.join(' ').toStdString();
    const QRect window(report[1].toInt(), report[2].toInt(), report[3].toInt(), report[4].toInt());
    const QRect available(report[6].toInt(), report[7].toInt(), report[8].toInt(), report[9].toInt());
    EXPECT_TRUE(available.contains(window)) << report.join(' ').toStdString();
    // Equal widths show the window was shrunk. Containment alone would also hold for a narrower
    // window.
    EXPECT_EQ(window.width(), available.width()) << "shrunk to the screen, not cut by its edge";
}

TEST(WindowPlacementTest, TheWindowKeepsItsPlaceAndSizeWhereItFitsAndIsMovedThenShrunkWhereItDoesNot)
{
    struct Case {
        const char* screen;
        ScreenRect available;
        ScreenRect placed;
    };
    const ScreenRect wanted{10, 10, 1296, 759}; // 1280 × 720 inside its frame
    // For the left task bar: x 10 lies left of 60, so x moves to 60, and 60 + 1296 = 1356 fits
    // within 1366. The bottom edge, 10 + 759 = 769, passes 768, so y moves up to 9. With no screen
    // known, the empty area leaves the wanted rectangle as it is.
    const Case cases[] = {
        {"1920 × 1080, task bar below", {0, 0, 1920, 1040}, {10, 10, 1296, 759}},
        {"1366 × 768, task bar below: moved up", {0, 0, 1366, 728}, {10, 0, 1296, 728}},
        {"1280 × 720: as large as the screen", {0, 0, 1280, 680}, {0, 0, 1280, 680}},
        {"800 × 600: shrunk to it", {0, 0, 800, 560}, {0, 0, 800, 560}},
        {"task bar on the left", {60, 0, 1306, 768}, {60, 9, 1296, 759}},
        {"a second screen on the right", {1920, 0, 1366, 728}, {1920, 0, 1296, 728}},
        {"no screen known", {0, 0, 0, 0}, {10, 10, 1296, 759}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        // placeInside is pure arithmetic on rectangles, so these cases need no screen or window.
        const ScreenRect placed = placeInside(wanted, c.available);
        EXPECT_EQ(placed, c.placed) << placed.x << ' ' << placed.y << ' ' << placed.width << ' ' << placed.height;
    }
}
