/*
 * Turns the command line into BackofficeOptions, help text, or a one-line error message, checking
 * every value before anything starts. The help text is Qt's option list followed by an epilogue
 * that lists the API endpoints, the fault SPEC grammar, the admin routes and the demo accounts;
 * those lists are taken from the routing and seeding code rather than written out here. Seed
 * values end up in SeedOptions and fault specs in FaultRule values, which Backoffice applies at
 * start.
 */
#include "server/backoffice_options.h"

#include "admin/admin_routes.h"
#include "api/api_routes.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

// This text is shown only in the help; the specs themselves are parsed by FaultPlan::fromSpec.
const QString faultHelp = QStringLiteral(
    "Fault SPEC: KIND[=ARGUMENT][@ENDPOINT][*COUNT]\n"
    "  KIND: status[=CODE] (an error status, 500 by default, with a JSON refusal), html (an HTML error page),\n"
    "        not_json (a body that is not JSON), latin1_charset / latin1_no_charset (the real answer in\n"
    "        Latin-1, with or without \"charset=ISO-8859-1\"), slow=SECONDS (the real answer, late),\n"
    "        refusal[=MESSAGE] ({\"status\": \"error\", \"message\"}), invalid_token, drop (connection closed\n"
    "        without an answer). The admin route also knows \"canned\" (status, content type and body given).\n"
    "  ENDPOINT: matched against the end of the request path (sync_sales.php, .png); every request when absent.\n"
    "  COUNT: the fault spoils that many requests, then goes away; forever when absent.\n"
    "  Examples: --fault slow=2.5@get_products_plivane.php   --fault status@sync_sales.php*3\n");

QString helpEpilogue()
{
    // apiEndpointPaths() supplies the endpoint list, printed one per line with a two-space indent.
    return QStringLiteral("\nEndpoints (under http://127.0.0.1:PORT/api; every one but sign-in needs X-API-TOKEN):\n  ") +
           apiEndpointPaths().join(QStringLiteral("\n  ")) +
           QStringLiteral("\nPictures: GET /uploads/... (product images and logos, no token).\n\n") + faultHelp +
           QStringLiteral("\nAdmin routes (loopback peers only; JSON bodies):\n") + adminRoutesHelp() +
           QStringLiteral("\nDemo accounts: %1 and %2 (password: --demo-password). Cashiers of the demo merchant: %3\n"
                          "with the codes of --cashier-codes, in that order. The data folder keeps everything received;\n"
                          "a folder seeded earlier keeps its data, and the options above apply to it at every start.\n"
                          "Stops cleanly on SIGTERM or SIGINT.\n")
               .arg(demo_seed::demoEmail, demo_seed::usdEmail, demo_seed::demoCashierNames.join(QStringLiteral(", ")));
}

} // namespace

