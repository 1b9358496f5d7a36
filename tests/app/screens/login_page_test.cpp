// The sign-in screen against the demo back office: what a success stores and sends, every failure's
// message and diagnostic line, the offline path, the device identity, and the screen itself.

#include "database/db_helper.h"
#include "pages/debug_log_page.h"
#include "platform/platform.h"
#include "platform/session.h"
#include "pos/pos_home_page.h"
#include "pos/pos_home_state.h"
#include "screens/auth/login_page.h"
#include "screens/auth/login_page_state.h"
#include "services/caissier_service.h"
#include "services/debug_log_service.h"
#include "support/await_task.h"
#include "support/backoffice_server.h"
#include "support/test_platform.h"
#include "support/test_ui.h"
#include "ui/progress_spinner.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// Registers the shared back-office environment with GoogleTest, which owns it. The pointer only
// forces the call at static initialisation.
const auto* const backofficeEnvironment = ::testing::AddGlobalTestEnvironment(new BackofficeEnvironment);

// Fixture for one sign-in attempt: a reset server, a test platform aimed at it, the state under
// test and a spy on its hand-over signal.
struct Attempt {
    Attempt()
    {
        // The server is shared by the whole run, so reset drops faults and recorded requests left
        // by earlier tests.
        server.reset();
        platform.setSiteRoot(server.siteRoot());
    }
    // The defaults sign in as the demo merchant. awaitTask waits for handleLogin's task to finish,
    // so the state can be read right after.
    void signIn(const QString& email = BackofficeServer::demoEmail, const QString& password = BackofficeServer::demoPassword)
    {
        state.setEmail(email);
        state.setPassword(password);
        awaitTask(state.handleLogin());
    }
    void answerSignInWith(const std::string& body, int status = 200, const char* contentType = "application/json")
    {
        // The canned answer has a count of 1: it replaces only the next api_login.php reply, and
        // later requests reach the demo back office.
        server.addFault({{"kind", "canned"}, {"endpoint", "api_login.php"}, {"count", 1}, {"http_status", status},
                         {"content_type", contentType}, {"body", body}});
    }
    // QList::value returns an empty QString for an index out of range, so an empty log gives ""
    // here instead of failing.
    QString lastLog() const { return DebugLogService::getLogs().value(DebugLogService::getLogs().size() - 1); }
    json lastSignInRequest() { return server.requests("api_login.php").back(); }

    // Members are built in declaration order, so the platform exists before the LoginPageState and
    // the spy watches that same state. The constructor body then points the platform at the
    // server.
    BackofficeServer& server = BackofficeEnvironment::server();
    TestPlatform platform;
    LoginPageState state;
    // Counts the tillRequested signals: 1 means the sign-in handed over to the till.
    QSignalSpy tillRequests{&state, &LoginPageState::tillRequested};
};

// Both names throw, so getDeviceInfo has to use its fallbacks and log each failure.
class ThrowingDeviceInfo final : public DeviceInfo {
public:
    QString computerName() const override { throw AppError("nom indisponible"); }
    QString applicationName() const override { throw AppError("application inconnue"); }
};

} // namespace

