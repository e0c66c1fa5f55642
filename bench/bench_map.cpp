// The map's costs on the interface thread, and its files query against SQLite 3.
//
//     bench_map [--quick] [Google Benchmark flags]
//
// "box": the map page's query, the files whose location lies within 2 km (north, south,
// east and west) of a tapped point, over the 100 000 files of bench_files, each with its
// own location spread over Tehran. Ours is FileRepository::filesInBox, which decodes the
// files; SQLite joins the same files to a table of locations indexed on latitude and
// reads every column of the rows. Both databases are warm; the goal is at least SQLite's
// speed and one frame (16 ms).
//
// "paint": one frame of a 1600 × 900 map with every tile of the view in memory and 2 000
// file markers on it, painted into an image; the goal is one frame, 16 ms.
//
// "tiles_arrive": a map of 1600 × 900 shown while the tiles of eight views come from a
// tile server on another thread (real PNGs of 512 × 512, drawn like a street map), are
// decoded and drawn as they come. The figure is the longest the interface thread worked on
// one event meanwhile (the application times each); the goal is one frame, 16 ms. Beside
// it: the longest gap of a 1 ms timer on the thread, and the same with nothing to do,
// which is what the machine itself holds the thread for.
//
// "place_answer": a geocoder's answer that ignores the limit, 28 000 places of the service's
// shape in about 2 MB, read into the places a search keeps, as the interface thread reads
// it; the goal is one frame, 16 ms.

#include "BenchArgs.h"
#include "FileBenchData.h"
#include "SqlitePlans.h"
#include "SummaryReporter.h"

#include "BenchReport.h"
#include "common/map/MapGeometry.h"
#include "common/map/TileCache.h"
#include "common/map/TileMapView.h"
#include "common/theme/AppPalette.h"
#include "map/MapFileMarker.h"
#include "map/PlaceSearchClient.h"
#include "platform/KnownFolders.h"
#include "repositories/FileRepository.h"
#include "store/entities/Location.h"

#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>

using namespace dv;
using namespace dv::filebench;

namespace {

constexpr int kFiles = 100000;
constexpr int kWidth = 1600;
constexpr int kHeight = 900;
constexpr int kMarkers = 2000;
constexpr double kFrameMs = 16;
// Tehran, where the files lie.
constexpr double kSouth = 35.62;
constexpr double kNorth = 35.82;
constexpr double kWest = 51.20;
constexpr double kEast = 51.60;

bool g_quick = false;

// The application, timing each event it hands out while asked to: the longest is the
// longest the interface thread worked at one go, whatever else the machine was doing.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!recording || depth > 0)
            return QApplication::notify(receiver, event);
        ++depth;
        QElapsedTimer clock;
        clock.start();
        const bool handled = QApplication::notify(receiver, event);
        longestNs = std::max(longestNs, clock.nsecsElapsed());
        --depth;
        return handled;
    }

    bool recording = false;
    qint64 longestNs = 0;

private:
    int depth = 0;
};

TimedApplication *g_app = nullptr;
QTemporaryDir *g_folder = nullptr;
std::unique_ptr<LocalStore> g_hub;
sqlite3_stmt *g_box = nullptr;
std::vector<QPointF> g_centres;
std::size_t g_checksum = 0;

// The box of 2 km every way around a point, as the map page asks for it.
GeoBox boxAround(QPointF centre)
{
    return GeoBox{.north = destinationPoint(centre, 0).x(),
                  .east = destinationPoint(centre, 90).y(),
                  .south = destinationPoint(centre, 180).x(),
                  .west = destinationPoint(centre, 270).y()};
}

// ---- the files query

