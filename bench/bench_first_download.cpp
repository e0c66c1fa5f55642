// The first download of a large agency, and how long the interface thread is held up.
//
//     bench_first_download [--quick]
//
// The local server generates an agency of property files with its agents, contacts,
// districts, notes, seen lists and note threads, and serves them in pages of 500. The whole
// download (fetch, parse, map, store) runs in the worker thread while the interface thread
// receives every progress message as the screen does and a 1 ms timer records the longest
// gap between its ticks. Every page is fetched once before, so the server replays the kept
// texts to the download instead of serialising them again; they are not kept here, so the
// process's peak memory is the download's. Afterwards the same texts are fetched again and
// parsed with Boost.JSON alone, into a pool per page as the download parses them: that is
// the comparison (the default allocator's figure is printed too).
//
// The full run downloads 10 000 files and then 100 000, each into a store of its own, so that
// the growth is measured side by side; --quick downloads the 10 000 only. Goals: the 100 000
// within 11x of the 10 000 in wall and CPU time (no worse than linear), at most 400 MiB peak
// resident memory, no gap above one frame (16 ms), the download's CPU time within 4x of
// parsing alone at 10 000, and at most 3 times the store's size written to storage at
// 100 000 (written_mib: each commit writes again every index page its keys fall on, so it
// grows faster than the store unless the download commits many pages at once). The load
// average is printed beside the figures: on a busy machine the wall times include waits for
// a core, which the CPU times do not.
//
// Prints the figures of each size, then one line per goal with "met" or "missed".

#include "BenchArgs.h"
#include "BenchReport.h"

#include "platform/KnownFolders.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "store/LocalStore.h"
#include "store/entities/File.h"
#include "sync/InitialDownloadWorker.h"

#include <boost/json.hpp>
#include <boost/json/monotonic_resource.hpp>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <time.h>

namespace json = boost::json;
using namespace dv;

namespace {

// Plain HTTP, waited for in place: this is a measuring program, not the product.
QByteArray fetch(QNetworkAccessManager &network, const QString &url, const QByteArray &method = "GET",
                 const QByteArray &body = {})
{
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Authorization", "Bearer bench-token");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    return answer;
}

// The CPU time of every thread of this process (the server is a process of its own). On a
// busy machine it says more than the wall time, which includes the waits for a core.
qint64 processCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + qint64(now.tv_nsec);
}

const char *const kPaths[] = {"agent", "note", "task", "contact", "district", "hashtag", "dravonel",
                              "shelf", "property", "property_seen", "property_activity"};

struct Figures {
    int files = 0;
    bool finished = false;
    std::size_t pages = 0;
    qint64 bytes = 0;
    std::size_t records = 0;
    std::size_t stored = 0;
    qint64 progressMessages = 0;
    qint64 wholeNs = 0;
    qint64 wholeCpuNs = 0;
    qint64 parseNs = 0;
    qint64 parseCpuNs = 0;
    qint64 plainParseNs = 0;
    qint64 stallNs = 0;
    qint64 peakResident = 0;   // of the whole process while the download ran
    bool peakOfDownload = false;   // false: the peak since the process started
    qint64 written = 0;            // bytes the download had written to storage
    double storeMib = 0;
    double load = 0;
};

