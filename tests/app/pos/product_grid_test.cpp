// The till's product grid: the model over the shared catalogue, the tiles' layout and pictures, the
// tap on a tile and the empty state.

#include "pos/catalogue/product_grid.h"
#include "pos/catalogue/product_grid_model.h"
#include "pos/catalogue/product_grid_view.h"
#include "pos/catalogue/product_tile_delegate.h"
#include "pos/catalogue/tile_pictures.h"
#include "support/colour_match.h"
#include "support/qt_printers.h"
#include "support/screenshot.h"
#include "support/paint_recorder.h"
#include "support/test_platform.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Builds a product with only the id, name and category varying; price and initial stock are the
// same for every test product, so the tests that use it rely only on id and name.
ProductModel product(qint64 id, const QString& name, std::optional<QString> category = {})
{
    ProductModel p;
    p.id = id;
    p.nom = name;
    p.categorie = std::move(category);
    p.prixVente = 1500;
    p.stockInitial = 4;
    return p;
}

// Product at catalogue index i has id i + 1 and name "Produit i+1"; the tests turn rows back into
// ids with this shift (index 4 is id 5).
ProductGridModel::Catalogue catalogueOf(int count)
{
    auto products = std::make_shared<std::vector<ProductModel>>();
    for (int i = 0; i < count; ++i)
        products->push_back(product(i + 1, QStringLiteral("Produit %1").arg(i + 1)));
    return products;
}

// A one-page HTTP server on 127.0.0.1 that answers every GET of `path` with `body`, anything under
// "uploads/silent" never, anything else 404.
class PictureServer {
public:
    // Listens on a port the system picks, so root() must be read after construction. Each socket
    // answers on every readyRead and is deleted once it disconnects.
    PictureServer(QString path, QByteArray body) : path_(std::move(path)), body_(std::move(body))
    {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            // One newConnection signal can stand for several waiting clients, so the loop drains
            // them all.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                // The socket is the connection's context, so the handler goes away with the
                // socket.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString root() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    // Counts only answered requests (200 or 404); silent paths never add to it.
    int requests = 0;

private:
    // A path under "uploads/silent" gets no reply at all, so the client is left to give up by its
    // own time limit.
    void answer(QTcpSocket* socket)
    {
        const QByteArray request = socket->readAll();
        if (!request.contains("\r\n\r\n") || request.startsWith("GET /uploads/silent"))
            return;
        ++requests;
        // The path must be followed by a space, so "GET /uploads/cola.png HTTP/1.1" matches while
        // "GET /uploads/cola.png2 ..." falls to the 404.
        const bool found = request.startsWith("GET /" + path_.toUtf8() + " ");
        const QByteArray body = found ? body_ : QByteArray("introuvable");
        // Content-Length and "Connection: close" tell the client where the body ends, and the
        // socket is then closed after the write.
        socket->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") + QByteArray("Content-Length: ")
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QString path_;
    QByteArray body_;
    QTcpServer server_;
};

// Encodes a solid-colour image as PNG bytes in memory through a QBuffer, for the server to send as
// a real picture.
QByteArray pngOf(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// The filter {5, 1, 3} gives rows in that order: row 0 is index 5 ("Produit 6"), row 1 is id 2 (3
// in the cart), row 2 is id 4 (none yet).
TEST(ProductGridModelTest, FilterSharesTheCatalogueAndCartChangesTouchOnlyTheirTiles)
{
    const ProductGridModel::Catalogue catalogue = catalogueOf(6);
    ProductGridModel model;
    std::map<qint64, int> cart{{2, 3}};
    // The lookup reads `cart` by reference each time the model asks, so the later change to
    // cart[4] is seen once the model is told through quantitiesChanged().
    model.setQuantityLookup([&cart](qint64 id) { return cart.contains(id) ? cart[id] : 0; });
    model.setCatalogue(catalogue, {5, 1, 3});

    EXPECT_EQ(model.rowCount(), 3);
    // The two addresses are compared, not the values.
    EXPECT_EQ(&model.productAt(1), &(*catalogue)[1]) << "a tile reads the till's own product, not a copy";
    EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole), "Produit 6");
    EXPECT_EQ(model.data(model.index(1), ProductGridModel::QuantityRole), 3);
    EXPECT_EQ(model.data(model.index(2), ProductGridModel::QuantityRole), 0);

    QSignalSpy changed(&model, &ProductGridModel::dataChanged);
    cart[4] = 1;
    model.quantitiesChanged({4, 99});
    ASSERT_EQ(changed.size(), 1) << "product 99 has no tile, product 4 one";
    // Id 4 sits on row 2, so both ends of the changed range are row 2; id 99 is in no row and adds
    // no signal.
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 2);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 2);

    // With six products, 17 and -1 are outside the catalogue and dropped, leaving rows for indices
    // 0 and 2.
    model.setVisibleRows({0, 17, -1, 2});
    EXPECT_EQ(model.rowCount(), 2) << "indices outside the catalogue are dropped";
    model.setCatalogue(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}

