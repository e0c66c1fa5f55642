// The realtime events with the longest lists, against the agency of the file benchmarks
// (100 000 files): how long the interface thread is held at once, and in all, while an
// event is inflated, read and applied. The event loop runs a ticker meanwhile; the
// longest gap between two of its ticks is the longest hold, printed with the interface
// thread's processor time in it (less when other processes took its core) and the times
// it waited there (a lock, the disk). Goal: no hold past a frame (16 ms); the one-file
// "seen", an everyday event, ends within a frame as a whole; the slices of the
// preparations keep to their budget.
//
// bench_events [--quick] [--case=NAME,...]   (only these cases, for a profiler)

#include "BenchArgs.h"
#include "BenchReport.h"
#include "FileBenchData.h"

#include "common/state/PageEventRegistry.h"
#include "platform/KnownFolders.h"
#include "repositories/FileRepository.h"
#include "repositories/ServiceLocator.h"
#include "store/LocalStore.h"
#include "sync/SocketEventHandlers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <zlib.h>

#include <sys/resource.h>

// Under callgrind (--instr-atstart=no --collect-atstart=no) only the events are counted.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

using namespace dv;
using namespace dv::filebench;

namespace {

constexpr int kFiles = 100000;

QByteArray gzipped(const std::string &text)
{
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(text.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

std::string message(const std::string &content, qint64 timestamp)
{
    return R"({"content":)" + content + R"(,"timestamp":)" + std::to_string(timestamp) + "}";
}

// "seen" of entries codes: the agency's files first, then codes no file has.
std::string seenEvent(std::size_t entries)
{
    std::string codes;
    codes.reserve(entries * 8);
    for (std::size_t i = 0; i < entries; ++i) {
        codes += i ? "," : "";
        codes += std::to_string(1000 + qint64(i));
    }
    return R"({"type":"seen","data":{"code":[)" + codes + "]}}";
}

// A pin of entries files: the agency's first, then ids no file has.
std::string pinEvent(std::size_t entries)
{
    std::string updates;
    updates.reserve(entries * 50);
    for (std::size_t i = 0; i < entries; ++i) {
        updates += i ? "," : "";
        updates += R"({"file_id":")" + QStringLiteral("65f%1").arg(qint64(i), 21, 16, QLatin1Char('0')).toStdString() +
                   R"(","value":true})";
    }
    return R"({"type":"action","data":{"key":"status.pin","action":[)" + updates + "]}}";
}

struct Hold {
    qint64 longestMs = 0;
    double longestCpuMs = 0; // the interface thread's processor time in that hold
    long longestWaits = 0;   // and the times it waited (a lock, the disk) in it
    qint64 totalMs = 0;
};

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

long threadWaits()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// Delivers the event from inside the event loop and runs the loop until it is applied.
Hold measure(SocketEventHandlers &handlers, const QByteArray &payload)
{
    QElapsedTimer total;
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    double longestCpu = 0;
    long longestWaits = 0;
    double cpuAtTick = threadCpuMs();
    long waitsAtTick = threadWaits();
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double cpu = threadCpuMs();
        const long waits = threadWaits();
        if (sinceTick.elapsed() > longest) {
            longest = sinceTick.elapsed();
            longestCpu = cpu - cpuAtTick;
            longestWaits = waits - waitsAtTick;
        }
        cpuAtTick = cpu;
        waitsAtTick = waits;
        sinceTick.restart();
    });
    bool delivered = false;
    QTimer::singleShot(0, [&] {
        total.start();
        handlers.receive(payload, SocketEvent::file);
        delivered = true;
    });
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_TOGGLE_COLLECT;
    sinceTick.start();
    cpuAtTick = threadCpuMs();
    waitsAtTick = threadWaits();
    ticker.start();
    while (!delivered || handlers.isBusy())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    const qint64 totalMs = total.elapsed();
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_STOP_INSTRUMENTATION;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    ticker.stop();
    return {longest, longestCpu, longestWaits, totalMs};
}

void markAllUnseen(LocalStore &hub, const QString &userId)
{
    FileRepository &files = *ServiceLocator::get<FileRepository>(hub);
    files.inWriteTransaction([&] {
        std::vector<File> all = files.box<File>().getAll();
        for (File &file : all)
            file.notSeen = QStringList{userId};
        files.putMany(all);
    });
}