TEST(SignInTest, SuccessStoresTheSessionProtectedAndOpensTheMerchantsDatabase)
{
    Attempt a;
    ::testing::internal::CaptureStdout();
    // The spaces around both inputs are trimmed before sending, as the expected request body
    // shows.
    a.signIn("  demo@brindovel.test ", "demo1234 ");
    const QString console = QString::fromStdString(::testing::internal::GetCapturedStdout());

    EXPECT_EQ(a.tillRequests.count(), 1);
    EXPECT_TRUE(a.state.isLoading()) << "the screen is replaced, not reset";
    // The signed-in merchant's database is opened at once, for user 1 from the demo answer.
    EXPECT_EQ(DBHelper::instance().currentUserId(), 1);
    EXPECT_TRUE(DBHelper::instance().isOpen());

    PreferencesStore& prefs = a.platform.preferences();
    EXPECT_EQ(prefs.getInt("user_id"), 1);
    EXPECT_EQ(prefs.getString("company_name"), "Snack-Bar Le Baobab Doré");
    // The stored check time is the test platform's fixed clock, to the millisecond.
    EXPECT_EQ(prefs.getString("last_online_check"), "2025-03-05T09:07:03.120");
    const QString deviceId = prefs.getString("local_device_uuid").value_or("");
    // The device id is 32 lowercase hex digits, stored under both "local_device_uuid" and
    // "device_id".
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(deviceId).hasMatch()) << deviceId.toStdString();
    EXPECT_EQ(prefs.getString("device_id"), deviceId);
    // The preference holds the token in protected form, while session::apiToken gives it back
    // readable. The cashier sync only succeeds with the token the server actually issued.
    ASSERT_TRUE(SecretProtection::isProtected(prefs.getString("api_token").value_or("")));
    const QString token = session::apiToken().value_or("");
    ASSERT_FALSE(token.isEmpty());
    EXPECT_TRUE(awaitTask(CaissierService::syncCaissiers(1)).replaced) << "the stored token is the server's";

    const json request = a.lastSignInRequest();
    EXPECT_EQ(request["headers"]["Content-Type"], "application/json");
    EXPECT_FALSE(request["headers"].contains("X-API-TOKEN"));
    // The body holds the trimmed credentials, the device id, a name built from the host name and
    // the application name in brackets, and the platform.
    EXPECT_EQ(request["body_json"], (json{{"email", "demo@brindovel.test"},
                                          {"password", "demo1234"},
                                          {"device_id", deviceId.toStdString()},
                                          {"device_name", (QSysInfo::machineHostName() + " ("
                                                           + QCoreApplication::applicationName() + ")").toStdString()},
                                          {"platform", "windows"}}));

    // The preferences file is read raw, so neither the readable token nor the password can hide
    // behind the store's accessors.
    QFile file(a.platform.preferencesPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    EXPECT_FALSE(stored.contains(token.toLatin1())) << "the token is never stored in clear";
    EXPECT_FALSE(stored.contains("demo1234")) << "the password is never stored";
    // Console output captured during the attempt must not hold the token, and neither may the
    // debug log.
    EXPECT_FALSE(console.contains(token));
    EXPECT_FALSE(DebugLogService::getLogs().join("\n").contains(token));
}

TEST(SignInTest, EachFailureEndsWithItsMessageAndDiagnosticLine)
{
    // The page is exactly 1000 characters: 12 for "<html><body>", 14 for "</body></html>" and 974
    // "x". The diagnostic line quotes only its first 200.
    const QString html = "<html><body>" + QString(1000 - 26, QLatin1Char('x')) + "</body></html>";
    struct Case {
        const char* name;
        std::function<void(Attempt&)> arrange;
        QString message;
        QString log; // the diagnostic line, or its beginning
    };
    // An empty expected message is not checked, as for the wrong password, whose wording comes
    // from the back office.
    const Case cases[] = {
        {"refusal with a message", [](Attempt& a) { a.answerSignInWith(R"({"status": "error", "message": "Compte suspendu"})"); },
         "Compte suspendu", "❌ Login refusé par le serveur : Compte suspendu"},
        {"refusal without a message", [](Attempt& a) { a.answerSignInWith(R"({"status": "denied"})"); },
         "Erreur connexion.", "❌ Login refusé par le serveur : denied"},
        {"wrong password", [](Attempt& a) { a.state.setPassword("faux"); }, QString(), "❌ Login refusé par le serveur : "},
        {"HTML page", [&](Attempt& a) { a.answerSignInWith(html.toStdString(), 500, "text/html"); },
         "Réponse serveur invalide (code 500)", "❌ Login: réponse serveur non-JSON (code 500) : " + html.left(200)},
        {"JSON list", [](Attempt& a) { a.answerSignInWith("[]"); }, "Réponse serveur invalide (code 200)",
         "❌ Login: réponse serveur non-JSON (code 200) : []"},
        {"success without an integer user id",
         [](Attempt& a) { a.answerSignInWith(R"({"status": "success", "user_id": "7", "api_token": "t", "company_name": "X"})"); },
         "Erreur inattendue. Réessayez.", "❌ Login erreur inattendue: "},
        {"server unreachable", [](Attempt& a) {
             // The probe only reserves a free local port. It is destroyed when the lambda returns,
             // so the sign-in then reaches a port nobody listens on.
             QTcpServer probe;
             ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
             a.platform.setSiteRoot(QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort()));
         },
         "Impossible de joindre le serveur — vérifiez votre connexion.", "❌ Login SocketException: "},
        {"no answer in time", [](Attempt& a) {
             // All three back-office limits drop to 200 ms while the server holds the answer for 5
             // s, so the attempt ends in a timeout.
             platform::backOffice().setLimits({std::chrono::milliseconds(200), std::chrono::milliseconds(200),
                                               std::chrono::milliseconds(200)});
             a.server.addFault({{"kind", "slow"}, {"seconds", 5}, {"endpoint", "api_login.php"}, {"count", 1}});
         },
         "Le serveur met trop de temps à répondre. Réessayez.", "❌ Login Timeout: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a freshly reset server and a new test platform.
        Attempt a;
        // An earlier session stays as it was whatever goes wrong.
        a.platform.preferences().setInt("user_id", 7);
        a.platform.preferences().setString("api_token", "ancien");
        a.state.setEmail(BackofficeServer::demoEmail);
        a.state.setPassword(BackofficeServer::demoPassword);
        // arrange runs after the demo credentials are set, so a case can override them, as the
        // wrong-password case does.
        c.arrange(a);
        awaitTask(a.state.handleLogin());

        // Whatever the failure, loading ends, no hand-over happens and some message is shown.
        EXPECT_FALSE(a.state.isLoading());
        EXPECT_EQ(a.tillRequests.count(), 0);
        ASSERT_TRUE(a.state.message());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(*a.state.message(), c.message);
        }
        // The diagnostic text follows the bracketed prefix of the log line, hence the "] " before
        // the expected text.
        EXPECT_TRUE(a.lastLog().contains("] " + c.log)) << a.lastLog().toStdString();
        EXPECT_EQ(a.platform.preferences().getInt("user_id"), 7);
        EXPECT_EQ(a.platform.preferences().getString("api_token"), "ancien");
    }
}