// The same File as ours gives, from one row (without its location, which the map reads
// through the relation).
File readRow(sqlite3_stmt *statement)
{
    const auto list = [statement](int column) -> std::optional<QStringList> {
        const auto text = columnText(statement, column);
        if (!text)
            return std::nullopt;
        QStringList items = text->split(QLatin1Char('|'));
        items.removeAll(QString());
        return items;
    };
    File file;
    int c = 0;
    file.id = sqlite3_column_int64(statement, c++);
    file.serverId = columnText(statement, c++);
    file.user.setTargetId(sqlite3_column_int64(statement, c++));
    file.agent.setTargetId(sqlite3_column_int64(statement, c++));
    file.tradeType = sqlite3_column_int64(statement, c++);
    file.propertyType = sqlite3_column_int64(statement, c++);
    file.date = sqlite3_column_int64(statement, c++);
    file.editDate = sqlite3_column_int64(statement, c++);
    file.createDate = columnInteger(statement, c++);
    file.viewCount = sqlite3_column_int64(statement, c++);
    file.isPrivate = sqlite3_column_int(statement, c++) != 0;
    file.draft = sqlite3_column_int(statement, c++) != 0;
    file.recycleBin = sqlite3_column_int(statement, c++) != 0;
    file.label = sqlite3_column_int64(statement, c++);
    file.pin = list(c++);
    file.notSeen = list(c++);
    file.documents = list(c++);
    file.districts = list(c++);
    file.districtNames = columnText(statement, c++);
    file.hashtagNames = columnText(statement, c++);
    file.autoCode = sqlite3_column_int64(statement, c++);
    file.manualCode = columnText(statement, c++);
    file.description = columnText(statement, c++);
    file.address = columnText(statement, c++);
    file.cover = columnText(statement, c++);
    file.area = columnReal(statement, c++);
    file.home = columnReal(statement, c++);
    file.price1 = columnInteger(statement, c++);
    file.price2 = columnInteger(statement, c++);
    file.price3 = columnInteger(statement, c++);
    file.price4 = columnInteger(statement, c++);
    file.loan = columnInteger(statement, c++);
    file.room = columnInteger(statement, c++);
    file.customerName = columnText(statement, c++);
    file.customerMobile = columnText(statement, c++);
    file.toggles = list(c++);
    file.setDbAdStatus(columnInteger(statement, c++));
    file.totalPrice = columnInteger(statement, c++);
    file.location.setTargetId(sqlite3_column_int64(statement, c++));
    return file;
}

std::vector<File> sqliteBox(const GeoBox &box)
{
    sqlite3_reset(g_box);
    sqlite3_bind_double(g_box, 1, box.south);
    sqlite3_bind_double(g_box, 2, box.north);
    sqlite3_bind_double(g_box, 3, box.west);
    sqlite3_bind_double(g_box, 4, box.east);
    sqlite3_bind_int64(g_box, 5, g_account);
    std::vector<File> files;
    while (sqlite3_step(g_box) == SQLITE_ROW)
        files.push_back(readRow(g_box));
    return files;
}

std::vector<File> oursBox(const GeoBox &box)
{
    return ServiceLocator::get<FileRepository>(*g_hub)->filesInBox({}, std::nullopt, std::nullopt, box);
}

void boxOurs(benchmark::State &state)
{
    for (auto _ : state) {
        for (const QPointF &centre : g_centres)
            g_checksum += oursBox(boxAround(centre)).size();
    }
    state.counters["ops"] = double(g_centres.size());
}

void boxSqlite(benchmark::State &state)
{
    for (auto _ : state) {
        for (const QPointF &centre : g_centres)
            g_checksum += sqliteBox(boxAround(centre)).size();
    }
    state.counters["ops"] = double(g_centres.size());
}

// Both must find the same files, or the figures compare different work.
void checkSameFiles()
{
    std::size_t total = 0;
    for (const QPointF &centre : g_centres) {
        std::vector<ObjectId> ours;
        for (const File &file : oursBox(boxAround(centre)))
            ours.push_back(file.id);
        std::vector<ObjectId> theirs;
        for (const File &file : sqliteBox(boxAround(centre)))
            theirs.push_back(file.id);
        std::sort(ours.begin(), ours.end());
        std::sort(theirs.begin(), theirs.end());
        if (ours != theirs || ours.empty())
            throw std::runtime_error("the two databases found different files in a box");
        total += ours.size();
    }
    std::printf("%zu boxes of 2 km hold %zu files in all\n", g_centres.size(), total);
}

