#pragma once
// The demo back office (build/bin/backoffice) as a test server: one process per test executable,
// started by a GoogleTest environment and stopped after the last test. Tests reach its admin routes to
// reset it, inject faults and read back every request the till sent.
//
// In a test file:
//   const auto* const backofficeEnvironment = ::testing::AddGlobalTestEnvironment(new BackofficeEnvironment);
// and the target is made with brindovel_add_backoffice_test (tests/CMakeLists.txt), which builds the
// server first and names it in BRINDOVEL_BACKOFFICE.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

class BackofficeServer {
public:
    // Starts the server with `extraArguments` and waits until it listens; fails the test run otherwise.
    explicit BackofficeServer(const QStringList& extraArguments = {});
    ~BackofficeServer();

    QString siteRoot() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    quint16 port() const { return port_; }

    // The admin routes. Each returns the JSON answer; a transport failure fails the test.
    nlohmann::json admin(const QByteArray& method, const QString& pathAndQuery, const nlohmann::json& body = nullptr);
    void reset() { admin("POST", QStringLiteral("/__admin/reset")); }
    void addFault(const nlohmann::json& fault) { admin("POST", QStringLiteral("/__admin/faults"), fault); }
    // The requests received whose path ends with `pathSuffix`, oldest first.
    nlohmann::json requests(const QString& pathSuffix);

    // Signs the demo merchant in (outside the till) and returns its token.
    QString signInDemo();
    // The same for any demo account (the password of both is demoPassword); `userId` receives its id.
    QString signIn(const QString& email, qint64* userId = nullptr);

    static inline const QString demoEmail = QStringLiteral("demo@brindovel.test");
    static inline const QString etoileEmail = QStringLiteral("etoile@brindovel.test");
    static inline const QString demoPassword = QStringLiteral("demo1234");
    static constexpr qint64 demoUserId = 1;

    // Any HTTP exchange, synchronous: status and body.
    static std::pair<int, QByteArray> exchange(const QByteArray& method, const QString& url, const QByteArray& body = {},
                                               const QList<std::pair<QByteArray, QByteArray>>& headers = {});

private:
    QTemporaryDir data_;
    QProcess process_;
    quint16 port_ = 0;
};

class BackofficeEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
    static BackofficeServer& server();

private:
    static inline std::unique_ptr<BackofficeServer> server_;
};
