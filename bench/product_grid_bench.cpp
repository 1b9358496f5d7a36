// The till's product grid alone with 100,000 products: the model reset after a filter and the layout
// that follows, the layout again after a resize, and 100 scroll steps, first with placeholders only,
// then with pictures being decoded on the thread pool while the grid scrolls (each step also delivers
// the pictures that arrived). max_frame_ms is the longest step in wall time, max_frame_cpu_ms the
// longest in the UI thread's processor time, which other programs on the machine do not inflate.
//
// A step is a frame as the cashier gets it: the scroll bar moves, the view moves what it has already
// drawn and marks the strip that comes in, and the window paints what is marked and flushes, as it does
// on its next update request. painted_lines is the height of viewport painted per step (the whole
// viewport when the move is not a blit). The same steps with the whole viewport repainted each time
// are kept for comparison with the figures measured that way before, and because a grid uncovered by a
// dialog or a sheet is repainted whole.

#include "process_status.h"

#include "pos/catalogue/product_grid.h"
#include "pos/catalogue/product_grid_model.h"
#include "pos/catalogue/product_grid_view.h"
#include "pos/catalogue/product_tile_delegate.h"
#include "pos/catalogue/tile_pictures.h"
#include "platform/platform.h"
#include "ui/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <numeric>

#include <time.h>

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

// Adds up the area the viewport paints.
struct PaintedArea : QObject {
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region())
                pixels += qint64(rect.width()) * rect.height();
        }
        return false;
    }
    qint64 pixels = 0;
};

enum class Painting { AsTheWindowDoes, WholeViewport };

// Paints what is marked in the grid's window and flushes it, as the window's next update request does.
void paintNextFrame(ProductGrid& grid)
{
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(grid.window(), &request);
}

// Processor time of this thread: a step's own work, whatever else the machine runs.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct ScrollRun {
    // Each run scrolls on from where the last one stopped, through tiles never drawn before, as a
    // cashier looking for a product does; the 100,000 products give 500 runs before the end.
    int from = 0;
    double longestStepMs = 0;
    double longestStepCpuMs = 0;
    qint64 paintedPixels = 0;
    int steps = 0;
};

// 100 steps of 120 pixels down, each painted at once; reported per 100 steps.
double scrollHundredSteps(ProductGrid& grid, bool deliverPictures, Painting painting, ScrollRun& run)
{
    QScrollBar* bar = grid.view()->verticalScrollBar();
    QWidget* viewport = grid.view()->viewport();
    if (run.from + kScrollSteps * kStepPixels > bar->maximum())
        run.from = 0;
    bar->setValue(run.from);
    QApplication::processEvents();
    paintNextFrame(grid);
    PaintedArea painted;
    viewport->installEventFilter(&painted);
    QElapsedTimer whole;
    whole.start();
    for (int step = 1; step <= kScrollSteps; ++step) {
        QElapsedTimer frame;
        frame.start();
        const double cpuBefore = threadCpuMs();
        bar->setValue(run.from + step * kStepPixels);
        if (deliverPictures)
            QApplication::processEvents();
        if (painting == Painting::WholeViewport)
            viewport->repaint();
        paintNextFrame(grid);
        run.longestStepMs = std::max(run.longestStepMs, frame.nsecsElapsed() / 1e6);
        run.longestStepCpuMs = std::max(run.longestStepCpuMs, threadCpuMs() - cpuBefore);
    }
    const double seconds = whole.nsecsElapsed() / 1e9;
    viewport->removeEventFilter(&painted);
    run.paintedPixels += painted.pixels;
    run.steps += kScrollSteps;
    run.from += kScrollSteps * kStepPixels;
    return seconds;
}

void reportRun(benchmark::State& state, const ScrollRun& run, const ProductGrid& grid)
{
    state.counters["max_frame_ms"] = run.longestStepMs;
    state.counters["max_frame_cpu_ms"] = run.longestStepCpuMs;
    const int width = std::max(grid.view()->viewport()->width(), 1);
    state.counters["painted_lines"] = double(run.paintedPixels) / width / std::max(run.steps, 1);
}

void hundredScrollSteps(benchmark::State& state)
{
    auto grid = shownGrid(false);
    ScrollRun run;
    for (auto _ : state)
        state.SetIterationTime(scrollHundredSteps(*grid, false, Painting::AsTheWindowDoes, run));
    reportRun(state, run, *grid);
}
BENCHMARK(hundredScrollSteps)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

void hundredScrollStepsRepaintedWhole(benchmark::State& state)
{
    auto grid = shownGrid(false);
    ScrollRun run;
    for (auto _ : state)
        state.SetIterationTime(scrollHundredSteps(*grid, false, Painting::WholeViewport, run));
    reportRun(state, run, *grid);
}
BENCHMARK(hundredScrollStepsRepaintedWhole)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

void hundredScrollStepsWithPicturesArriving(benchmark::State& state)
{
    pictureFiles();
    ScrollRun run;
    double arrived = 0;
    int runs = 0;
    std::unique_ptr<ProductGrid> grid;
    for (auto _ : state) {
        // A new grid each time: an empty picture cache, so every tile's picture is decoded again.
        state.PauseTiming();
        grid = shownGrid(true);
        int ready = 0;
        QObject::connect(grid->pictures(), &TilePictures::pictureReady, [&ready] { ++ready; });
        state.ResumeTiming();
        state.SetIterationTime(scrollHundredSteps(*grid, true, Painting::AsTheWindowDoes, run));
        state.PauseTiming();
        QThreadPool::globalInstance()->waitForDone();
        QApplication::processEvents();
        arrived += ready;
        ++runs;
        state.ResumeTiming();
    }
    reportRun(state, run, *grid);
    state.counters["pictures_per_run"] = arrived / std::max(runs, 1);
}
BENCHMARK(hundredScrollStepsWithPicturesArriving)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// The grid scrolled once from the first product to the last, a viewport at a time, while pictures
// decode: the memory the process holds at the end (run it alone: earlier benchmarks' memory counts
// too), and the bytes of drawn tiles kept.
void residentAfterScrollingTheWholeCatalogue(benchmark::State& state)
{
    pictureFiles();
    for (auto _ : state) {
        auto grid = shownGrid(true);
        QScrollBar* bar = grid->view()->verticalScrollBar();
        const int page = grid->view()->viewport()->height();
        int frames = 0;
        for (int at = 0; at <= bar->maximum(); at += page, ++frames) {
            bar->setValue(at);
            QApplication::processEvents();
            paintNextFrame(*grid);
        }
        QThreadPool::globalInstance()->waitForDone();
        QApplication::processEvents();
        state.counters["frames"] = frames;
        state.counters["resident_MB"] = statusKilobytes("VmRSS") / 1024.0;
        state.counters["peak_resident_MB"] = statusKilobytes("VmHWM") / 1024.0;
        state.counters["cached_tiles"] = grid->view()->tileDelegate()->cachedTileCount();
        state.counters["tile_cache_MB"] = grid->view()->tileDelegate()->cachedTileBytes() / (1024.0 * 1024.0);
    }
}
BENCHMARK(residentAfterScrollingTheWholeCatalogue)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    theme::apply(application); // the till's palette and style sheet, as the grid is painted in the till
    PlatformServices services;
    services.deployment = DeploymentSettings::buildDefaults();
    platform::install(std::move(services));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
