// A screenful of picture tiles, and how long the interface thread is held up meanwhile.
//
//     bench_images [--quick] [Google Benchmark flags]
//
// 100 pictures of 4000 × 3000, already in the image loader's disk cache, are shown as
// 160 × 160 image boxes (the cards of a file list). A 1 ms timer on the interface thread
// records the longest gap between its ticks while they load: that is the longest time
// a click or a frame would have waited. Ours decodes on the loader's workers at the tile's
// size; the comparison decodes each whole picture on the interface thread and scales it
// there, as an image box that decodes in place would. The goal: the longest stall stays
// under one frame.
//
// Prints one line per case: <case> longest_stall_ms=<ms> longest_busy_ms=<ms>
// all_shown_ms=<ms>, then the verdict against the 16 ms frame. The stall is wall time
// between ticks; "busy" is the interface thread's own processor time in that gap, which
// is what remains of the stall on an idle machine.

#include "BenchArgs.h"

#include "common/media/AppImage.h"
#include "common/media/ImageEdit.h"
#include "common/media/NetworkImageLoader.h"
#include "platform/KnownFolders.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using namespace dv;

namespace {

constexpr int kPictures = 100;
constexpr int kTile = 160;
constexpr double kFrameMs = 16;
bool g_quick = false;
std::vector<QUrl> g_addresses;

// A picture with a photo's detail (gradients, shapes and grain), so the JPEG is
// as costly to decode as a camera's.
QByteArray photoLikeJpeg()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(random() % 48);
            line[x] = qRgb((x / 16 + grain) % 256, (y / 12 + grain) % 256, ((x + y) / 28 + grain) % 256);
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 60; ++i) {
        painter.setBrush(QColor::fromHsv(int(random() % 360), 160, 200, 140));
        painter.drawEllipse(QPointF(random() % 4000, random() % 3000), 80 + random() % 400, 80 + random() % 300);
    }
    painter.end();
    return [&] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 90);
        return bytes;
    }();
}

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The longest gap between two ticks of a 1 ms timer while the grid fills, in wall
// time and in the interface thread's own processor time: on a busy machine the first
// also holds the time the thread waited for a core, the second only its own work.
struct StallWatch {
    QElapsedTimer clock;
    qint64 lastNs = 0;
    qint64 longestNs = 0;
    qint64 lastCpuNs = 0;
    qint64 longestCpuNs = 0;
    QTimer timer;

    StallWatch()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        clock.start();
        lastNs = 0;
        longestNs = 0;
        lastCpuNs = threadCpuNs();
        longestCpuNs = 0;
        timer.start();
    }
    void tick()
    {
        const qint64 now = clock.nsecsElapsed();
        longestNs = std::max(longestNs, now - lastNs);
        lastNs = now;
        const qint64 cpu = threadCpuNs();
        longestCpuNs = std::max(longestCpuNs, cpu - lastCpuNs);
        lastCpuNs = cpu;
    }
};

// The one window of the run, shown once as the app's window is: each round fills it
// with a new page of tiles.
QWidget *g_window = nullptr;

// A page of 10 × 10 tiles, each a 160 × 160 image box, shown in the window.
std::unique_ptr<QWidget> gridOf(const std::function<QWidget *(int index)> &tile)
{
    auto page = std::make_unique<QWidget>(g_window);
    auto *grid = new QGridLayout(page.get());
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    for (int i = 0; i < kPictures; ++i)
        grid->addWidget(tile(i), i / 10, i % 10);
    page->setGeometry(g_window->rect());
    page->show();
    return page;
}

// Measures from the moment the page is built: what follows is the pictures' doing.
void runUntil(const std::function<bool()> &done, StallWatch &watch)
{
    watch.start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    watch.tick();
}

// The longest stall of all rounds and the mean time until every tile showed its picture.
struct Figures {
    double longestMs = 0;
    double longestCpuMs = 0;
    double allShownMs = 0;
};
Figures g_ours;
Figures g_theirs;

Figures measure(benchmark::State &state, const std::function<void(StallWatch &)> &round)
{
    Figures figures;
    for (auto _ : state) {
        StallWatch watch;
        round(watch);
        figures.longestMs = std::max(figures.longestMs, watch.longestNs / 1e6);
        figures.longestCpuMs = std::max(figures.longestCpuMs, watch.longestCpuNs / 1e6);
        figures.allShownMs += watch.clock.nsecsElapsed() / 1e6;
    }
    figures.allShownMs /= double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["longest_stall_ms"] = figures.longestMs;
    state.counters["longest_busy_ms"] = figures.longestCpuMs;
    state.counters["all_shown_ms"] = figures.allShownMs;
    return figures;
}

