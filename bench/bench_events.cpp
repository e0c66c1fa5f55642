// The realtime events with the longest lists, against the agency of the file benchmarks
// (100 000 files): how long the interface thread is held at once, and in all, while an
// event is inflated, read and applied. The event loop runs a ticker meanwhile; the
// longest gap between two of its ticks is the longest hold.
//
// bench_events [--quick]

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

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

using namespace dv;
using namespace dv::filebench;

namespace {

// The checks in main derive from this count: the highest code is 1000 + kFiles - 1, and kFiles - 1
// files stay unseen after one is marked.
constexpr int kFiles = 100000;

QByteArray gzipped(const std::string &text)
{
    // Zeroed fields leave the allocator hooks null, which makes zlib use its own.
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // format.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Asked after deflateInit2, because the bound depends on the stream's settings. With room for
    // the worst case, a single deflate call with Z_FINISH can write everything.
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
    // The content goes in as raw JSON, neither quoted nor escaped, so it must already be a valid
    // value.
    return R"({"content":)" + content + R"(,"timestamp":)" + std::to_string(timestamp) + "}";
}

// "seen" of entries codes: the agency's files first, then codes no file has.
std::string seenEvent(std::size_t entries)
{
    std::string codes;
    codes.reserve(entries * 8);
    for (std::size_t i = 0; i < entries; ++i) {
        codes += i ? "," : "";
        // Codes run up from 1000: three entries give 1000,1001,1002.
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
        // The index becomes 21 zero-padded hex digits after "65f", 24 characters in all: 255 ends
        // in "ff" after 19 zeros.
        updates += R"({"file_id":")" + QStringLiteral("65f%1").arg(qint64(i), 21, 16, QLatin1Char('0')).toStdString() +
                   R"(","value":true})";
    }
    return R"({"type":"action","data":{"key":"status.pin","action":[)" + updates + "]}}";
}

struct Hold {
    qint64 longestMs = 0;
    qint64 totalMs = 0;
};

// Delivers the event from inside the event loop and runs the loop until it is applied.
Hold measure(SocketEventHandlers &handlers, const QByteArray &payload)
{
    QElapsedTimer total;
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer ticker;
    // A zero interval fires on each pass of the event loop, so the time between two ticks is what
    // the other handlers took.
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.elapsed());
        sinceTick.restart();
    });
    bool delivered = false;
    // Queued rather than called here, so that the time receive takes falls between two ticks and
    // counts as a hold.
    QTimer::singleShot(0, [&] {
        total.start();
        handlers.receive(payload, SocketEvent::file);
        delivered = true;
    });
    // Must run before the first tick, which reads it.
    sinceTick.start();
    ticker.start();
    // Until the queued delivery has run, the handlers may be idle, so isBusy alone could end the
    // loop before the event arrives.
    while (!delivered || handlers.isBusy())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    const qint64 totalMs = total.elapsed();
    // One more pass lets the ticker close the last stretch; the total is read before it and leaves
    // it out.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    ticker.stop();
    return {longest, totalMs};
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
    // A missing list and an empty one both count as seen.
    for (const File &file : ServiceLocator::get<FileRepository>(hub)->box<File>().getAll())
        count += file.notSeen && !file.notSeen->isEmpty();
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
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
        // A function, so each long text is built only when its case runs.
        std::function<std::string()> content;
        bool unseenFirst;
    };
    // Order matters: the second case needs every file seen, which is how the first leaves them.
    const Case cases[] = {
        {"seen_at_the_bound_all_files_unseen", [&] { return seenEvent(bound); }, true},
        {"seen_at_the_bound_all_files_seen", [&] { return seenEvent(bound); }, false},
        {"pin_at_the_bound", [&] { return pinEvent(bound); }, false},
        {"seen_of_one_file", [&] { return seenEvent(1); }, true},
        {"seen_of_2000000_codes_refused", [&] { return seenEvent(2000000); }, false},
    };
    const int rounds = quick ? 1 : 3;
    qint64 timestamp = 1800000000000;
    for (const Case &c : cases) {
        // Each case gets a later timestamp, while its rounds send the same payload again. Building
        // and compressing stay outside the measured time.
        const std::string text = message(c.content(), ++timestamp);
        const QByteArray payload = gzipped(text);
        Hold worst;
        for (int round = 0; round < rounds; ++round) {
            // Repeated each round, since the round before has marked files seen.
            if (c.unseenFirst)
                markAllUnseen(hub, QStringLiteral("u-aftab"));
            const Hold hold = measure(handlers, payload);
            // Compared as std::string because == on two char pointers would compare addresses. One
            // code leaves 99999 of the 100000 files unseen; the full list leaves none.
            if (c.unseenFirst && unseenCount(hub) != (c.name == std::string("seen_of_one_file") ? kFiles - 1 : 0))
                throw std::runtime_error("the seen event was not applied");
            // Looks at the agency's last file, code 100999, which is reached only if the list was
            // applied that far.
            if (c.name == std::string("pin_at_the_bound") && !ServiceLocator::get<FileRepository>(hub)->findByCode(1000 + kFiles - 1)->pin)
                throw std::runtime_error("the pins were not applied");
            // The two maxima are kept apart and may come from different rounds.
            worst.longestMs = std::max(worst.longestMs, hold.longestMs);
            worst.totalMs = std::max(worst.totalMs, hold.totalMs);
        }
        // The size is that of the JSON before compression.
        std::printf("%s entries_json_mib=%.1f longest_hold_ms=%lld total_ms=%lld\n", c.name,
                    double(text.size()) / (1 << 20), static_cast<long long>(worst.longestMs),
                    static_cast<long long>(worst.totalMs));
    }
    std::printf("longest_slice_of_lookups_ms=%lld (budget %d)\n", static_cast<long long>(handlers.longestSliceMs()),
                SocketEventHandlers::kSliceBudgetMs);
    printLoadAverage();
    return 0;
}
