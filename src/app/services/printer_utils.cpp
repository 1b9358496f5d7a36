/*
 * Decodes an image from a file or from memory, reads it upright through its orientation metadata,
 * samples it to the target width and thresholds each dot into an EscPosRaster whose command is
 * returned. The logo path first trims blank stored rows, then adds a white margin and a frame; the
 * report path samples the whole image. Sizes are checked against the raster's limits before any
 * raster is made.
 */
#include "services/printer_utils.h"

#include "platform/app_error.h"
#include "services/printer/escpos_raster.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>

#include <algorithm>

namespace {

// kInkBelow is looser than the black threshold, so faint rows still count as drawing when
// trimming.
constexpr int kBlackBelow = 128;
constexpr int kInkBelow = 250;
constexpr int kLogoMargin = 5;

QString invalidImage() { return QStringLiteral("Image invalide"); }

int luminance(QRgb pixel)
{
    // The weights sum to 1000 and +500 rounds to nearest. Pure red gives 76 and prints black; pure
    // green gives 150 and stays white.
    return (299 * qRed(pixel) + 587 * qGreen(pixel) + 114 * qBlue(pixel) + 500) / 1000;
}

QByteArray readWholeFile(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(file.errorString());
    return file.readAll();
}

// A decoded image as stored (not yet turned upright), 32 bits a pixel with straight alpha, and the
// turn its metadata asks for.
struct DecodedImage {
    QImage pixels;
    QImageIOHandler::Transformations orientation;
};

DecodedImage decode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // Auto-transform stays off so the pixels keep their stored order. UprightRegion applies the
    // turn later, after trimming by stored rows.
    reader.setAutoTransform(false);
    DecodedImage decoded{reader.read(), reader.transformation()};
    if (decoded.pixels.isNull() || decoded.pixels.width() < 1 || decoded.pixels.height() < 1)
        throw AppError(invalidImage());
    const QImage::Format format = decoded.pixels.format();
    // Rows are later read as QRgb arrays, so every other format is converted to ARGB32.
    if (format != QImage::Format_ARGB32 && format != QImage::Format_RGB32)
        decoded.pixels = decoded.pixels.convertToFormat(QImage::Format_ARGB32);
    return decoded;
}

bool rowHasInk(const QImage& image, int y)
{
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    return std::any_of(row, row + image.width(), [](QRgb pixel) { return luminance(pixel) < kInkBelow; });
}

// Rows [top, top + height) of a stored image, seen upright: Qt's order is mirror and flip first, then a
// quarter turn clockwise.
class UprightRegion {
public:
    UprightRegion(const DecodedImage& decoded, int top, int height)
        : image_(decoded.pixels), top_(top), storedHeight_(height),
          mirror_(decoded.orientation.testFlag(QImageIOHandler::TransformationMirror)),
          flip_(decoded.orientation.testFlag(QImageIOHandler::TransformationFlip)),
          quarterTurn_(decoded.orientation.testFlag(QImageIOHandler::TransformationRotate90))
    {
    }

    int width() const { return quarterTurn_ ? storedHeight_ : image_.width(); }
    int height() const { return quarterTurn_ ? image_.width() : storedHeight_; }

    QRgb pixel(int x, int y) const
    {
        // Undoes the quarter turn first, then the mirror and flip, which is the reverse of Qt's
        // order. With only a quarter turn on a region 10 rows high, upright (0, 0) reads stored
        // column 0, row 9.
        int storedX = quarterTurn_ ? y : x;
        int storedY = quarterTurn_ ? storedHeight_ - 1 - x : y;
        if (mirror_)
            storedX = image_.width() - 1 - storedX;
        if (flip_)
            storedY = storedHeight_ - 1 - storedY;
        return reinterpret_cast<const QRgb*>(image_.constScanLine(top_ + storedY))[storedX];
    }

private:
    const QImage& image_;
    int top_;
    int storedHeight_;
    bool mirror_;
    bool flip_;
    bool quarterTurn_;
};

