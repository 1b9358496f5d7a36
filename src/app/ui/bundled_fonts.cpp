#include "ui/bundled_fonts.h"

#include "platform/console.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QHash>
#include <QResource>

namespace bundled_fonts {

QStringList registered(const QString& path)
{
    static QHash<QString, QStringList> added;
    if (const auto it = added.constFind(path); it != added.constEnd())
        return it.value();

    // The fonts are stored uncompressed in the library: Qt reads them where they lie, without the
    // copy (and the decompression) that opening them as files would cost at every start.
    const QResource resource(path);
    int id = -1;
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
        id = QFontDatabase::addApplicationFontFromData(
            QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), static_cast<qsizetype>(resource.size())));
    else
        id = QFontDatabase::addApplicationFont(path);
    QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        console::line(QStringLiteral("❌ Police introuvable : %1").arg(path));
    added.insert(path, families);
    return families;
}

} // namespace bundled_fonts
