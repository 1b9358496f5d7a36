#include "services/product_service.h"

#include "database/db_helper.h"
#include "models/product_model.h"
#include "models/text_numbers.h"
#include "platform/console.h"
#include "platform/picture_folder.h"
#include "platform/platform.h"
#include "platform/session.h"
#include "services/catalogue_answer.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QImage>
#include <QSaveFile>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const QString kStatusSuccess = QStringLiteral("success");

// A deleted product's id: its text form read as an integer (an id sent as a real is not one).
std::optional<qint64> deletedIdOf(const simdjson::dom::object& product)
{
    const std::optional<simdjson::dom::element> id = CatalogueAnswer::fieldOf(product, "id");
    if (!id || id->type() == simdjson::dom::element_type::DOUBLE)
        return std::nullopt;
    return parseIntegerText(CatalogueAnswer::textOf(id).value_or(QString()));
}

// Decoded whole, off the UI thread: a header that looks right is not enough.
bool decodesAsPicture(QByteArray bytes)
{
    QImage picture;
    return picture.loadFromData(bytes);
}

// "since" is percent-encoded as a URI component: letters, digits and -_.!~*'() stay as they are.
QString encodeUriComponent(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!*'()"));
}

struct CatalogueContent {
    std::vector<ProductModel> upserts;
    std::vector<qint64> deletions;
};

CatalogueContent splitProducts(const simdjson::dom::array& products, qint64 userId)
{
    // Every element is checked before anything is built, so a bad one writes nothing.
    for (simdjson::dom::element element : products) {
        if (!element.is_object())
            throw AppError(QStringLiteral("Produit reçu dans un format invalide."));
    }
    CatalogueContent content;
    for (simdjson::dom::element element : products) {
        const simdjson::dom::object product(element);
        if (CatalogueAnswer::isOne(CatalogueAnswer::fieldOf(product, "is_deleted"))) {
            if (const std::optional<qint64> id = deletedIdOf(product))
                content.deletions.push_back(*id);
        } else {
            content.upserts.push_back(ProductModel::fromServerProduct(product, userId));
        }
    }
    return content;
}

} // namespace

std::optional<QString> ProductService::localImagePath(const QString& serverPath)
{
    const qsizetype lastSeparator = std::max(serverPath.lastIndexOf(QLatin1Char('/')), serverPath.lastIndexOf(QLatin1Char('\\')));
    const QString fileName = serverPath.mid(lastSeparator + 1);
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..")
        || fileName.contains(QLatin1Char(':')))
        return std::nullopt;
    return picture_folder::path() + QLatin1Char('/') + fileName;
}

QCoro::Task<std::optional<QString>> ProductService::downloadImage(QString serverPath)
{
    try {
        const std::optional<QString> localPath = localImagePath(serverPath);
        if (!localPath)
            co_return std::nullopt;
        if (QFile::exists(*localPath))
            co_return localPath;

        const BackOfficeReply reply = co_await platform::backOffice().fetch(BackOfficeClient::siteUrl(serverPath));
        // An error page, or a captive portal's page served with 200, must never become a product
        // picture: a cached file is never refreshed.
        if (reply.status < 200 || reply.status > 299) {
            console::line(QStringLiteral("DOWNLOAD FAILED (%1): code %2").arg(serverPath).arg(reply.status));
            co_return std::nullopt;
        }
        const bool decodes = co_await QtConcurrent::run(decodesAsPicture, reply.body);
        if (!decodes) {
            console::line(QStringLiteral("DOWNLOAD FAILED (%1): code %2").arg(serverPath).arg(reply.status));
            co_return std::nullopt;
        }
        QDir().mkpath(picture_folder::path());
        QSaveFile file(*localPath);
        // Flushed and checked before the commit, which would otherwise rename a picture cut short by a
        // full disk into place.
        if (!file.open(QIODevice::WriteOnly) || file.write(reply.body) != reply.body.size() || !file.flush()
            || !file.commit())
            throw AppError(file.errorString());
        co_return localPath;
    } catch (const std::exception& error) {
        console::line(QStringLiteral("ERREUR DOWNLOAD (%1): %2").arg(serverPath, QString::fromUtf8(error.what())));
        co_return std::nullopt;
    }
}