// One round of ours: the grid of image boxes, from an empty memory cache until every box shows its picture.
void showTiles(StallWatch &watch)
{
    NetworkImageLoader::instance().clearMemory();
    std::vector<AppImage *> boxes;
    const auto page = gridOf([&](int i) {
        AppImage::Options options;
        options.url = g_addresses[size_t(i)].toString();
        options.width = kTile;
        options.height = kTile;
        boxes.push_back(new AppImage(options));
        return boxes.back();
    });
    runUntil(
        [&] {
            return std::all_of(boxes.begin(), boxes.end(),
                               [](const AppImage *box) { return box->status() == AppImage::Status::loaded; });
        },
        watch);
}

void tilesOurs(benchmark::State &state)
{
    g_ours = measure(state, showTiles);
}

// The way it was: each whole picture decoded and drawn scaled, on the interface thread.
class ThreadBlockingTile : public QWidget {
public:
    explicit ThreadBlockingTile(QString file) : m_file(std::move(file)) { setFixedSize(kTile, kTile); }
    bool loaded = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!loaded) {
            // Whole, then scaled: a hundred whole pictures would not fit in memory.
            m_image = readUpright(m_file).scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            loaded = true;
        }
        QPainter painter(this);
        paintImageFitted(painter, m_image, QRectF(rect()), ImageFit::cover, true);
    }

private:
    QString m_file;
    QImage m_image;
};

void tilesOnInterfaceThread(benchmark::State &state)
{
    g_theirs = measure(state, [](StallWatch &watch) {
        std::vector<ThreadBlockingTile *> tiles;
        const auto page = gridOf([&](int i) {
            tiles.push_back(new ThreadBlockingTile(NetworkImageLoader::cacheFilePath(g_addresses[size_t(i)])));
            return tiles.back();
        });
        runUntil([&] { return std::all_of(tiles.begin(), tiles.end(), [](const auto *t) { return t->loaded; }); },
                 watch);
    });
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_quick = initializeBenchmark(argc, argv);

    QTemporaryDir folder;
    KnownFolders::setOverride(KnownFolders::Kind::temporary, folder.path());
    const QByteArray photo = photoLikeJpeg();
    std::printf("one picture: 4000x3000 JPEG of %lld bytes, %d copies in the disk cache\n",
                static_cast<long long>(photo.size()), kPictures);
    for (int i = 0; i < kPictures; ++i) {
        const QUrl address(QStringLiteral("http://bench.invalid/photos/%1.jpg").arg(i));
        const QString file = NetworkImageLoader::cacheFilePath(address);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(photo) != photo.size())
            return 1;
        g_addresses.push_back(address);
    }

    QWidget window;
    window.resize(10 * (kTile + 2), 10 * (kTile + 2));
    window.show();
    g_window = &window;
    // The first paints of a process (spinners, clipped pictures) pay Qt's own
    // first-time costs, as the running app long has: one round, not measured, takes
    // them. Memory is cleared before every round.
    {
        StallWatch unmeasured;
        showTiles(unmeasured);
    }

    benchmark::RegisterBenchmark("tiles/ours", tilesOurs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(g_quick ? 1 : 5);
    benchmark::RegisterBenchmark("tiles/on_interface_thread", tilesOnInterfaceThread)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();

    for (const auto &[name, figures] :
         {std::pair{"tiles/ours", g_ours}, std::pair{"tiles/on_interface_thread", g_theirs}}) {
        if (figures.allShownMs > 0) // a case left out by --benchmark_filter shows nothing
            std::printf("%s longest_stall_ms=%.1f longest_busy_ms=%.1f all_shown_ms=%.0f\n", name,
                        figures.longestMs, figures.longestCpuMs, figures.allShownMs);
    }
    double load[1] = {0};
    getloadavg(load, 1);
    const bool withinFrame = g_ours.longestMs < kFrameMs;
    std::printf("longest stall %.1f ms (the interface thread busy %.1f ms of it): %s one frame (%.0f ms); "
                "machine load %.1f on %d cores\n",
                g_ours.longestMs, g_ours.longestCpuMs, withinFrame ? "within" : "OVER", kFrameMs, load[0],
                QThread::idealThreadCount());
    std::fflush(stdout);
    benchmark::Shutdown();
    return withinFrame ? 0 : 1;
}