// One download of an agency of the given size, from a server and into a store of its own.
std::optional<Figures> measure(QCoreApplication &app, int files)
{
    Figures figures;
    figures.files = files;
    QTemporaryDir folder;
    const QString support = folder.path() + QStringLiteral("/support");
    KnownFolders::setOverride(KnownFolders::Kind::applicationSupport, support);

    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(QStringLiteral("node"), {QStringLiteral(DV_SOURCE_DIR "/tools/local-server/server.js"), QStringLiteral("--port"),
                                          QStringLiteral("0"), QStringLiteral("--files"), QString::number(files),
                                          QStringLiteral("--replay-pages")});
    int port = 0;
    QByteArray output;
    while (port == 0 && server.waitForReadyRead(60000)) {
        output += server.readAll();
        const int at = output.indexOf("PORT ");
        if (at >= 0 && output.indexOf('\n', at) > at)
            port = output.mid(at + 5, output.indexOf('\n', at) - at - 5).trimmed().toInt();
    }
    if (port == 0) {
        std::fprintf(stderr, "the local server did not start: %s\n", output.constData());
        return std::nullopt;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    QNetworkAccessManager network;
    fetch(network, base + QStringLiteral("__control/seed"), "POST",
          R"({"accounts":[{"_id":"acc-manager-1","mobile":"09120000001","access_token":"bench-token","refresh_token":"bench-refresh"}]})");

    {
        LocalStore hub(makeRepositories);
        hub.open();
        User owner;
        owner.serverId = QStringLiteral("acc-manager-1");
        owner.userType = UserType::user;
        owner.current = owner.loggedIn = true;
        owner.accessToken = QStringLiteral("bench-token");
        owner.refreshToken = QStringLiteral("bench-refresh");
        ServiceLocator::get<UserRepository>(hub)->save(owner);
        hub.closeOrReopen(false);
    }

    // Every page once beforehand: the server keeps each answer's text and replays it to the
    // download. Only their addresses are kept here.
    std::vector<QString> urls;
    for (const char *path : kPaths) {
        for (int n = 1;; ++n) {
            const QString url = base + QStringLiteral("v1/initial/%1?page=%2").arg(QLatin1String(path)).arg(n);
            const QByteArray text = fetch(network, url);
            const auto records = json::parse(std::string_view(text.constData(), size_t(text.size()))).at("data").as_array().size();
            figures.bytes += text.size();
            figures.records += records;
            urls.push_back(url);
            if (records < 500)
                break;
        }
    }
    figures.pages = urls.size();

    // The whole download, with the interface thread's longest gap.
    qint64 longestGapNs = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(1);
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGapNs = std::max(longestGapNs, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });
    QString last;
    figures.peakOfDownload = resetPeakResident();
    const qint64 writtenBefore = bytesWrittenToStorage();
    const qint64 cpuBefore = processCpuNs();
    QElapsedTimer whole;
    whole.start();
    sinceTick.start();
    ticker.start();
    InitialDownloadWorker *worker = InitialDownloadWorker::start(base);
    QEventLoop done;
    QObject::connect(worker, &InitialDownloadWorker::message, &app, [&](const QString &text) {
        // What the screen does with a message: decode it and read its figure.
        const json::object message = json::parse(text.toStdString()).as_object();
        if (message.at("type") == "progress") {
            ++figures.progressMessages;
            (void)message.at("progress").to_number<double>();
            return;
        }
        last = text;
        done.quit();
    }, Qt::QueuedConnection);
    done.exec();
    figures.wholeNs = whole.nsecsElapsed();
    figures.wholeCpuNs = processCpuNs() - cpuBefore;
    ticker.stop();
    figures.stallNs = longestGapNs;
    figures.peakResident = peakResidentBytes();
    figures.written = bytesWrittenToStorage() - writtenBefore;
    figures.load = loadAverage();
    figures.finished = last.contains(QLatin1String("finish"));

    // The same texts again, replayed, parsed as the download parses a page: into a pool of
    // its own that goes with the page.
    std::vector<QByteArray> pages;
    pages.reserve(urls.size());
    for (const QString &url : urls)
        pages.push_back(fetch(network, url));
    const qint64 parseCpuBefore = processCpuNs();
    QElapsedTimer parse;
    parse.start();
    std::size_t checksum = 0;
    for (const QByteArray &text : pages) {
        checksum += json::parse(std::string_view(text.constData(), size_t(text.size())),
                                json::make_shared_resource<json::monotonic_resource>())
                        .at("data")
                        .as_array()
                        .size();
    }
    figures.parseNs = parse.nsecsElapsed();
    figures.parseCpuNs = processCpuNs() - parseCpuBefore;
    // And with the default allocator, value by value, for comparison.
    QElapsedTimer plainParse;
    plainParse.start();
    for (const QByteArray &text : pages)
        checksum += json::parse(std::string_view(text.constData(), size_t(text.size()))).at("data").as_array().size();
    figures.plainParseNs = plainParse.nsecsElapsed();
    if (checksum != 2 * figures.records)
        std::fprintf(stderr, "the replayed pages differ from the first ones\n");

    {
        LocalStore hub(makeRepositories);
        hub.open(false);
        figures.stored = ServiceLocator::get<UserRepository>(hub)->box<File>().count();
    }
    figures.storeMib = mebibytes(bytesOf(support));
    server.terminate();
    server.waitForFinished(5000);
    return figures;
}