TEST(SignInTest, ATokenInAnUnreadableAnswerIsNotLogged)
{
    Attempt a;
    // The token sits inside an answer that is not pure JSON, which the diagnostic line quotes in
    // part.
    a.answerSignInWith(R"(Warning: deprecated {"status":"success","user_id":1,"api_token":"s3cr3t-t0ken"})");
    a.signIn();
    EXPECT_TRUE(a.lastLog().contains("réponse serveur non-JSON (code 200)"));
    EXPECT_FALSE(a.lastLog().contains("s3cr3t-t0ken")) << a.lastLog().toStdString();
}

TEST(SignInTest, OfflineTheButtonReopensAStoredSessionWithoutAnyRequest)
{
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "session stored" : "no session");
        Attempt a;
        a.platform.connectivity().set(Connectivity::None);
        if (stored) {
            a.platform.preferences().setInt("user_id", 4);
            // An empty token is enough: offline, the stored user id alone reopens the session.
            a.platform.preferences().setString("api_token", "");
        }
        // Clearing the recorded requests makes the emptiness check below refer to this attempt
        // only.
        a.server.admin("DELETE", "/__admin/requests");
        // These credentials are not the demo's, which shows that offline they are never checked.
        a.signIn("quelqu'un@ailleurs", "autre");

        EXPECT_TRUE(a.server.requests("api_login.php").empty());
        // With a stored session the till opens on user 4's database and loading stays on. Without
        // one, loading ends on the session message.
        EXPECT_EQ(a.tillRequests.count(), stored ? 1 : 0);
        EXPECT_EQ(DBHelper::instance().currentUserId(), stored ? std::optional<qint64>(4) : std::nullopt);
        EXPECT_EQ(a.state.message(), stored ? std::nullopt : std::optional<QString>("Session invalide, reconnectez-vous."));
        EXPECT_EQ(a.state.isLoading(), stored);
    }
}

TEST(SignInTest, EmptyFieldsAskForBothButSpacesAreSentAsEmptyTexts)
{
    Attempt a;
    a.server.admin("DELETE", "/__admin/requests");
    // An empty password alone is enough for the fill-in message, and nothing is sent.
    a.signIn("demo@brindovel.test", "");
    EXPECT_EQ(a.state.message(), "Veuillez remplir tous les champs.");
    EXPECT_FALSE(a.state.isLoading());
    EXPECT_TRUE(a.server.requests("api_login.php").empty());

    // Fields holding only spaces pass the emptiness check and are then trimmed to empty texts in
    // the request.
    a.signIn("   ", "  ");
    const json body = a.lastSignInRequest()["body_json"];
    EXPECT_EQ(body["email"], "");
    EXPECT_EQ(body["password"], "");
}

TEST(SignInTest, TheDeviceIdLastsUntilThePreferencesAreEmptied)
{
    Attempt a;
    // Each call builds a new LoginPageState, so only the preferences can carry the device id from
    // one attempt to the next.
    const auto signInOnANewScreen = [] {
        LoginPageState state;
        state.setEmail(BackofficeServer::demoEmail);
        state.setPassword(BackofficeServer::demoPassword);
        awaitTask(state.handleLogin());
    };
    signInOnANewScreen();
    signInOnANewScreen();
    const json requests = a.server.requests("api_login.php");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]["body_json"]["device_id"], requests[1]["body_json"]["device_id"]);

    a.platform.preferences().clear(); // what sign-out does to this key
    signInOnANewScreen();
    // Once the preferences are emptied, the next attempt generates a new id.
    EXPECT_NE(a.lastSignInRequest()["body_json"]["device_id"], requests[0]["body_json"]["device_id"]);
}