// A local copy wins only when its path is non-empty and the existence check says true. Otherwise
// the server path is used, and with neither the tile has no picture.
TEST(ProductGridModelTest, TilePictureComesFromTheLocalCopyTheServerOrNowhere)
{
    struct Case {
        const char* name;
        std::optional<QString> local;
        std::optional<QString> image;
        bool localExists;
        TilePictureSource::Kind kind;
        QString path;
    };
    const std::vector<Case> cases = {
        {"local copy present", "/docs/12.jpg", "uploads/12.jpg", true, TilePictureSource::Kind::LocalFile, "/docs/12.jpg"},
        {"local copy missing", "/docs/12.jpg", "uploads/12.jpg", false, TilePictureSource::Kind::Network, "uploads/12.jpg"},
        {"empty local path", "", "uploads/12.jpg", true, TilePictureSource::Kind::Network, "uploads/12.jpg"},
        {"no picture at all", std::nullopt, "", true, TilePictureSource::Kind::None, ""},
    };
    // In "empty local path" the check would answer true, yet the result is Network: an empty path
    // is not taken as a file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProductModel p = product(1, "Fanta");
        p.localImage = c.local;
        p.image = c.image;
        int asked = 0;
        const TilePictureSource source = TilePictureSource::of(p, [&](const QString&) {
            ++asked;
            return c.localExists;
        });
        EXPECT_EQ(source.kind, c.kind);
        EXPECT_EQ(source.path, c.path);
        // The existence check runs at most once per product.
        EXPECT_LE(asked, 1);
    }
    // 1234567.6 rounds to 1234568, is grouped by thousands with spaces and ends in "FC".
    EXPECT_EQ(ProductGridModel::defaultPriceText(1234567.6), "1 234 568 FC");
}

// Window width sets the column count (480 → 2, 768 → 4, 1280 → 7), while the tiles keep a
// width/height of 0.7, an 11-pixel gap, and margins of 14 at the left and 2 at the top.
TEST(ProductGridViewTest, TilesKeepTheirRatioGapsAndMarginsOnNarrowAndWideWindows)
{
    struct Case {
        int width;
        int columns;
    };
    for (const Case c : {Case{480, 2}, Case{768, 4}, Case{1280, 7}}) {
        SCOPED_TRACE(c.width);
        ProductGrid grid;
        grid.model()->setCatalogue(catalogueOf(30));
        grid.resize(c.width, 800);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        ProductGridView* view = grid.view();
        EXPECT_EQ(view->columnCount(), c.columns);
        const QRect first = view->visualRect(grid.model()->index(0));
        const QRect second = view->visualRect(grid.model()->index(1));
        const QRect below = view->visualRect(grid.model()->index(c.columns));
        const QSize tile = view->tileDelegate()->tileSize();
        EXPECT_NEAR(double(tile.width()) / tile.height(), 0.7, 0.01);
        EXPECT_EQ(second.left() - first.left(), tile.width() + 11);
        EXPECT_EQ(below.top() - first.top(), tile.height() + 11);
        // Adding the viewport's offset turns the tile's viewport position into a position from the
        // view's edge, where the margin is measured.
        EXPECT_EQ(view->viewport()->geometry().left() + first.left(), 14);
        EXPECT_EQ(view->viewport()->geometry().top() + first.top(), 2);
        // The cells (tile and gap) fill the row: the last tile ends 14 before the edge, give or take rounding.
        const int cellsEnd = view->viewport()->geometry().left() + first.left() + c.columns * (tile.width() + 11);
        // QRect::right() is inclusive, hence the +1 to get the first pixel past the row.
        const int rowEnd = view->viewport()->geometry().right() + 1;
        EXPECT_LE(cellsEnd, rowEnd);
        // A leftover below the column count means rounding tile widths lost under one pixel per
        // column.
        EXPECT_LT(rowEnd - cellsEnd, c.columns);
    }
}