void setUpFiles()
{
    g_folder = new QTemporaryDir();
    KnownFolders::setOverride(KnownFolders::Kind::applicationSupport, g_folder->path() + QStringLiteral("/support"));
    g_hub = std::make_unique<LocalStore>(makeRepositories);
    g_hub->open();
    storeOwner(*g_hub);
    std::vector<File> files = makeFiles(kFiles);
    // Every file at its own place in the city; more of them towards its middle, as agencies' are.
    std::mt19937_64 random(59);
    std::normal_distribution<double> across(0, 0.25);
    const auto within = [&](double low, double high) {
        return low + (high - low) * std::clamp(0.5 + across(random), 0.0, 1.0);
    };
    for (File &file : files)
        file.location.setTarget(Location{0, within(kSouth, kNorth), within(kWest, kEast)});
    ServiceLocator::get<FileRepository>(*g_hub)->putMany(files);

    openSqlite(g_folder->path() + QStringLiteral("/files.sqlite"));
    insertSqlite(files);
    exec("CREATE TABLE locations (id INTEGER PRIMARY KEY, lat REAL, lng REAL)");
    exec("ALTER TABLE files ADD COLUMN locationId INTEGER");
    sqlite3_stmt *location = prepare("INSERT INTO locations (id, lat, lng) VALUES (?,?,?)");
    sqlite3_stmt *link = prepare("UPDATE files SET locationId = ? WHERE id = ?");
    exec("BEGIN");
    for (const File &file : files) {
        const auto target = file.location.target();
        sqlite3_bind_int64(location, 1, target->id);
        sqlite3_bind_double(location, 2, *target->lat);
        sqlite3_bind_double(location, 3, *target->lng);
        check(sqlite3_step(location), "location");
        sqlite3_reset(location);
        sqlite3_bind_int64(link, 1, target->id);
        sqlite3_bind_int64(link, 2, file.id);
        check(sqlite3_step(link), "link");
        sqlite3_reset(link);
    }
    exec("COMMIT");
    sqlite3_finalize(location);
    sqlite3_finalize(link);
    exec("CREATE INDEX locations_lat ON locations(lat)");
    exec("CREATE INDEX files_locationId ON files(locationId)");
    exec("ANALYZE");

    // The owner's own files, no drafts, nothing in the bin, offers only: what the map shows
    // the agency's manager when no trade is chosen.
    const std::string sql = std::string("SELECT ") + "files.id, " + kColumns
                            + ", files.locationId FROM locations JOIN files ON files.locationId = locations.id "
                              "WHERE locations.lat BETWEEN ?1 AND ?2 AND locations.lng BETWEEN ?3 AND ?4 "
                              "AND files.userId = ?5 AND files.recycleBin = 0 AND files.draft = 0 "
                              "AND files.tradeType <= 4";
    g_box = prepare(sql.c_str());
    for (int i = 0; i < 20; ++i) {
        g_centres.push_back(QPointF(kSouth + (kNorth - kSouth) * (0.2 + 0.03 * i),
                                    kWest + (kEast - kWest) * (0.75 - 0.025 * i)));
    }
    checkSameFiles();
}

// ---- painting