int unseenCount(LocalStore &hub)
{
    int count = 0;
    for (const File &file : ServiceLocator::get<FileRepository>(hub)->box<File>().getAll())
        count += file.notSeen && !file.notSeen->isEmpty();
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--case=", 7) == 0)
            only = argv[i] + 7;
    }
    const bool quick = initializeBenchmark(argc, argv);
    QTemporaryDir folder;
    KnownFolders::setOverride(KnownFolders::Kind::applicationSupport, folder.path() + QStringLiteral("/support"));
    LocalStore hub(makeRepositories);
    hub.open();
    storeOwner(hub);
    hub.reloadCurrentUser();
    std::vector<File> agency = makeFiles(kFiles);
    ServiceLocator::get<FileRepository>(hub)->putMany(agency);
    PageEventRegistry bus;
    SocketEventHandlers handlers(hub, bus, SocketEventHandlers::Callbacks{[] {}, [] {}, [] {}});

    const std::size_t bound = SocketEventHandlers::kMaxListEntries;
    struct Case {
        const char *name;
        std::function<std::string()> content;
        bool unseenFirst;
        bool wholeInAFrame;
    };
    const Case cases[] = {
        {"seen_at_the_bound_all_files_unseen", [&] { return seenEvent(bound); }, true, false},
        {"seen_at_the_bound_all_files_seen", [&] { return seenEvent(bound); }, false, false},
        {"pin_at_the_bound", [&] { return pinEvent(bound); }, false, false},
        {"seen_of_one_file", [&] { return seenEvent(1); }, true, true},
        {"seen_of_2000000_codes_refused", [&] { return seenEvent(2000000); }, false, false},
    };
    constexpr qint64 kFrameMs = 16;
    const int rounds = quick ? 1 : 3;
    qint64 timestamp = 1700000000; // seconds, as the server sends them: a time the account stores
    for (const Case &c : cases) {
        if (!only.empty() && ("," + only + ",").find("," + std::string(c.name) + ",") == std::string::npos)
            continue;
        const std::string text = message(c.content(), ++timestamp);
        const QByteArray payload = gzipped(text);
        Hold worst;
        for (int round = 0; round < rounds; ++round) {
            if (c.unseenFirst)
                markAllUnseen(hub, QStringLiteral("u-aftab"));
            const Hold hold = measure(handlers, payload);
            if (c.unseenFirst && unseenCount(hub) != (c.name == std::string("seen_of_one_file") ? kFiles - 1 : 0))
                throw std::runtime_error("the seen event was not applied");
            if (c.name == std::string("pin_at_the_bound") && !ServiceLocator::get<FileRepository>(hub)->findByCode(1000 + kFiles - 1)->pin)
                throw std::runtime_error("the pins were not applied");
            if (hold.longestMs >= worst.longestMs) {
                worst.longestMs = hold.longestMs;
                worst.longestCpuMs = hold.longestCpuMs;
                worst.longestWaits = hold.longestWaits;
            }
            worst.totalMs = std::max(worst.totalMs, hold.totalMs);
        }
        const bool met = worst.longestMs <= kFrameMs && (!c.wholeInAFrame || worst.totalMs <= kFrameMs);
        std::printf("%s entries_json_mib=%.1f longest_hold_ms=%lld cpu_ms=%.1f waits=%ld total_ms=%lld goal_ms=%lld%s %s "
                    "load=%.1f\n",
                    c.name, double(text.size()) / (1 << 20), static_cast<long long>(worst.longestMs),
                    worst.longestCpuMs, worst.longestWaits, static_cast<long long>(worst.totalMs), static_cast<long long>(kFrameMs),
                    c.wholeInAFrame ? " (hold and total)" : " (hold)", met ? "met" : "missed", loadAverage());
    }
    std::printf("longest_slice_of_lookups_ms=%.1f cpu_ms=%.1f budget_ms=%d %s load=%.1f\n", handlers.longestSliceMs(),
                handlers.longestSliceCpuMs(), SocketEventHandlers::kSliceBudgetMs,
                handlers.longestSliceMs() <= SocketEventHandlers::kSliceBudgetMs ? "met" : "missed", loadAverage());
    return 0;
}