std::variant<BackofficeOptions, HelpRequested, QString> parseBackofficeOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Demo and test back office of the Brindovel till: the back-office HTTP API on 127.0.0.1, seeded with a\n"
        "demo merchant, its catalogue and cashiers; reports computed from the sales received; faults on demand."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    // The default "0" means the port is always present as text, so the numeric check below also
    // runs when --port is absent.
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0, the default: any free port)."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption portFile(QStringLiteral("port-file"),
                                      QStringLiteral("Write the port listened on into FILE once listening."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption data(QStringLiteral("data"),
                                  QStringLiteral("Keep the data in DIR (default: a fresh temporary folder removed at exit)."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption password(QStringLiteral("demo-password"),
                                      QStringLiteral("Password of both demo accounts (default: demo1234)."),
                                      QStringLiteral("PASSWORD"), QStringLiteral("demo1234"));
    const QCommandLineOption codes(QStringLiteral("cashier-codes"),
                                   QStringLiteral("4-digit codes of the three demo cashiers (default: 1234,5678,2468)."),
                                   QStringLiteral("A,B,C"), QStringLiteral("1234,5678,2468"));
    const QCommandLineOption mode(QStringLiteral("activity-mode"),
                                  QStringLiteral("Activity mode of the demo merchant: automatique (new data) or manuel."),
                                  QStringLiteral("MODE"));
    const QCommandLineOption products(QStringLiteral("products"),
                                      QStringLiteral("Benchmarks: replace the demo catalogue with N generated products."),
                                      QStringLiteral("N"));
    const QCommandLineOption images(QStringLiteral("images"),
                                    QStringLiteral("Benchmarks: give an image to the first M generated products (default 0)."),
                                    QStringLiteral("M"), QStringLiteral("0"));
    const QCommandLineOption fault(QStringLiteral("fault"),
                                   QStringLiteral("Fail on demand from the start (repeatable; SPEC below)."),
                                   QStringLiteral("SPEC"));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("Do not print one line per request."));
    // Only the options added here are recognised; any other makes parse() fail with Qt's error
    // text.
    parser.addOptions({help, port, portFile, data, password, codes, mode, products, images, fault, quiet});

    // Parse errors are reported before help is checked, so an unknown option given alongside -h
    // still yields an error.
    if (!parser.parse(arguments))
        return parser.errorText();
    if (parser.isSet(help))
        return HelpRequested{parser.helpText() + helpEpilogue()};
    // No positional arguments are accepted, and only the first stray one is named in the message.
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().front());

    BackofficeOptions options;
    bool numeric = false;
    // toUInt rejects negative numbers and non-numbers; the explicit bound catches values such as
    // 70000 that fit a uint but not a port.
    const uint portNumber = parser.value(port).toUInt(&numeric);
    if (!numeric || portNumber > 65535)
        return QStringLiteral("--port takes a number from 0 to 65535");
    options.port = static_cast<quint16>(portNumber);
    options.portFile = parser.value(portFile);
    options.dataFolder = parser.value(data);
    options.quiet = parser.isSet(quiet);

    options.seed.demoPassword = parser.value(password);
    // An explicitly empty value such as "--demo-password=" is refused; the default applies only
    // when the option is absent.
    if (options.seed.demoPassword.isEmpty())
        return QStringLiteral("--demo-password may not be empty");
    // The split does not trim, so "1234, 5678,2468" is refused because " 5678" is not four digits.
    options.seed.cashierCodes = parser.value(codes).split(QLatin1Char(','));
    // Static, so the pattern is compiled only once; the anchors make the whole code exactly four
    // digits.
    static const QRegularExpression fourDigits(QStringLiteral("^\\d{4}$"));
    // There must be exactly one code per cashier name, in the same order; two codes for three
    // names are refused.
    if (options.seed.cashierCodes.size() != demo_seed::demoCashierNames.size())
        return QStringLiteral("--cashier-codes takes %1 codes").arg(demo_seed::demoCashierNames.size());
    for (const QString& code : options.seed.cashierCodes) {
        if (!fourDigits.match(code).hasMatch())
            return QStringLiteral("--cashier-codes: \"%1\" is not a 4-digit code").arg(code);
    }
    // activityMode is set only when the option is given, so leaving the option out stays distinct
    // from either accepted value.
    if (parser.isSet(mode)) {
        const QString value = parser.value(mode);
        if (value != QLatin1String("automatique") && value != QLatin1String("manuel"))
            return QStringLiteral("--activity-mode takes automatique or manuel");
        options.seed.activityMode = value;
    }
    if (parser.isSet(products)) {
        const int count = parser.value(products).toInt(&numeric);
        // The upper bound keeps a generated catalogue to at most a million products.
        if (!numeric || count < 0 || count > 1000000)
            return QStringLiteral("--products takes a number from 0 to 1000000");
        options.seed.generatedProducts = count;
    }
    // --images defaults to "0", so it always parses and is checked even without --products.
    const int imageCount = parser.value(images).toInt(&numeric);
    if (!numeric || imageCount < 0)
        return QStringLiteral("--images takes a number from 0");
    // --images is accepted only once generatedProducts has been set by --products above.
    if (imageCount > 0 && !options.seed.generatedProducts)
        return QStringLiteral("--images goes with --products");
    options.seed.generatedImages = imageCount;

    // Each --fault occurrence is parsed in command-line order; the first bad spec ends parsing
    // with its message prefixed by "--fault:".
    for (const QString& spec : parser.values(fault)) {
        std::variant<FaultRule, QString> rule = FaultPlan::fromSpec(spec);
        if (const QString* problem = std::get_if<QString>(&rule))
            return QStringLiteral("--fault: %1").arg(*problem);
        // Rules keep the command-line order, which is the order Backoffice adds them back at start
        // and on every reset.
        options.faults.append(std::get<FaultRule>(rule));
    }
    return options;
}