// Visible rows {3, 4} put catalogue index 4 (id 5) on row 1; the tap signal carries the row, which
// productAt() turns back into the product.
TEST(ProductGridViewTest, TapOnATileGivesItsProductAndNoProductShowsTheEmptyState)
{
    ProductGrid grid;
    grid.resize(480, 800);
    grid.model()->setCatalogue(catalogueOf(5), {3, 4});
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    EXPECT_FALSE(grid.showsEmptyState());
    QSignalSpy tapped(&grid, &ProductGrid::productActivated);
    const QRect second = grid.view()->visualRect(grid.model()->index(1));
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_EQ(tapped.size(), 1);
    EXPECT_EQ(grid.model()->productAt(tapped[0][0].toInt()).id, 5);

    // An empty row list shows the empty-state widget named "productGridEmpty".
    grid.model()->setVisibleRows({});
    EXPECT_TRUE(grid.showsEmptyState());
    EXPECT_TRUE(grid.findChild<QWidget*>("productGridEmpty")->isVisible());
}

// Every third product (ids 1, 4, 7, …) shows the cola picture, so one arriving picture concerns
// several tiles in sight and some out of sight.
TEST(ProductGridViewTest, ArrivingPictureRepaintsOnlyTheTilesShowingIt)
{
    auto products = std::make_shared<std::vector<ProductModel>>();
    for (int i = 0; i < 40; ++i) {
        ProductModel p = product(i + 1, QStringLiteral("Produit %1").arg(i + 1));
        // Row index equals catalogue index here (no filter), so row % 3 == 0 marks the cola tiles
        // below.
        p.image = QStringLiteral("uploads/%1.png").arg(i % 3 == 0 ? "cola" : "fanta");
        products->push_back(p);
    }
    ProductGrid grid;
    grid.resize(480, 800);
    grid.model()->setCatalogue(products);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Lets the first paints finish before the recorder is installed, so it records only what the
    // arriving picture causes.
    QTest::qWait(20);
    ProductGridView* view = grid.view();
    const auto [first, last] = view->visibleRows();
    ASSERT_EQ(first, 0);
    ASSERT_LT(last, 12) << "the test needs tiles out of sight";

    PaintRecorder recorder;
    view->viewport()->installEventFilter(&recorder);
    // The key is built from the same source, picture size and device pixel ratio the delegate
    // uses, so it matches what the visible cola tiles wait for.
    const QString colaKey = TilePictures::keyOf({TilePictureSource::Kind::Network, "uploads/cola.png"},
                                                view->tileDelegate()->pictureRect().size(),
                                                view->viewport()->devicePixelRatioF());
    emit grid.pictures()->pictureReady(colaKey);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.painted.isEmpty(); }, 1000));
    QRegion expected;
    for (int row = first; row <= last; ++row) {
        if (row % 3 == 0)
            expected += view->visualRect(grid.model()->index(row));
    }
    // Only the visible cola tiles are repainted: neither the other tiles nor the off-screen cola
    // ones are.
    EXPECT_EQ(recorder.painted, expected);

    recorder.painted = {};
    // A key no product uses.
    emit grid.pictures()->pictureReady(QStringLiteral("n|1x1@1|uploads/ailleurs.png"));
    QTest::qWait(20);
    EXPECT_TRUE(recorder.painted.isEmpty()) << "a picture no tile in sight shows repaints nothing";
}

