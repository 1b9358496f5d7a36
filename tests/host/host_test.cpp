// The executable: it needs the application library in its data folder, and hands it the arguments.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An installation folder holding the executable, and `library` as data/libapp.so unless it is empty.
struct Installation {
    explicit Installation(const QString& library)
    {
        EXPECT_TRUE(QFile::copy(BRINDOVEL_EXECUTABLE, executable()));
        if (!library.isEmpty()) {
            QDir(dir.path()).mkpath("data");
            EXPECT_TRUE(QFile::copy(library, dir.filePath("data/libapp.so")));
        }
    }
    QString executable() const { return dir.filePath("brindovel"); }

    QTemporaryDir dir;
};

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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        Installation installation(c.library);
        QProcess process;
        startIn(process, installation, {});
        ASSERT_TRUE(process.waitForFinished(20000));
        const QByteArray error = process.readAllStandardError();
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
    const bool seen = [&] {
        while (process.waitForReadyRead(20000)) {
            output += process.readAllStandardOutput();
            if (output.contains("http://café.example"))
                return true;
        }
        return false;
    }();
    process.kill();
    process.waitForFinished();
    EXPECT_TRUE(seen) << output.toStdString() << process.readAllStandardError().toStdString();
}