QCoro::Task<std::vector<ProductModel>> ProductService::downloadProductImagesInParallel(std::vector<ProductModel> products)
{
    for (size_t start = 0; start < products.size(); start += kParallelImageDownloads) {
        const size_t end = std::min(products.size(), start + kParallelImageDownloads);
        // Tasks start as they are made: the group's downloads run together, then each is collected.
        std::vector<std::pair<size_t, QCoro::Task<std::optional<QString>>>> group;
        for (size_t i = start; i < end; ++i) {
            if (products[i].image && !products[i].image->isEmpty())
                group.emplace_back(i, downloadImage(*products[i].image));
        }
        for (auto& [index, download] : group)
            products[index].localImage = co_await std::move(download);
    }
    co_return products;
}

void ProductService::storeMerchantIdentity(const CatalogueAnswer& answer)
{
    PreferencesStore& preferences = platform::preferences();
    preferences.setString(QStringLiteral("company_name"),
                          CatalogueAnswer::textOf(answer.field("company_name")).value_or(QStringLiteral("BRINDOVEL")));
    if (preferences.getBool(QStringLiteral("settings_pending_sync")).value_or(false)) {
        console::line(QStringLiteral("TVA modifiée localement, en attente d'envoi : valeurs locales conservées."));
    } else {
        preferences.setBool(QStringLiteral("tva_enabled"), CatalogueAnswer::isOne(answer.field("tva_enabled")));
        if (const std::optional<double> rate = CatalogueAnswer::realOf(answer.field("tva_rate")))
            preferences.setDouble(QStringLiteral("tva_rate"), *rate);
    }
    preferences.setString(QStringLiteral("phone"), CatalogueAnswer::textOf(answer.field("phone")).value_or(QString()));
    preferences.setString(QStringLiteral("company_address"),
                          CatalogueAnswer::textOf(answer.field("company_address")).value_or(QString()));
}

void ProductService::syncCurrencySettings(const CatalogueAnswer& answer, qint64 userId)
{
    const auto code = answer.field("currency_code");
    const auto rate = answer.field("usd_exchange_rate");
    if (!code || !rate) {
        console::line(QStringLiteral("Paramètres de devise absents de l'API : conservation des valeurs locales."));
        return;
    }
    const QString currency = CatalogueAnswer::textOf(code).value_or(QString()).trimmed().toUpper();
    if (currency != QLatin1String("CDF") && currency != QLatin1String("USD")) {
        console::line(QStringLiteral("Devise reçue invalide : %1. Valeurs locales conservées.").arg(currency));
        return;
    }
    const std::optional<double> usdRate = CatalogueAnswer::realOf(rate);
    if (!usdRate || *usdRate <= 0) {
        console::line(QStringLiteral("Taux de change invalide reçu de l'API. Valeurs locales conservées."));
        return;
    }
    try {
        DBHelper::instance().saveCurrencySettings(currency, CatalogueAnswer::textOf(answer.field("server_time")), userId,
                                                  *usdRate);
        console::line(QStringLiteral("Paramètres de devise synchronisés : %1, taux %2").arg(currency).arg(*usdRate));
    } catch (const std::exception& error) {
        console::line(QStringLiteral("Erreur sauvegarde paramètres de devise : %1").arg(QString::fromUtf8(error.what())));
    }
}

void ProductService::syncActivitySettings(const CatalogueAnswer& answer, qint64 userId)
{
    const auto value = answer.field("mode_activite");
    if (!value) {
        console::line(QStringLiteral("Mode d'activité absent de l'API : conservation des valeurs locales."));
        return;
    }
    const QString mode = CatalogueAnswer::textOf(value).value_or(QString()).trimmed().toLower();
    if (mode != QLatin1String("automatique") && mode != QLatin1String("manuel")) {
        console::line(QStringLiteral("Mode d'activité invalide reçu de l'API : %1. Valeurs locales conservées.").arg(mode));
        return;
    }
    try {
        DBHelper::instance().saveActivitySettings(mode, CatalogueAnswer::textOf(answer.field("server_time")), userId);
        platform::preferences().setString(QStringLiteral("mode_activite"), mode);
        console::line(QStringLiteral("Mode d'activité synchronisé dans SQLite : %1").arg(mode));
    } catch (const std::exception& error) {
        console::line(QStringLiteral("Erreur sauvegarde mode d'activité : %1").arg(QString::fromUtf8(error.what())));
    }
}

