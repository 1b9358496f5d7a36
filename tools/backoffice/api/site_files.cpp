/*
 * Serves PNGs by site path from an in-memory cache and draws them on a miss. A path is matched
 * first against product images, then against each merchant's logo path. Only drawn results are
 * cached, so an unknown path is looked up again on each request.
 */
#include "api/site_files.h"

#include "images/tile_images.h"

std::optional<QByteArray> SiteFiles::png(const QString& sitePath)
{
    if (const auto cached = cache_.constFind(sitePath); cached != cache_.constEnd())
        return *cached;
    std::optional<QByteArray> drawn = draw(sitePath);
    if (drawn)
        cache_.insert(sitePath, *drawn);
    return drawn;
}

std::optional<QByteArray> SiteFiles::draw(const QString& sitePath)
{
    if (sitePath.isEmpty())
        return std::nullopt;
    // A product image is chosen over a logo with the same path.
    if (const std::optional<ProductRecord> product = catalogue_.productWithImage(sitePath))
        return tile_images::productTile(product->nom, product->categorie.value_or(QString()));
    for (const qint64 merchantId : accounts_.ids()) {
        const std::optional<MerchantSettings> merchant = accounts_.find(merchantId);
        if (merchant && merchant->logoPath == sitePath)
            return tile_images::merchantLogo(merchant->companyName);
    }
    return std::nullopt;
}