// A 100-pixel scroll must move the drawn content and repaint only the 100-pixel strip that enters
// at the bottom.
TEST(ProductGridViewTest, ScrollingMovesWhatIsDrawnAndPaintsOnlyTheStripThatComesIn)
{
    ProductGrid grid;
    grid.resize(480, 800);
    grid.model()->setCatalogue(catalogueOf(200));
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QWidget* viewport = grid.view()->viewport();
    PaintRecorder recorder;
    viewport->installEventFilter(&recorder);

    grid.view()->verticalScrollBar()->setValue(100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.painted.isEmpty(); }, 1000));
    // Waits a little after the first paint so that any later extra paint would still enlarge the
    // recorded region.
    QTest::qWait(20);
    EXPECT_EQ(recorder.painted, QRegion(0, viewport->height() - 100, viewport->width(), 100))
        << "the rest of the viewport is moved, not painted again";
}

namespace {

// A picture of one colour saved as a PNG in `folder`, for products to show.
QString savedPhoto(const QTemporaryDir& folder, const QColor& colour)
{
    // An empty string means the save failed; callers assert on it.
    const QString path = folder.filePath("photo.png");
    QImage photo(400, 400, QImage::Format_RGB32);
    photo.fill(colour);
    return photo.save(path) ? path : QString();
}

// `count` products of one category, every `pictureEvery`-th one (the first included) showing `photo`.
std::shared_ptr<std::vector<ProductModel>> productsWithPictures(int count, int pictureEvery, const QString& photo)
{
    auto products = std::make_shared<std::vector<ProductModel>>();
    for (int i = 0; i < count; ++i) {
        // With (6, 6) only product 1 gets the photo; with (12, 3) products 1, 4, 7 and 10 do.
        ProductModel p = product(i + 1, QStringLiteral("Produit %1").arg(i + 1), QStringLiteral("Bières"));
        if (i % pictureEvery == 0)
            p.localImage = photo;
        products->push_back(p);
    }
    return products;
}

// Whether the area shows a pixel of `colour` (give or take a little).
bool shows(const QImage& image, const QRect& area, const QColor& colour)
{
    // Stops at the first pixel close enough to the colour; an empty area gives false.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (nearColour(image.pixelColor(x, y), colour))
                return true;
        }
    return false;
}

} // namespace

// The picture area sits inset inside the tile, while the badge corner spans the top-right of the
// tile from the picture's centre across, one third of the picture's height tall.
TEST(ProductGridViewTest, ADrawnTileShowsItsPictureWhenItArrivesAndTheCartQuantityAsItChanges)
{
    // The till's theme (its scroll bar's width sets the tiles' size), as in the till and the screenshot.
    theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QTemporaryDir folder;
    const QColor red(200, 30, 40);
    const QString photo = savedPhoto(folder, red);
    ASSERT_FALSE(photo.isEmpty());
    // Only product 1 has the photo, and the quantity lookup gives a quantity only for id 1.
    const auto products = productsWithPictures(6, 6, photo);
    ProductGrid grid;
    grid.resize(480, 800);
    int quantity = 0;
    grid.model()->setQuantityLookup([&quantity](qint64 id) { return id == 1 ? quantity : 0; });
    // The spy is made before the catalogue is set, so it also catches a picture decoded before the
    // window shows.
    QSignalSpy arrived(grid.pictures(), &TilePictures::pictureReady);
    grid.model()->setCatalogue(products);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    ProductGridView* view = grid.view();
    const QRect tile = view->visualRect(grid.model()->index(0));
    const QRect picture = view->tileDelegate()->pictureRect().translated(tile.topLeft()).adjusted(20, 40, -20, -10);
    const QRect badgeCorner(picture.center().x(), tile.top(), tile.right() - picture.center().x(), picture.height() / 3);
    const QColor orange = theme::orange;
    // Events are processed first, so pending repaints land before the viewport is grabbed.
    const auto drawn = [&] {
        QApplication::processEvents();
        return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };

    // The decoding may be over before the window is shown: wait only when it is not.
    ASSERT_TRUE(!arrived.isEmpty() || arrived.wait(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(drawn(), picture, red); }, 1000))
        << "the tile drawn while its picture loaded is drawn again with the picture";
    EXPECT_FALSE(shows(drawn(), badgeCorner, orange));

    // Quantity 2 must bring the orange badge and 0 remove it; either way the picture stays drawn,
    // so a badge repaint does not lose the picture.
    for (const int inCart : {2, 0}) {
        SCOPED_TRACE(inCart);
        quantity = inCart;
        grid.model()->quantitiesChanged({1});
        EXPECT_EQ(shows(drawn(), badgeCorner, orange), inCart > 0);
        EXPECT_TRUE(shows(drawn(), picture, red));
    }
    // Leaves a quantity in the cart for the screenshot, so the badge appears in it.
    quantity = 3;
    grid.model()->quantitiesChanged({1});
    screenshots::save(grid, "product-grid-picture-badge");
}

