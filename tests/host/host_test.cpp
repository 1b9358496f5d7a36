// The executable: it needs the application library in its data folder, and hands it the arguments.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An installation folder holding the executable, and the library in data/ when asked.
struct Installation {
    explicit Installation(bool withLibrary)
    {
        EXPECT_TRUE(QFile::copy(BRINDOVEL_EXECUTABLE, executable()));
        if (withLibrary) {
            QDir(dir.path()).mkpath("data");
            EXPECT_TRUE(QFile::copy(BRINDOVEL_APP_LIBRARY, dir.filePath("data/libapp.so")));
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

TEST(HostTest, ExitsWithCode1AndSaysWhyWhenTheLibraryIsMissing)
{
    Installation installation(false);
    QProcess process;
    startIn(process, installation, {});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardError().contains("application library not found"));
}

TEST(HostTest, ArgumentsReachTheApplicationAsUtf8)
{
    Installation installation(true);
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
