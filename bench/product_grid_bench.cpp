// The till's product grid alone with 100,000 products: the model reset after a filter and the layout
// that follows, the layout again after a resize, and 100 scroll steps each repainted at once, first
// with placeholders only, then with pictures being decoded on the thread pool while the grid scrolls
// (each step also delivers the pictures that arrived; the longest step is reported as max_frame_ms).

#include "pos/catalogue/product_grid.h"
#include "pos/catalogue/product_grid_model.h"
#include "pos/catalogue/product_grid_view.h"
#include "pos/catalogue/tile_pictures.h"
#include "platform/platform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <numeric>

namespace {

constexpr int kProducts = 100'000;
constexpr int kPictureFiles = 300;
constexpr int kScrollSteps = 100;
constexpr int kStepPixels = 120;

QTemporaryDir& pictureFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// Photos as merchants take them: 800 × 800 JPEG, each a little different.
const QStringList& pictureFiles()
{
    static const QStringList files = [] {
        QStringList paths;
        for (int i = 0; i < kPictureFiles; ++i) {
            QImage photo(800, 800, QImage::Format_RGB32);
            photo.fill(QColor::fromHsv((i * 37) % 360, 160, 220));
            QPainter painter(&photo);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(QColor::fromHsv((i * 71) % 360, 200, 120));
            painter.drawEllipse(QPointF(400, 400), 150 + i % 200, 250);
            painter.end();
            const QString path = pictureFolder().filePath(QStringLiteral("p%1.jpg").arg(i));
            photo.save(path, "JPG", 85);
            paths.append(path);
        }
        return paths;
    }();
    return files;
}

ProductGridModel::Catalogue catalogue(bool withPictures)
{
    auto products = std::make_shared<std::vector<ProductModel>>();
    products->reserve(kProducts);
    const QStringList categories = {"Bières", "Sucrés", "Grillades", "Eaux", "Vins", "Snacks"};
    for (int i = 0; i < kProducts; ++i) {
        ProductModel p;
        p.id = i + 1;
        p.nom = QStringLiteral("Produit numéro %1 du catalogue").arg(i + 1);
        p.categorie = categories[i % categories.size()];
        p.prixVente = 500 + (i % 97) * 250;
        p.stockInitial = i % 13 - 2;
        if (withPictures)
            p.localImage = pictureFiles()[i % kPictureFiles];
        products->push_back(std::move(p));
    }
    return products;
}

std::vector<int> everyRow()
{
    std::vector<int> rows(kProducts);
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

std::vector<int> everyOtherRow()
{
    std::vector<int> rows;
    for (int i = 0; i < kProducts; i += 2)
        rows.push_back(i);
    return rows;
}

std::unique_ptr<ProductGrid> shownGrid(bool withPictures, int width = 768, int height = 660)
{
    auto grid = std::make_unique<ProductGrid>();
    grid->model()->setLocalImageExists([](const QString&) { return true; });
    grid->model()->setCatalogue(catalogue(withPictures));
    grid->resize(width, height);
    grid->show();
    QApplication::processEvents();
    grid->view()->doItemsLayout();
    return grid;
}

void modelResetAfterFilter(benchmark::State& state)
{
    auto grid = shownGrid(false);
    const std::vector<int> all = everyRow();
    const std::vector<int> half = everyOtherRow();
    bool narrow = false;
    for (auto _ : state) {
        grid->model()->setVisibleRows(narrow ? half : all);
        grid->view()->doItemsLayout();
        narrow = !narrow;
    }
    state.counters["rows"] = kProducts;
}
BENCHMARK(modelResetAfterFilter)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void relayoutOnResize(benchmark::State& state)
{
    auto grid = shownGrid(false);
    bool wide = false;
    for (auto _ : state) {
        grid->resize(wide ? 768 : 1100, 660);
        wide = !wide;
    }
    state.counters["columns"] = grid->view()->columnCount();
}
BENCHMARK(relayoutOnResize)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// 100 steps of 120 pixels from the top, each painted at once; reported per 100 steps.
double scrollHundredSteps(ProductGrid& grid, bool deliverPictures, double* longestStepMs)
{
    QScrollBar* bar = grid.view()->verticalScrollBar();
    bar->setValue(0);
    QElapsedTimer whole;
    whole.start();
    for (int step = 1; step <= kScrollSteps; ++step) {
        QElapsedTimer frame;
        frame.start();
        bar->setValue(step * kStepPixels);
        if (deliverPictures)
            QApplication::processEvents();
        grid.view()->viewport()->repaint();
        *longestStepMs = std::max(*longestStepMs, frame.nsecsElapsed() / 1e6);
    }
    return whole.nsecsElapsed() / 1e9;
}

void hundredScrollSteps(benchmark::State& state)
{
    auto grid = shownGrid(false);
    double longest = 0;
    for (auto _ : state)
        state.SetIterationTime(scrollHundredSteps(*grid, false, &longest));
    state.counters["max_frame_ms"] = longest;
}
BENCHMARK(hundredScrollSteps)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

void hundredScrollStepsWithPicturesArriving(benchmark::State& state)
{
    pictureFiles();
    double longest = 0;
    double arrived = 0;
    int runs = 0;
    for (auto _ : state) {
        // A new grid each time: an empty picture cache, so every tile's picture is decoded again.
        state.PauseTiming();
        auto grid = shownGrid(true);
        int ready = 0;
        QObject::connect(grid->pictures(), &TilePictures::pictureReady, [&ready] { ++ready; });
        state.ResumeTiming();
        state.SetIterationTime(scrollHundredSteps(*grid, true, &longest));
        state.PauseTiming();
        QThreadPool::globalInstance()->waitForDone();
        QApplication::processEvents();
        arrived += ready;
        ++runs;
        state.ResumeTiming();
    }
    state.counters["max_frame_ms"] = longest;
    state.counters["pictures_per_run"] = arrived / std::max(runs, 1);
}
BENCHMARK(hundredScrollStepsWithPicturesArriving)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    PlatformServices services;
    services.deployment = DeploymentSettings::buildDefaults();
    platform::install(std::move(services));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