double ms(qint64 ns) { return double(ns) / 1e6; }

void print(const Figures &f)
{
    std::printf("files=%d pages=%zu bytes=%lld records=%zu stored_files=%zu progress_messages=%lld end=%s\n", f.files,
                f.pages, static_cast<long long>(f.bytes), f.records, f.stored, static_cast<long long>(f.progressMessages),
                f.finished ? "finish" : "failed");
    std::printf("  wall: whole_download_ms=%.1f parse_alone_ms=%.1f (default allocator %.1f) ratio=%.2f\n", ms(f.wholeNs),
                ms(f.parseNs), ms(f.plainParseNs), double(f.wholeNs) / double(std::max<qint64>(f.parseNs, 1)));
    std::printf("  cpu: whole_download_ms=%.1f parse_alone_ms=%.1f ratio=%.2f\n", ms(f.wholeCpuNs), ms(f.parseCpuNs),
                double(f.wholeCpuNs) / double(std::max<qint64>(f.parseCpuNs, 1)));
    std::printf("  stall_ms=%.2f peak_resident_mib=%.1f (%s) written_mib=%.1f store_mib=%.1f load_average=%.1f\n",
                ms(f.stallNs), mebibytes(f.peakResident), f.peakOfDownload ? "while downloading" : "since the start",
                mebibytes(f.written), f.storeMib, f.load);
}

const char *verdict(bool met) { return met ? "met" : "missed"; }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool quick = initializeBenchmark(argc, argv);
    std::vector<Figures> runs;
    for (const int files : quick ? std::vector<int>{10000} : std::vector<int>{10000, 100000}) {
        const auto figures = measure(app, files);
        if (!figures)
            return 1;
        print(*figures);
        runs.push_back(*figures);
    }
    std::fflush(stdout);

    const Figures &small = runs.front();
    const Figures &large = runs.back();
    const double cpuRatio = double(small.wholeCpuNs) / double(std::max<qint64>(small.parseCpuNs, 1));
    std::printf("goal cpu within 4x of parse alone at %d: ratio=%.2f %s\n", small.files, cpuRatio, verdict(cpuRatio <= 4));
    if (runs.size() > 1) {
        const double wallGrowth = double(large.wholeNs) / double(std::max<qint64>(small.wholeNs, 1));
        const double cpuGrowth = double(large.wholeCpuNs) / double(std::max<qint64>(small.wholeCpuNs, 1));
        std::printf("goal %d within 11x of %d, wall and cpu: wall=%.2fx cpu=%.2fx %s\n", large.files, small.files,
                    wallGrowth, cpuGrowth, verdict(wallGrowth <= 11 && cpuGrowth <= 11));
    }
    const double writtenRatio = mebibytes(large.written) / std::max(large.storeMib, 0.1);
    std::printf("goal written within 3x of the store at %d: %.1f MiB for %.1f MiB, ratio=%.2f %s\n", large.files,
                mebibytes(large.written), large.storeMib, writtenRatio, verdict(writtenRatio <= 3));
    const double peakMib = mebibytes(large.peakResident);
    std::printf("goal peak resident <= 400 MiB at %d: %.1f MiB %s\n", large.files, peakMib, verdict(peakMib <= 400));
    qint64 stall = 0;
    for (const Figures &f : runs)
        stall = std::max(stall, f.stallNs);
    std::printf("goal stall <= 16 ms: %.2f ms %s\n", ms(stall), verdict(ms(stall) <= 16));
    std::printf("load average %.1f at the end\n", loadAverage());
    std::fflush(stdout);
    benchmark::Shutdown();
    const bool allFinished = std::all_of(runs.begin(), runs.end(), [](const Figures &f) { return f.finished; });
    return allFinished ? 0 : 1;
}