// Nearest-neighbour sampling of `region` at `targetWidth` dots; the height keeps the proportions,
// truncated. `print(x, y, pixel)` receives every target dot with its source pixel.
template <typename PrintDot>
void resample(const UprightRegion& region, int targetWidth, int targetHeight, PrintDot printDot)
{
    const qint64 sourceWidth = region.width();
    const qint64 sourceHeight = region.height();
    for (int y = 0; y < targetHeight; ++y) {
        // The 64-bit operands keep y * sourceHeight from overflowing int before the division.
        const int sourceY = static_cast<int>(y * sourceHeight / targetHeight);
        for (int x = 0; x < targetWidth; ++x)
            printDot(x, y, region.pixel(static_cast<int>(x * sourceWidth / targetWidth), sourceY));
    }
}

// The resized height, refused when no raster command could hold it (a very tall, thin picture).
int resizedHeight(const UprightRegion& region, int targetWidth, int extraRows)
{
    // A 400x100 upright region at 300 dots gives 75 rows, never fewer than 1. extraRows counts the
    // margin rows the raster also needs.
    const qint64 height = std::max<qint64>(1, qint64(targetWidth) * region.height() / region.width());
    if (height + extraRows > EscPosRaster::kMaxRows)
        throw AppError(invalidImage());
    return static_cast<int>(height);
}

int checkedWidth(int targetWidth, int extraDots)
{
    // Eight dots make a byte, rounded up: 300 dots plus a 10-dot margin need 39 bytes a row.
    if (targetWidth < 1 || (targetWidth + extraDots + 7) / 8 > EscPosRaster::kMaxBytesPerRow)
        throw AppError(invalidImage());
    return targetWidth;
}

// Straight alpha over white, rounded.
int overWhite(int grey, int alpha) { return (grey * alpha + 255 * (255 - alpha) + 127) / 255; }

} // namespace

QByteArray generateLogoBytes(const QString& filePath, int targetWidth)
{
    const DecodedImage decoded = decode(readWholeFile(filePath));
    const QImage& image = decoded.pixels;

    // Trimming scans stored rows before the orientation is applied, so for a quarter-turned image
    // it trims what become upright columns.
    int top = 0;
    while (top < image.height() && !rowHasInk(image, top))
        ++top;
    int bottom = image.height() - 1;
    if (top == image.height())
        top = 0; // nothing inked anywhere: the whole picture is kept
    else
        while (bottom > top && !rowHasInk(image, bottom))
            --bottom;

    const UprightRegion region(decoded, top, bottom - top + 1);
    const int width = checkedWidth(targetWidth, 2 * kLogoMargin);
    const int height = resizedHeight(region, width, 2 * kLogoMargin);
    // Dots are drawn offset by kLogoMargin, which leaves the margin white before drawFrame.
    EscPosRaster raster(width + 2 * kLogoMargin, height + 2 * kLogoMargin);
    resample(region, width, height, [&raster](int x, int y, QRgb pixel) {
        // Blending over white comes first, so a fully transparent pixel gives 255 and stays white
        // whatever its stored colour.
        if (overWhite(luminance(pixel), qAlpha(pixel)) < kBlackBelow)
            raster.setBlack(x + kLogoMargin, y + kLogoMargin);
    });
    raster.drawFrame();
    return raster.takeCommand();
}

QByteArray generateReportLogoBytes(const QString& filePath, int targetWidth)
{
    // The file takes the in-memory path, with no trimming, margin or frame.
    return generateLogoBytesFromMemory(readWholeFile(filePath), targetWidth);
}

QByteArray generateLogoBytesFromMemory(const QByteArray& imageBytes, int targetWidth)
{
    const DecodedImage decoded = decode(imageBytes);
    const UprightRegion region(decoded, 0, decoded.pixels.height());
    const int width = checkedWidth(targetWidth, 0);
    const int height = resizedHeight(region, width, 0);
    EscPosRaster raster(width, height);
    resample(region, width, height, [&raster](int x, int y, QRgb pixel) {
        if (luminance(pixel) < kBlackBelow)
            raster.setBlack(x, y);
    });
    return raster.takeCommand();
}