// A tile that looks like a street map: a ground, blocks, roads and names.
QImage streetTile(int seed, int side)
{
    QImage tile(side, side, QImage::Format_RGB32);
    std::mt19937 random(seed);
    const auto pick = [&](int below) { return int(random() % unsigned(below)); };
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(tile.rect(), QColor(242, 239, 233));
    for (int i = 0; i < 24; ++i) {
        QPainterPath block;
        block.addRoundedRect(QRectF(pick(side), pick(side), 20 + pick(90), 20 + pick(90)), 4, 4);
        painter.fillPath(block, QColor(220 + pick(20), 215 + pick(20), 205 + pick(20)));
    }
    for (int i = 0; i < 14; ++i) {
        painter.setPen(QPen(i % 4 == 0 ? QColor(252, 214, 164) : Qt::white, 4 + pick(10), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(pick(side), pick(side)), QPointF(pick(side), pick(side)));
    }
    painter.setPen(QColor(90, 90, 90));
    painter.setFont(QFont(QStringLiteral("sans"), 14));
    for (int i = 0; i < 6; ++i)
        painter.drawText(QPointF(pick(side - 80), 20 + pick(side - 20)), QStringLiteral("خیابان %1").arg(pick(100)));
    painter.end();
    return tile;
}

QPointF cityCentre() { return QPointF(35.7575, 51.4098); }

void paintMap(benchmark::State &state)
{
    QTemporaryDir folder;
    TileCache cache(folder.path());
    MapController controller;
    controller.moveTo(cityCentre(), 14);
    TileMapView::Options options;
    options.cache = &cache;
    options.urls = TileUrlBuilder(QStringLiteral("http://127.0.0.1:9"));
    TileMapView view(&controller, options);
    view.resize(kWidth, kHeight);
    for (const TileKey &key : view.visibleTiles())
        cache.keep(key, streetTile(key.x * 31 + key.y, 256));
    std::mt19937_64 random(2000);
    std::vector<TileMapView::Marker> markers;
    for (int i = 0; i < kMarkers; ++i) {
        MapFileItem item;
        item.fileId = i + 1;
        item.tradeType = 1 + qint64(random() % 4);
        item.colour = markerColourOfTrade(item.tradeType);
        item.position = view.pointAt(QPointF(double(random() % kWidth), double(random() % kHeight)));
        markers.push_back(MapFileMarker::of(item, 1.0));
    }
    view.setMarkers(std::move(markers));
    QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    // The first frame makes the shared marker picture.
    view.render(&frame);
    for (auto _ : state) {
        view.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["ops"] = 1;
}

// ---- tiles arriving

// A tile server on a thread of its own: every GET is answered with one of its PNGs, kept
// alive for the next request, as a real tile service does.
class TileServer : public QObject {
public:
    explicit TileServer(std::vector<QByteArray> tiles) : m_tiles(std::move(tiles)) {}

    quint16 start()
    {
        m_server = new QTcpServer(this);
        m_server->listen(QHostAddress::LocalHost);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection()) {
                auto *pending = new QByteArray;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, pending] {
                    pending->append(socket->readAll());
                    qsizetype end;
                    while ((end = pending->indexOf("\r\n\r\n")) >= 0) {
                        const QByteArray head = pending->left(end);
                        pending->remove(0, end + 4);
                        const QByteArray &body = m_tiles[qHash(head) % m_tiles.size()];
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: "
                                      + QByteArray::number(body.size()) + "\r\n\r\n");
                        socket->write(body);
                    }
                });
                connect(socket, &QTcpSocket::disconnected, socket, [socket, pending] {
                    delete pending;
                    socket->deleteLater();
                });
            }
        });
        return m_server->serverPort();
    }

private:
    std::vector<QByteArray> m_tiles;
    QTcpServer *m_server = nullptr;
};

struct ArrivalRound {
    double longestHoldMs = 0;
    double longestEventMs = 0;
    int tiles = 0;
    double ms = 0;
};

// The longest gap of a 1 ms timer of the interface thread while nothing else runs on it:
// what the machine itself holds the thread for, to read the figures of the rounds against.
double idleHoldMs(int ms)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    beat.start();
    QTest::qWait(ms);
    return double(longest) / 1e6;
}

// One view's tiles from an empty cache to all drawn, with the longest gap of a 1 ms timer
// of the interface thread.
ArrivalRound tilesArrive(TileMapView &view, MapController &controller, TileCache &cache, QPointF centre, double zoom)
{
    cache.clearMemory();
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    beat.start();
    g_app->longestNs = 0;
    g_app->recording = true;
    controller.moveTo(centre, zoom);
    const int wanted = int(view.visibleTiles().size());
    if (!QTest::qWaitFor([&] { return view.loader().pending() == 0 && view.loader().fetching() == 0; }, 30000))
        std::printf("tiles_arrive: tiles still loading after 30 s; this round's times are short of them\n");
    // The last tiles' frame too.
    QTest::qWait(50);
    g_app->recording = false;
    beat.stop();
    cache.waitForWorkers();
    return {double(longest) / 1e6, double(g_app->longestNs) / 1e6, wanted, double(clock.nsecsElapsed()) / 1e6};
}

ArrivalRound g_arrivals;
double g_idleHoldMs = 0;