QCoro::Task<void> ProductService::syncProducts(qint64 userId)
{
    // Everything below is written into the files of the session that started the download, and only
    // while it is still the current one.
    const session::Ticket ticket = session::current();
    const std::optional<QString> storedToken = platform::preferences().getString(session::kApiTokenKey);
    if (!storedToken || storedToken->isEmpty())
        throw AppError(QStringLiteral("Token manquant"));
    const std::optional<QString> token = session::apiToken();
    if (!token) {
        // Kept in a form this machine cannot open (another Windows user, a lost key): the session cannot
        // be used any more, so it ends as a refused one does, the table orders kept.
        session::clearKeepingTableOrders();
        session::noteEnded(session::kInvalidSessionNotice);
        throw AppError(QStringLiteral("Session invalide"));
    }

    const std::optional<QString> marker = platform::preferences().getString(kMarkerKey);
    QString query = QStringLiteral("?user_id=%1").arg(userId);
    if (marker && !marker->isEmpty())
        query += QStringLiteral("&since=") + encodeUriComponent(*marker);
    console::line(QStringLiteral("=== DIAGNOSTIC SYNC PRODUITS ==="));
    console::line(QStringLiteral("URL appelée : ") + platform::deployment().apiBase() + endpoints::products + query);
    console::line(QStringLiteral("Dernière synchronisation : ") + marker.value_or(QString()));

    BackOfficeRequest request;
    request.path = endpoints::products;
    request.query = query;
    request.token = token;
    request.acceptJson = true;
    BackOfficeReply reply = co_await platform::backOffice().send(std::move(request));
    ticket.ensureCurrent();
    if (reply.status != 200)
        throw AppError(QStringLiteral("Erreur serveur : HTTP %1").arg(reply.status));

    auto answer = std::make_unique<CatalogueAnswer>(reply.body);
    reply.body = QByteArray(); // the parser keeps its own copy
    const std::optional<QString> status = CatalogueAnswer::textOf(answer->field("status"));
    if (status == QLatin1String("invalid_token") || status == QLatin1String("unauthorized")) {
        session::clearKeepingMachineSettings();
        session::noteEnded(session::kInvalidSessionNotice);
        throw AppError(QStringLiteral("Session invalide"));
    }
    if (status != kStatusSuccess)
        throw AppError(QStringLiteral("Erreur API : ") + status.value_or(QStringLiteral("inconnue")));

    // The products are checked before anything of the answer is stored: an answer whose products are
    // malformed leaves the merchant's identity and settings as they were.
    simdjson::dom::array products;
    if (answer->root().at_key("products").get(products) != simdjson::SUCCESS)
        throw AppError(QStringLiteral("La réponse API ne contient pas une liste de produits valide."));
    const std::optional<QString> serverTime = CatalogueAnswer::textOf(answer->field("server_time"));
    CatalogueContent content = splitProducts(products, userId);

    if (const std::optional<QString> logo = CatalogueAnswer::stringOf(answer->field("company_logo")); logo && !logo->isEmpty()) {
        const std::optional<QString> localLogo = co_await downloadImage(*logo);
        ticket.ensureCurrent();
        platform::preferences().setString(QStringLiteral("company_logo"), localLogo.value_or(QString()));
    }
    storeMerchantIdentity(*answer);
    syncCurrencySettings(*answer, userId);
    syncActivitySettings(*answer, userId);
    console::line(QStringLiteral("Produits reçus de l'API : %1").arg(products.size()));
    console::line(QStringLiteral("Heure serveur : ") + serverTime.value_or(QString()));
    answer.reset(); // the parsed answer is not needed while images download
    const size_t upsertCount = content.upserts.size();
    const std::vector<ProductModel> upserts = co_await downloadProductImagesInParallel(std::move(content.upserts));
    ticket.ensureCurrent();

    DBHelper& store = DBHelper::instance();
    store.insertProducts(upserts);
    // One commit for all deletions rather than one durable commit each; a failure leaves the marker,
    // so the next download sends them again.
    store.deleteProductsLocal(content.deletions);

    if (serverTime && !serverTime->isEmpty())
        platform::preferences().setString(kMarkerKey, *serverTime);
    console::line(QStringLiteral("Produits sync OK : %1 maj, %2 supprimé(s)%3")
                      .arg(upsertCount)
                      .arg(content.deletions.size())
                      .arg(marker ? QStringLiteral(" (incrémentale)") : QStringLiteral(" (complète)")));
}
