// Deleting the agent's channel unpublishes his published files in the store: ours goes
// 100 files a query and one write transaction per batch, on a worker thread, while the
// interface thread awaits it; the comparison is one putMany of the same 10 000 files,
// already changed.
//
//     bench_channel_unpublish [--quick] [Google Benchmark flags]
//
// Prints: channel_unpublish ours_ns=<per run> plain_ns=<per run> ratio=<ours/plain>
// goal=1.5; the interface thread's longest gap while the worker runs (a probe timer ticks
// every millisecond; the gap is the longest time between two ticks less that period),
// against one frame (16 ms), with the processor time the interface thread spent in it;
// and, for the record, the worker's longest batch, which is mostly the wait for the disk
// at its commit. Each line ends with the load average while measured.

#include "BenchArgs.h"
#include "FileBenchData.h"
#include "SummaryReporter.h"

#include "platform/KnownFolders.h"
#include "repositories/ChannelUnpublishWorker.h"
#include "repositories/FileLocalSource.h"
#include "repositories/FileRepository.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace dv;
using namespace dv::filebench;

namespace {

constexpr int kFiles = 10000;
constexpr double kGoalRatio = 1.5;
constexpr double kFrameMs = 16;
// A probe of interval 0 would spin the interface thread and slow the worker beside it.
constexpr int kProbeMs = 1;

QTemporaryDir *g_folder = nullptr;
std::unique_ptr<LocalStore> g_hub;
std::vector<File> g_published;
std::vector<File> g_unpublished;
std::size_t g_checksum = 0;
double g_longestGapMs = 0;
double g_longestGapCpuMs = 0;
std::atomic<qint64> g_longestBatchNs{0};

// The processor time of this thread in ms: a stretch's own work, without the waits.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void publishAll()
{
    std::vector<File> files = g_published;
    ServiceLocator::get<FileRepository>(*g_hub)->putMany(files);
}

// The worker reports each batch as it commits: the time from the last report (or the
// run's start) is that batch's.
void watchBatches()
{
    auto last = std::make_shared<std::atomic<qint64>>(0);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    ChannelUnpublishWorker::setBatchObserver([last, clock](qint64, const std::atomic<bool> &) {
        const qint64 now = clock->nsecsElapsed();
        const qint64 took = now - last->exchange(now);
        qint64 longest = g_longestBatchNs.load();
        while (took > longest && !g_longestBatchNs.compare_exchange_weak(longest, took)) {
        }
    });
    last->store(clock->nsecsElapsed());
}

void unpublishOurs()
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    double lastCpu = threadCpuMs();
    const auto endGap = [&] {
        const qint64 now = clock.nsecsElapsed();
        const double nowCpu = threadCpuMs();
        const double wall = std::max(0.0, double(now - last) / 1e6 - kProbeMs);
        if (wall > g_longestGapMs) {
            g_longestGapMs = wall;
            g_longestGapCpuMs = nowCpu - lastCpu;
        }
        last = now;
        lastCpu = nowCpu;
    };
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(kProbeMs);
    QObject::connect(&ticks, &QTimer::timeout, endGap);
    ticks.start();
    watchBatches();
    if (!QCoro::waitFor(FileLocalSource(*g_hub).unpublishChannelFiles()))
        throw std::runtime_error("the run ended early");
    endGap();
}

void runOurs(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        publishAll();
        state.ResumeTiming();
        unpublishOurs();
        ++g_checksum;
    }
    state.counters["ops"] = 1;
}

void runPlain(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        publishAll();
        std::vector<File> files = g_unpublished;
        state.ResumeTiming();
        ServiceLocator::get<FileRepository>(*g_hub)->putMany(files);
        g_checksum += files.size();
    }
    state.counters["ops"] = 1;
}

void setUp()
{
    g_folder = new QTemporaryDir();
    KnownFolders::setOverride(KnownFolders::Kind::applicationSupport, g_folder->path() + QStringLiteral("/support"));
    g_hub = std::make_unique<LocalStore>(makeRepositories);
    g_hub->open();
    storeOwner(*g_hub);
    g_published = makeFiles(kFiles);
    for (File &file : g_published) {
        file.adStatus = AdStatus::published;
        file.recycleBin = false;
    }
    ServiceLocator::get<FileRepository>(*g_hub)->putMany(g_published);
    g_unpublished = g_published;
    for (File &file : g_unpublished)
        file.adStatus = AdStatus::unpublished;
    unpublishOurs();
    for (const File &file : ServiceLocator::get<FileRepository>(*g_hub)->box<File>().getAll())
        if (file.adStatus != AdStatus::unpublished)
            throw std::runtime_error("a published file was left");
    g_longestGapMs = 0;
    g_longestGapCpuMs = 0;
    g_longestBatchNs = 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool quick = initializeBenchmark(argc, argv);
    setUp();
    for (bool ours : {true, false}) {
        auto *benchmark = benchmark::RegisterBenchmark(ours ? "channel_unpublish/ours" : "channel_unpublish/plain",
                                                       ours ? runOurs : runPlain);
        benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(quick ? 3 : 10);
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.nanos("channel_unpublish/ours");
    const double plain = reporter.nanos("channel_unpublish/plain");
    const double ratio = plain > 0 ? ours / plain : 0.0;
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("channel_unpublish ours_ns=%.0f plain_ns=%.0f ratio=%.2f goal=%.1f %s load=%.1f\n", ours, plain, ratio,
                kGoalRatio, ratio <= kGoalRatio ? "met" : "missed", load[0]);
    std::printf("channel_unpublish longest_gap_ms=%.1f cpu_ms=%.1f goal_ms=%.0f %s load=%.1f\n", g_longestGapMs,
                g_longestGapCpuMs, kFrameMs, g_longestGapMs < kFrameMs ? "met" : "missed", load[0]);
    std::printf("channel_unpublish worker_longest_batch_ms=%.1f load=%.1f\n", double(g_longestBatchNs.load()) / 1e6,
                load[0]);
    std::fflush(stdout);
    g_hub.reset();
    delete g_folder;
    benchmark::Shutdown();
    return g_checksum == 0 ? 1 : 0;
}