// Products 1, 4, 7 and 10 carry the green photo, so both kinds of tile are compared with and
// without a picture.
TEST(ProductGridViewTest, ATileDrawnWholeOnTheViewAndOneKeptAndCopiedLookTheSame)
{
    // A tile the paint redraws whole for the first time is drawn straight on the view and not kept;
    // one drawn a strip at a time (as a scroll brings it in) is kept and copied. Both must show the
    // same pixels.
    theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QTemporaryDir folder;
    const QString photo = savedPhoto(folder, QColor(30, 160, 90));
    ASSERT_FALSE(photo.isEmpty());
    const auto products = productsWithPictures(12, 3, photo);
    ProductGrid grid;
    grid.resize(480, 800);
    QSignalSpy arrived(grid.pictures(), &TilePictures::pictureReady);
    grid.model()->setCatalogue(products);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Waits for at least one decoded picture, then briefly for its repaint.
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.size() >= 1; }, 5000));
    QTest::qWait(50);
    ProductGridView* view = grid.view();
    QWidget* viewport = view->viewport();
    ProductTileDelegate* delegate = view->tileDelegate();

    // Tiles cut by the viewport's edge are only partly painted even in a whole grab, so they may
    // be kept; that count bounds the growth of the kept tiles.
    int cutByTheEdge = 0;
    for (int row = 0; row < grid.model()->rowCount(); ++row) {
        const QRect tile = view->visualRect(grid.model()->index(row));
        if (tile.intersects(viewport->rect()) && !viewport->rect().contains(tile))
            ++cutByTheEdge;
    }
    const int keptBefore = delegate->cachedTileCount();
    const QImage whole = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_LE(delegate->cachedTileCount() - keptBefore, cutByTheEdge) << "tiles drawn whole are not kept";

    QImage inStrips(whole.size(), QImage::Format_RGB32);
    inStrips.fill(Qt::black);
    // Strips 37 pixels high cut across tiles, so each tile is painted a strip at a time as in a
    // scroll.
    for (int y = 0; y < viewport->height(); y += 37)
        viewport->render(&inStrips, QPoint(0, y), QRegion(0, y, viewport->width(), 37));
    EXPECT_GT(delegate->cachedTileCount(), keptBefore) << "tiles drawn in strips are kept";
    EXPECT_EQ(inStrips, whole);
}