void measureArrivals()
{
    std::vector<QByteArray> tiles;
    for (int i = 0; i < 24; ++i) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        streetTile(1000 + i, 512).save(&buffer, "PNG");
        tiles.push_back(bytes);
    }
    qint64 total = 0;
    for (const QByteArray &tile : tiles)
        total += tile.size();
    std::printf("tile server: %zu PNGs of 512 x 512, %.0f KiB each on average\n", tiles.size(),
                double(total) / double(tiles.size()) / 1024.0);
    QThread thread;
    thread.start();
    auto *server = new TileServer(std::move(tiles));
    server->moveToThread(&thread);
    quint16 port = 0;
    QMetaObject::invokeMethod(server, [&] { port = server->start(); }, Qt::BlockingQueuedConnection);

    QTemporaryDir folder;
    TileCache cache(folder.path());
    MapController controller;
    TileMapView::Options options;
    options.cache = &cache;
    options.urls = TileUrlBuilder(QStringLiteral("http://127.0.0.1:%1").arg(port));
    TileMapView view(&controller, options);
    view.resize(kWidth, kHeight);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        std::printf("tiles_arrive: the map was never shown; its rounds paint nothing\n");
    const int rounds = g_quick ? 3 : 8;
    g_idleHoldMs = idleHoldMs(600);
    std::printf("tiles_arrive idle: longest hold %.1f ms with nothing to do\n", g_idleHoldMs);
    for (int round = 0; round < rounds; ++round) {
        const QPointF centre(35.70 + 0.02 * round, 51.30 + 0.03 * round);
        const ArrivalRound one = tilesArrive(view, controller, cache, centre, 13 + round % 4);
        std::printf("tiles_arrive round %d: %d tiles in %.0f ms, longest hold %.1f ms, longest event %.1f ms\n",
                    round + 1, one.tiles, one.ms, one.longestHoldMs, one.longestEventMs);
        g_arrivals.longestHoldMs = std::max(g_arrivals.longestHoldMs, one.longestHoldMs);
        g_arrivals.longestEventMs = std::max(g_arrivals.longestEventMs, one.longestEventMs);
        g_arrivals.tiles += one.tiles;
        g_arrivals.ms += one.ms;
    }
    view.hide();
    QMetaObject::invokeMethod(server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

// 28 000 places of the geocoder's shape, about 2 MB.
QByteArray longPlaceAnswer()
{
    QByteArray body = "[";
    for (int i = 0; i < 28000; ++i) {
        if (i)
            body += ',';
        body += R"({"lat":"35.7","lon":"51.4","display_name":"Vanak )" + QByteArray::number(i)
                + R"(","address":{"road":"Sadra"}})";
    }
    return body + "]";
}

void placeAnswer(benchmark::State &state)
{
    static const QByteArray body = longPlaceAnswer();
    for (auto _ : state) {
        const auto places = PlaceSearchClient::readAnswer(body);
        g_checksum += places ? places->size() : 0;
        benchmark::DoNotOptimize(places);
    }
    state.counters["ops"] = 1;
    state.counters["answer_kb"] = double(body.size()) / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    g_app = &app;
    g_quick = initializeBenchmark(argc, argv);
    loadPaletteColors();
    setUpFiles();
    const int rounds = g_quick ? 3 : 20;
    for (bool ours : {true, false}) {
        benchmark::RegisterBenchmark(ours ? "box/ours" : "box/sqlite", ours ? boxOurs : boxSqlite)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(rounds);
    }
    benchmark::RegisterBenchmark("paint", paintMap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(g_quick ? 10 : 60);
    benchmark::RegisterBenchmark("place_answer", placeAnswer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(g_quick ? 10 : 50);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    measureArrivals();

    const double ours = reporter.nanos("box/ours");
    printCase("box", "ours", ours, reporter.nanos("box/sqlite"), 1);
    std::printf("box ms=%.2f goal_ms=%.0f %s\n", ours / 1e6, kFrameMs, ours / 1e6 <= kFrameMs ? "met" : "missed");
    const double paint = reporter.nanos("paint") / 1e6;
    std::printf("paint ms=%.2f goal_ms=%.0f %s\n", paint, kFrameMs, paint <= kFrameMs ? "met" : "missed");
    const double places = reporter.nanos("place_answer") / 1e6;
    std::printf("place_answer ms=%.3f goal_ms=%.0f %s\n", places, kFrameMs, places <= kFrameMs ? "met" : "missed");
    std::printf("tiles_arrive tiles=%d longest_event_ms=%.1f goal_ms=%.0f %s (longest_hold_ms=%.1f, idle_hold_ms=%.1f)\n",
                g_arrivals.tiles, g_arrivals.longestEventMs, kFrameMs, g_arrivals.longestEventMs <= kFrameMs ? "met" : "missed",
                g_arrivals.longestHoldMs, g_idleHoldMs);
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("load average %.1f while measured\n", load[0]);
    std::fflush(stdout);
    sqlite3_finalize(g_box);
    sqlite3_close(g_sqlite);
    g_hub.reset();
    delete g_folder;
    benchmark::Shutdown();
    return g_checksum == 0 ? 1 : 0;
}
