#pragma once
// The catalogue download: brings the local copy of the merchant's catalogue up to date from the back
// office in one request (changed and new products, deleted products, the merchant's identity, VAT,
// currency settings and activity mode), and keeps product images and the logo in the documents folder.
//
// Incremental through the marker "last_products_sync" (the back office's "server_time" of the last
// complete download): the marker moves only after every product was written, so a failed download is
// asked again from the old marker. A back office that calls the session invalid empties the preferences
// store but for the machine's printer settings, and the download fails with "Session invalide" (the
// till signs out on that text).
//
// VAT settings saved at the till and not yet accepted by the back office ("settings_pending_sync") are
// newer than the ones the catalogue brings: they stay until the upload has delivered them.

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

class CatalogueAnswer;
struct ProductModel;

class ProductService {
public:
    static inline const QString kMarkerKey = QStringLiteral("last_products_sync");
    static constexpr int kParallelImageDownloads = 6;

    // Raises AppError with the download's French text on failure.
    static QCoro::Task<void> syncProducts(qint64 userId);

    // The cached copy of an image under the site root: its local path, downloaded when missing. A cached
    // file is never downloaded again. Only a whole 2xx answer becomes the cached file. Never fails:
    // nothing when the image cannot be had.
    static QCoro::Task<std::optional<QString>> downloadImage(QString serverPath);

    // The local file of a server path: the documents folder + the text after the path's last slash or
    // backslash. Nothing for a name that is empty, "." or "..", or holds a colon.
    static std::optional<QString> localImagePath(const QString& serverPath);

private:
    static QCoro::Task<std::vector<ProductModel>> downloadProductImagesInParallel(std::vector<ProductModel> products);
    static void syncCurrencySettings(const CatalogueAnswer& answer, qint64 userId);
    static void syncActivitySettings(const CatalogueAnswer& answer, qint64 userId);
    static void storeMerchantIdentity(const CatalogueAnswer& answer);
};