// The platform's site root points at the local server, so server paths resolve there.
TEST(TilePicturesTest, PicturesAreDecodedAtTileSizeOffTheEventLoopAndFailuresAreRemembered)
{
    TestPlatform platform;
    QTemporaryDir folder;
    const QString photo = folder.filePath("photo.png");
    QImage large(2000, 1000, QImage::Format_RGB32);
    large.fill(Qt::red);
    ASSERT_TRUE(large.save(photo));
    const QString broken = folder.filePath("broken.jpg");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("pas une image");
    file.close();
    PictureServer server("uploads/cola.png", pngOf(QSize(300, 300), Qt::blue));
    platform.setSiteRoot(server.root());

    struct Case {
        const char* name;
        TilePictureSource source;
        TilePictures::State state;
        QColor colour;
    };
    const std::vector<Case> cases = {
        {"local file", {TilePictureSource::Kind::LocalFile, photo}, TilePictures::State::Ready, Qt::red},
        {"server picture", {TilePictureSource::Kind::Network, "uploads/cola.png"}, TilePictures::State::Ready, Qt::blue},
        {"undecodable file", {TilePictureSource::Kind::LocalFile, broken}, TilePictures::State::Failed, {}},
        {"missing on the server", {TilePictureSource::Kind::Network, "uploads/absent.png"}, TilePictures::State::Failed, {}},
        {"server that never answers", {TilePictureSource::Kind::Network, "uploads/silent.png"}, TilePictures::State::Failed, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh cache per case, so no case profits from an earlier one.
        TilePictures pictures;
        // A 300 ms fetch limit makes the silent server fail quickly instead of holding the test.
        pictures.setFetchLimit(std::chrono::milliseconds(300));
        QSignalSpy ready(&pictures, &TilePictures::pictureReady);
        // At device pixel ratio 1.5 the area 160×137 is 240×205.5 device pixels, which the decoder
        // makes 240×206.
        const QSize area(160, 137);
        // Two lookups before any load both answer Loading and emit nothing synchronously; the load
        // starts once.
        EXPECT_EQ(pictures.lookup(c.source, area, 1.5).state, TilePictures::State::Loading);
        EXPECT_EQ(pictures.lookup(c.source, area, 1.5).state, TilePictures::State::Loading);
        EXPECT_TRUE(ready.isEmpty()) << "nothing arrives inside lookup(), which the grid calls while it paints";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ready.isEmpty(); }, 5000));
        EXPECT_EQ(ready.size(), 1) << "asked twice, loaded once";
        EXPECT_EQ(ready[0][0].toString(), TilePictures::keyOf(c.source, area, 1.5));
        const TilePictures::Lookup found = pictures.lookup(c.source, area, 1.5);
        EXPECT_EQ(found.state, c.state);
        if (c.state == TilePictures::State::Ready) {
            // The image carries ratio 1.5, so it paints at 160×137 logical pixels.
            EXPECT_EQ(found.image.size(), QSize(240, 206)) << "decoded at the area's size in device pixels";
            EXPECT_DOUBLE_EQ(found.image.devicePixelRatio(), 1.5);
            // Pixel (120, 100) lies well inside the 240×206 picture.
            EXPECT_EQ(found.image.pixelColor(120, 100), c.colour);
        }
    }
    // Only the cola and absent requests were answered, each once despite three lookups; the silent
    // path is never counted and local files never touch the server.
    EXPECT_EQ(server.requests, 2);
}

// A list that begins with the rows already shown extends the model without a reset, so the scroll
// position and the top tile stay.
TEST(ProductGridViewTest, TheWholeCatalogueArrivingUnderItsFirstRowsKeepsWhatTheCashierSees)
{
    // The till shows the first rows of a large catalogue at once and the whole of it a moment later:
    // a cashier already scrolling must not be sent back to the top.
    ProductGrid grid;
    grid.resize(480, 800);
    const ProductGridModel::Catalogue whole = catalogueOf(1000);
    // The first 200 products are copied into a vector of their own, not a view of the whole
    // catalogue.
    const auto first = std::make_shared<const std::vector<ProductModel>>(whole->begin(), whole->begin() + 200);
    grid.model()->setCatalogue(first);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QScrollBar* scroll = grid.view()->verticalScrollBar();
    scroll->setValue(1500);
    QApplication::processEvents();
    // The row under a point near the viewport's top-left; above 0 proves the grid really scrolled.
    const int top = grid.view()->indexAt(QPoint(20, 20)).row();
    ASSERT_GT(top, 0);
    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);

    std::vector<int> all(1000);
    std::iota(all.begin(), all.end(), 0);
    // The indices 0..999 begin with the 200 rows shown, so the model appends the other 800.
    grid.model()->extendCatalogue(whole, all);
    QApplication::processEvents();
    EXPECT_EQ(grid.model()->rowCount(), 1000);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(scroll->value(), 1500);
    EXPECT_EQ(grid.view()->indexAt(QPoint(20, 20)).row(), top);

    // A list that does not begin with what is shown is a new list, shown from its top.
    std::vector<int> reversed(all.rbegin(), all.rend());
    // The reversed list starts with index 999 (id 1000), not with what is shown, so the model
    // resets and row 0 becomes id 1000.
    grid.model()->extendCatalogue(whole, reversed);
    QApplication::processEvents();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(grid.model()->productAt(0).id, 1000);
}
