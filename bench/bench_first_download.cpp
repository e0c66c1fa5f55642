// The first download of a large agency, and how long the interface thread is held up.
//
//     bench_first_download [--quick]
//
// The local server generates an agency of 100 000 property files (10 000 with --quick)
// with its agents, contacts, districts, notes, seen lists and note threads, and serves
// them in pages of 500. The whole download (fetch, parse, map, store) runs in the worker
// thread while the interface thread receives every progress message as the screen does
// and a 1 ms timer records the longest gap between its ticks. Every page is fetched once
// before, so the server replays the kept texts to the download instead of serialising
// them again, and those texts are parsed with Boost.JSON alone, into a pool per page as the
// download parses them: that is the comparison (the default allocator's figure is printed too).
// Goals: the whole download within 2x of the parse alone, and no gap above one frame (16 ms).
//
// Prints the figures, then: first_download ratio=<whole / parse alone> stall_ms=<gap>.

#include "BenchArgs.h"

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

#include <cstdio>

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool quick = initializeBenchmark(argc, argv);
    const int files = quick ? 10000 : 100000;

    QTemporaryDir folder;
    KnownFolders::setOverride(KnownFolders::Kind::applicationSupport, folder.path() + QStringLiteral("/support"));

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
        return 1;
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
    // download, and these same texts are then parsed alone.
    std::vector<QByteArray> pages;
    qint64 bytes = 0;
    for (const char *path : kPaths) {
        for (int n = 1;; ++n) {
            QByteArray text = fetch(network, base + QStringLiteral("v1/initial/%1?page=%2").arg(QLatin1String(path)).arg(n));
            const auto records = json::parse(std::string_view(text.constData(), size_t(text.size()))).at("data").as_array().size();
            bytes += text.size();
            pages.push_back(std::move(text));
            if (records < 500)
                break;
        }
    }

    // The whole download, with the interface thread's longest gap.
    qint64 longestGapNs = 0;
    qint64 progressMessages = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(1);
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGapNs = std::max(longestGapNs, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });
    QString last;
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
            ++progressMessages;
            (void)message.at("progress").to_number<double>();
            return;
        }
        last = text;
        done.quit();
    }, Qt::QueuedConnection);
    done.exec();
    const qint64 wholeNs = whole.nsecsElapsed();
    const qint64 wholeCpuNs = processCpuNs() - cpuBefore;
    ticker.stop();

    // Parsed as the download parses a page: into a pool of its own that goes with the page.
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
    const qint64 parseNs = parse.nsecsElapsed();
    const qint64 parseCpuNs = processCpuNs() - parseCpuBefore;
    // And with the default allocator, value by value, for comparison.
    QElapsedTimer plainParse;
    plainParse.start();
    std::size_t plainChecksum = 0;
    for (const QByteArray &text : pages)
        plainChecksum += json::parse(std::string_view(text.constData(), size_t(text.size()))).at("data").as_array().size();
    const qint64 plainParseNs = plainParse.nsecsElapsed();

    std::size_t stored = 0;
    {
        LocalStore hub(makeRepositories);
        hub.open(false);
        stored = ServiceLocator::get<UserRepository>(hub)->box<File>().count();
    }
    server.terminate();
    server.waitForFinished(5000);

    const double ratio = double(wholeNs) / double(std::max<qint64>(parseNs, 1));
    const double stallMs = double(longestGapNs) / 1e6;
    std::printf("files=%d pages=%zu bytes=%lld records=%zu stored_files=%zu progress_messages=%lld\n", files,
                pages.size(), static_cast<long long>(bytes), checksum, stored, static_cast<long long>(progressMessages));
    std::printf("whole_download_ms=%.1f parse_alone_ms=%.1f (default allocator %.1f, %zu records) end=%s\n",
                double(wholeNs) / 1e6, double(parseNs) / 1e6, double(plainParseNs) / 1e6, plainChecksum,
                last.toUtf8().constData());
    std::printf("cpu: whole_download_ms=%.1f parse_alone_ms=%.1f ratio=%.2f\n", double(wholeCpuNs) / 1e6,
                double(parseCpuNs) / 1e6, double(wholeCpuNs) / double(std::max<qint64>(parseCpuNs, 1)));
    std::printf("first_download ratio=%.2f stall_ms=%.2f\n", ratio, stallMs);
    std::printf("goal ratio<=2: %s; goal stall<=16ms: %s\n", ratio <= 2 ? "met" : "missed", stallMs <= 16 ? "met" : "missed");
    std::fflush(stdout);
    benchmark::Shutdown();
    return last.contains(QLatin1String("finish")) ? 0 : 1;
}
