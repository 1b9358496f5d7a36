// Logo and QR rasters: the GS v 0 command, trimming, margin and frame, transparency, EXIF orientation,
// nearest-neighbour sampling, and what is not an image.

#include "platform/app_error.h"
#include "printing_samples.h"
#include "services/printer_utils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace printing_samples;

namespace {

// A decoded GS v 0 command.
struct Raster {
    int bytesPerRow = 0;
    int rows = 0;
    QByteArray bits;

    static Raster from(const QByteArray& command)
    {
        EXPECT_TRUE(command.startsWith(QByteArray::fromHex("1D763000")));
        Raster raster;
        raster.bytesPerRow = uchar(command[4]) + 256 * uchar(command[5]);
        raster.rows = uchar(command[6]) + 256 * uchar(command[7]);
        raster.bits = command.mid(8);
        EXPECT_EQ(raster.bits.size(), qsizetype(raster.bytesPerRow) * raster.rows);
        return raster;
    }
    bool black(int x, int y) const { return (uchar(bits[y * bytesPerRow + x / 8]) >> (7 - x % 8)) & 1; }
    int blackCount(int left, int top, int right, int bottom) const
    {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                count += black(x, y);
        return count;
    }
    // The row as text, '#' for black, for readable failures.
    QString row(int y, int width) const
    {
        QString text;
        for (int x = 0; x < width; ++x)
            text += black(x, y) ? u'#' : u'.';
        return text;
    }
};

class RasterTest : public ::testing::Test {
protected:
    QString save(const QImage& image, const QString& name, const char* format = "PNG")
    {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    QString saveBytes(const QByteArray& bytes, const QString& name)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir folder;
};

QString errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const AppError& error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

} // namespace

TEST_F(RasterTest, A600By200LogoBecomesAFramed310By110RasterOnNarrowPaper)
{
    const QByteArray command = generateLogoBytes(save(framedPicture(600, 200), "logo.png"), 300);
    EXPECT_EQ(command.left(8).toHex(' '), QByteArray("1d 76 30 00 27 00 6e 00"));
    EXPECT_EQ(command.size(), 8 + 4290);

    const Raster raster = Raster::from(command);
    // The frame on the canvas edge, then a white margin of 4 dots, then the picture's own border at 5.
    EXPECT_EQ(raster.row(0, 310), QString(310, u'#'));
    EXPECT_EQ(raster.row(109, 310), QString(310, u'#'));
    EXPECT_EQ(raster.row(3, 310), "#" + QString(308, u'.') + "#");
    EXPECT_EQ(raster.row(5, 310), "#...." + QString(300, u'#') + "....#");
    EXPECT_EQ(raster.blackCount(1, 1, 309, 5), 0);
    EXPECT_EQ(raster.blackCount(1, 105, 309, 109), 0);
    // Dots past the 310th in the last byte of each row stay white.
    EXPECT_EQ(raster.blackCount(310, 0, 312, 110), 0);
}

TEST_F(RasterTest, BlankRowsAboveAndBelowAreTrimmedButAFaintLastRowIsKept)
{
    const QImage drawing = framedPicture(100, 20);
    QImage padded(100, 50, QImage::Format_RGB32);
    padded.fill(Qt::white);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            padded.setPixel(x, 10 + y, drawing.pixel(x, y));
    EXPECT_EQ(generateLogoBytes(save(padded, "padded.png"), 100), generateLogoBytes(save(drawing, "drawing.png"), 100));

    // A single light-grey dot (luminance 240) on the last inked row counts as ink: the rows up to it stay,
    // although it prints white.
    padded.setPixel(50, 39, qRgb(240, 240, 240));
    const Raster raster = Raster::from(generateLogoBytes(save(padded, "faint.png"), 100));
    EXPECT_EQ(raster.rows, 30 + 10);
    EXPECT_EQ(raster.blackCount(1, 25, 109, 39), 0);
}

TEST_F(RasterTest, AnAllWhiteLogoIsKeptWholeAsAWhiteBlockInTheFrame)
{
    QImage white(40, 30, QImage::Format_RGB32);
    white.fill(qRgb(255, 255, 255));
    const Raster raster = Raster::from(generateLogoBytes(save(white, "white.png"), 40));
    EXPECT_EQ(raster.bytesPerRow, 7);
    EXPECT_EQ(raster.rows, 40);
    EXPECT_EQ(raster.blackCount(0, 0, 50, 40), 2 * 50 + 2 * 38);
}

TEST_F(RasterTest, TransparencyIsWhiteOnReceiptsAndTheStoredColourOnReports)
{
    // A transparent background stored as black, with an opaque black square in the middle, and a
    // half-transparent black stripe (blended on white it gives 128: white).
    QImage logo(40, 40, QImage::Format_ARGB32);
    logo.fill(qRgba(0, 0, 0, 0));
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            logo.setPixel(x, y, qRgba(0, 0, 0, 255));
    for (int x = 0; x < 40; ++x)
        logo.setPixel(x, 35, qRgba(0, 0, 0, 127));
    const QString path = save(logo, "transparent.png");

    const Raster receipt = Raster::from(generateLogoBytes(path, 40));
    ASSERT_EQ(receipt.rows, 50); // nothing trimmed: the stored colour is dark everywhere
    EXPECT_EQ(receipt.blackCount(5, 5, 45, 45), 20 * 20);
    EXPECT_EQ(receipt.blackCount(15, 15, 35, 35), 20 * 20);

    const Raster report = Raster::from(generateReportLogoBytes(path, 40));
    EXPECT_EQ(report.rows, 40);
    EXPECT_EQ(report.blackCount(0, 0, 40, 40), 40 * 40);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(generateLogoBytesFromMemory(file.readAll(), 40), generateReportLogoBytes(path, 40));
}

TEST_F(RasterTest, ResizingSamplesTheNearestPixelAndTruncatesTheHeight)
{
    QImage stripes(3, 1, QImage::Format_RGB32);
    stripes.setPixel(0, 0, qRgb(0, 0, 0));
    stripes.setPixel(1, 0, qRgb(255, 255, 255));
    stripes.setPixel(2, 0, qRgb(100, 100, 100)); // luminance 100: black
    const QString path = save(stripes, "stripes.png");
    EXPECT_EQ(Raster::from(generateReportLogoBytes(path, 6)).row(0, 6), "##..##");
    EXPECT_EQ(Raster::from(generateReportLogoBytes(path, 2)).row(0, 2), "#.");
    EXPECT_EQ(Raster::from(generateReportLogoBytes(path, 7)).row(0, 7), "###..##");

    // 7 × 3 at 5 dots: 5 × 3 ÷ 7 = 2 rows. A picture flatter than a dot still gives one row.
    EXPECT_EQ(Raster::from(generateReportLogoBytes(save(framedPicture(7, 3), "small.png"), 5)).rows, 2);
    EXPECT_EQ(Raster::from(generateReportLogoBytes(save(framedPicture(1000, 2), "flat.png"), 300)).rows, 1);
}

TEST_F(RasterTest, LuminanceDecidesBlackBelow128)
{
    const struct {
        QRgb colour;
        bool black;
    } cases[] = {
        {qRgb(127, 127, 127), true},
        {qRgb(128, 128, 128), false},
        {qRgb(255, 0, 0), true},     // 76.2
        {qRgb(0, 255, 0), false},    // 149.7
        {qRgb(0, 0, 255), true},     // 29.1
        {qRgb(200, 100, 60), true},  // 125.3
        {qRgb(255, 255, 0), false},  // 225.9
        {qRgb(0, 204, 68), false},   // exactly 127.5, which rounds to 128
    };
    for (const auto& c : cases) {
        QImage pixel(1, 1, QImage::Format_RGB32);
        pixel.setPixel(0, 0, c.colour);
        const Raster raster = Raster::from(generateReportLogoBytes(save(pixel, "pixel.png"), 1));
        EXPECT_EQ(raster.black(0, 0), c.black) << std::hex << c.colour;
    }
}

TEST_F(RasterTest, ExifOrientationTurnsThePictureUprightBeforeResizing)
{
    // An asymmetric picture: a black block in the top-left corner and a bar along the bottom.
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            if ((x < 16 && y < 16) || y >= 24)
                picture.setPixel(x, y, qRgb(0, 0, 0));

    using T = QImageIOHandler::Transformation;
    for (const T turn : {T::TransformationNone, T::TransformationMirror, T::TransformationFlip, T::TransformationRotate180,
                         T::TransformationRotate90, T::TransformationMirrorAndRotate90,
                         T::TransformationFlipAndRotate90, T::TransformationRotate270}) {
        SCOPED_TRACE(int(turn));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(100);
        writer.setTransformation(turn);
        ASSERT_TRUE(writer.write(picture));

        // What Qt shows upright, stored losslessly: the reference.
        QBuffer reading(&jpeg);
        reading.open(QIODevice::ReadOnly);
        QImageReader reader(&reading);
        reader.setAutoTransform(true);
        const QImage upright = reader.read();
        ASSERT_EQ(upright.width(), (int(turn) & T::TransformationRotate90) ? 32 : 64);

        QByteArray png;
        QBuffer pngBuffer(&png);
        pngBuffer.open(QIODevice::WriteOnly);
        upright.save(&pngBuffer, "PNG");

        EXPECT_EQ(generateLogoBytesFromMemory(jpeg, 48), generateLogoBytesFromMemory(png, 48));
    }
}

TEST_F(RasterTest, ContentDecidesTheFormatAndAnythingElseIsInvalid)
{
    // A JPEG named .png and a PNG named .jpg are read for what they are.
    const QImage picture = framedPicture(30, 20);
    const QString jpegNamedPng = save(picture, "photo.png", "JPEG");
    const QString pngNamedJpg = save(picture, "logo.jpg", "PNG");
    EXPECT_EQ(Raster::from(generateReportLogoBytes(jpegNamedPng, 30)).rows, 20);
    EXPECT_EQ(Raster::from(generateLogoBytes(pngNamedJpg, 30)).rows, 30);

    for (const QByteArray& content : {QByteArray("ceci n'est pas une image\n"), QByteArray(),
                                      QByteArray::fromHex("89504E470D0A1A0A0000")}) {
        const QString path = saveBytes(content, "faux.png");
        EXPECT_EQ(errorOf([&] { generateLogoBytes(path, 300); }), "Image invalide");
        EXPECT_EQ(errorOf([&] { generateReportLogoBytes(path, 300); }), "Image invalide");
        EXPECT_EQ(errorOf([&] { generateLogoBytesFromMemory(content, 300); }), "Image invalide");
    }

    const QString missing = folder.filePath("absent.png");
    const QString error = errorOf([&] { generateLogoBytes(missing, 300); });
    EXPECT_NE(error, "Image invalide");
    EXPECT_NE(error, "(no error)");
}

TEST_F(RasterTest, ATallThinPictureThatNoRasterCanHoldIsRefused)
{
    QImage needle(1, 300, QImage::Format_RGB32);
    needle.fill(Qt::black);
    // 450 × 300 = 135,000 rows: more than a raster command holds.
    EXPECT_EQ(errorOf([&] { generateLogoBytes(save(needle, "needle.png"), 450); }), "Image invalide");
    EXPECT_EQ(Raster::from(generateLogoBytes(save(needle, "needle.png"), 200)).rows, 60010);
}

TEST(QrRasterTest, WhatsAppLinkCarriesThePhoneDigitsAndTheEncodedGreeting)
{
    EXPECT_EQ(generateWhatsAppLink("+243 81 234-5678"),
              "https://wa.me/243812345678?text=Bonjour%2C%20merci%20pour%20votre%20service");
    EXPECT_EQ(generateWhatsAppLink(""), "https://wa.me/?text=Bonjour%2C%20merci%20pour%20votre%20service");
}

TEST(QrRasterTest, TheSymbolIsSquareAtTheQrWidthWithAWhiteQuietZone)
{
    const QString link = generateWhatsAppLink("+243812345678");
    for (const int width : {220, 320}) {
        const Raster raster = Raster::from(generateQrCodeBytes(link, width));
        EXPECT_EQ(raster.bytesPerRow, (width + 7) / 8);
        EXPECT_EQ(raster.rows, width);
        // 24 of 246 canvas dots are quiet zone on every side.
        const int quiet = 24 * width / 246;
        EXPECT_EQ(raster.blackCount(0, 0, width, quiet), 0);
        EXPECT_EQ(raster.blackCount(0, width - quiet, width, width), 0);
        EXPECT_EQ(raster.blackCount(0, 0, quiet, width), 0);
        EXPECT_EQ(raster.blackCount(width - quiet, 0, width, width), 0);
        // The finder pattern's outer ring starts right after the quiet zone in the top-left corner.
        EXPECT_TRUE(raster.black(quiet + 2, quiet + 2));
    }
}