TEST(SignInTest, DeviceNamesFallBackWhenTheSystemCannotTell)
{
    Attempt a;
    // modify swaps the platform's device-info service for one whose every call throws.
    a.platform.modify([](PlatformServices& services) { services.deviceInfo = std::make_shared<ThrowingDeviceInfo>(); });
    const DeviceIdentity device = a.state.getDeviceInfo();
    // The fallback name is a fixed unknown-device text, and the platform stays "windows" since it
    // does not come from the throwing service.
    EXPECT_EQ(device.deviceName, "Unknown Device (Brindovel)");
    EXPECT_EQ(device.platform, "windows");
    const QStringList logs = DebugLogService::getLogs();
    // Exactly two warnings are logged: the application-name failure first, then the computer-name
    // failure.
    ASSERT_EQ(logs.size(), 2);
    EXPECT_TRUE(logs[0].contains("⚠️") && logs[0].contains("application inconnue"));
    EXPECT_TRUE(logs[1].contains("⚠️") && logs[1].contains("nom indisponible"));
}

TEST(LoginPageTest, TheScreenDrawsTheStateAndHandsOverToTheTill)
{
    Attempt a;
    TestUi ui;
    // The QPointer becomes null once the page is deleted, which the end of the test waits for.
    QPointer<LoginPage> page = new LoginPage;
    ui.navigator.push(page);
    page->resize(1280, 720);
    page->show();
    auto* email = page->findChild<QLineEdit*>("emailField");
    auto* password = page->findChild<QLineEdit*>("passwordField");
    auto* button = page->findChild<QPushButton*>("loginButton");
    auto* toggle = page->findChild<QToolButton*>("passwordToggle");
    auto* message = page->findChild<QWidget*>("loginMessage");
    ASSERT_TRUE(email && password && button && toggle && message);
    EXPECT_EQ(email->placeholderText(), "Email");
    EXPECT_EQ(password->placeholderText(), "Mot de passe");
    EXPECT_EQ(button->height(), 52);
    // The message area stays hidden until an attempt fails.
    EXPECT_FALSE(message->isVisible());

    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);

    // Clicking with both fields empty shows the fill-in message without a request.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(page->findChild<QLabel*>("loginMessageText")->text(), "Veuillez remplir tous les champs.");

    email->setFocus();
    // The click at (5, 5) lands on the page itself, outside every field.
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(email->hasFocus()) << "a tap outside the fields takes the focus away";

    // The debug-log link pushes a DebugLogPage on the navigator; popping it returns to the sign-in
    // screen.
    QTest::mouseClick(page->findChild<QPushButton*>("debugLogLink"), Qt::LeftButton);
    EXPECT_TRUE(qobject_cast<DebugLogPage*>(ui.navigator.top()));
    ui.navigator.pop();

    // While the attempt runs the button is disabled and spins; then the till replaces everything.
    a.server.addFault({{"kind", "slow"}, {"seconds", 0.3}, {"endpoint", "api_login.php"}, {"count", 1}});
    // Enter goes from the e-mail to the password and signs in from there.
    QTest::keyClicks(email, BackofficeServer::demoEmail);
    QTest::keyClicks(password, BackofficeServer::demoPassword);
    // Return in the password field starts the attempt.
    QTest::keyClick(password, Qt::Key_Return);
    // The 0.3 s server delay keeps the request in flight, so right after Return the button is
    // disabled and shows only its spinner.
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->text().isEmpty());
    EXPECT_TRUE(button->findChild<ProgressSpinner*>()->isVisible());
    EXPECT_FALSE(message->isVisible()) << "the message is cleared when an attempt starts";
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<POSHomePage*>(ui.navigator.top()) != nullptr; }, 10000));
    // A depth of 1 means the till replaced the whole stack rather than being pushed over the
    // sign-in screen.
    EXPECT_EQ(ui.navigator.depth(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.isNull(); }, 2000)) << "the sign-in screen is gone";
    // The till downloads the catalogue of the merchant who just signed in.
    auto* till = qobject_cast<POSHomePage*>(ui.navigator.top());
    // The till's catalogue fills from the back office using the session this sign-in just stored.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !till->state().allProducts().empty(); }, 10000));
}
