#pragma once
// TestPlatform installs a complete platform registry for one test and restores the previous one after:
// a temporary folder holding the application-support and documents folders, a file-backed preferences
// store in it, real SQLite, a back-office client, token protection with a key file in the folder, and
// the fakes. DBHelper starts with no merchant and ends closed.

#include "platform/platform.h"
#include "support/fakes.h"
#include "support/qt_printers.h"

#include <QTemporaryDir>

#include <functional>

class TestPlatform {
public:
    TestPlatform();
    ~TestPlatform();
    TestPlatform(const TestPlatform&) = delete;
    TestPlatform& operator=(const TestPlatform&) = delete;

    QString root() const { return dir_.path(); }
    QString preferencesPath() const;
    PreferencesStore& preferences() { return *services().preferences; }
    // A new store over the same file, as after a restart of the till.
    void reopenPreferences();
    // Changes the installed services in place (a fake device information, another site root...).
    void modify(const std::function<void(PlatformServices&)>& change);
    // Where the back office is; the default is a port nothing listens on.
    void setSiteRoot(const QString& siteRoot);

    FakeClock& clock() { return *clock_; }
    FakeClipboard& clipboard() { return *clipboard_; }
    FakeConnectivity& connectivity() { return connectivity_; }
    FakeUrlLauncher& urlLauncher() { return urlLauncher_; }
    FakeRawPrinting& rawPrinting() { return rawPrinting_; }

private:
    static const PlatformServices& services() { return platform::services(); }

    QTemporaryDir dir_;
    std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();
    std::shared_ptr<FakeClipboard> clipboard_ = std::make_shared<FakeClipboard>();
    FakeConnectivity connectivity_;
    FakeUrlLauncher urlLauncher_;
    FakeRawPrinting rawPrinting_;
    PlatformServices previous_;
};
