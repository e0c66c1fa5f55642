// Memory that comes back: a binder of 1 000 files opened in its list page, paged through
// to its end and drawn, the details pager opened on ten of its files and drawn, then
// everything closed, again and again, in the real widgets offscreen.
//
//     bench_soak [--quick] [--rounds=N]
//
// Prints the resident memory after each round and the goal: after the last round within
// 10 MiB of after the first (50 rounds; --quick: 10). The time of a round is printed for
// reading only. First, 120 mouse-wheel steps over the same list page, each timed from
// the event to its drawn frame, against one frame (16 ms) for the longest.

#include "BenchReport.h"

#include "common/desktop/AppGlobals.h"
#include "common/state/PageEventRegistry.h"
#include "common/theme/AppPalette.h"
#include "files/details/FileDetailsPage.h"
#include "files/listpage/FileListPage.h"
#include "files/listpage/FileTableView.h"
#include "widgets/filecard/ItemPaintCache.h"
#include "widgets/filecard/ListPageRules.h"
#include "platform/KnownFolders.h"
#include "platform/MemoryReturn.h"
#include "repositories/BinderRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "server/ApiSession.h"
#include "services/files/FileListArgs.h"
#include "store/LocalStore.h"
#include "store/SettingsStore.h"
#include "store/entities/Contact.h"
#include "store/entities/FileItemTemplate.h"
#include "store/entities/FormToggle.h"
#include "store/entities/Settings.h"
#include "store/entities/User.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <boost/json/parse.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

using namespace dv;
using namespace Qt::StringLiterals;

namespace {

constexpr int kFiles = 1000;
constexpr int kDetailsOpened = 10;
constexpr int kCovers = 60;
constexpr double kGoalMiB = 10;

struct Agency {
    QTemporaryDir folder;
    std::unique_ptr<LocalStore> hub;
    std::unique_ptr<ApiSession> session;
    PageEventRegistry bus;
    std::shared_ptr<Settings> settings;
    qint64 binder = 0;
};

// Runs the event loop until done says so; the pages load through their holders' tasks
// and timers. A state that never comes is a broken run, not a slow one.
void waitFor(const std::function<bool()> &done, const char *what)
{
    QDeadlineTimer deadline(60000);
    while (!done()) {
        if (deadline.hasExpired())
            throw std::runtime_error(std::string("gave up waiting: ") + what);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Lets the pages closed with deleteLater go, and what they posted run out.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void makeAgency(Agency &agency)
{
    KnownFolders::setOverride(KnownFolders::Kind::applicationSupport, agency.folder.path() + u"/support"_s);
    agency.hub = std::make_unique<LocalStore>(makeRepositories);
    agency.hub->open();
    const auto users = ServiceLocator::get<UserRepository>(*agency.hub);
    User owner;
    owner.serverId = u"u-1"_s;
    owner.userType = UserType::user;
    owner.current = true;
    users->save(owner);
    agency.hub->reloadCurrentUser();
    for (qint64 code : {50, 51, 52}) {
        FormToggle toggle;
        toggle.key = code;
        toggle.parentKey = u"property"_s;
        toggle.title = QString::number(code);
        users->put(toggle);
    }
    // Covers as an agency's files have them: photos on disk, a few shared by many files.
    QStringList covers;
    for (int i = 0; i < kCovers; ++i) {
        QImage photo(1024, 768, QImage::Format_RGB32);
        photo.fill(QColor::fromHsv(i * 360 / kCovers, 120, 200));
        QPainter painter(&photo);
        painter.fillRect(QRect(100 + i * 10, 100, 400, 300), QColor::fromHsv((i * 97) % 360, 200, 120));
        painter.end();
        covers << agency.folder.path() + u"/cover-"_s + QString::number(i) + u".jpg"_s;
        photo.save(covers.back(), "JPG", 85);
    }
    const QStringList names{u"مریم رضایی"_s, u"علی کاظمی"_s, u"زهرا احمدی"_s, u"حسین کریمی"_s};
    std::vector<File> files(kFiles);
    for (int i = 0; i < kFiles; ++i) {
        File &file = files[std::size_t(i)];
        file.serverId = u"f-"_s + QString::number(i);
        file.autoCode = 1000 + i;
        file.tradeType = 1;
        file.propertyType = 50;
        file.user.setTargetId(owner.id);
        file.label = i % 7;
        file.date = 1700000000000 - qint64(i) * 3600000;
        file.editDate = file.date;
        file.area = 90 + i % 50;
        file.room = 1 + i % 4;
        file.price1 = 45000000 + i;
        file.price2 = 4500000000 + i;
        file.address = u"تهران، خیابان ولیعصر، کوچه "_s + QString::number(i % 40);
        file.districtNames = u"ونک#,#,#,#"_s;
        file.description = u"آپارتمان نورگیر و بازسازی شده، "_s + QString::number(i);
        if (i % 4 != 3)
            file.documents = QStringList{covers[i % kCovers]};
        Contact contact;
        contact.fullName = names[i % names.size()] + u' ' + QString::number(i);
        file.customer.setTarget(contact);
    }
    ServiceLocator::get<FileRepository>(*agency.hub)->putMany(files);
    agency.binder = ServiceLocator::get<BinderRepository>(*agency.hub)
                        ->upsertFromJson(boost::json::parse(R"({"_id":"b-1","title":"فروش آپارتمان","trade_ref":1,)"
                                                            R"("property_ref":50,"color":3,"access":[]})")
                                             .as_object())
                        .id;
    auto look = std::make_shared<FileItemTemplate>();
    ServiceLocator::get<SettingsStore>(*agency.hub)->put(*look);
    agency.settings = std::make_shared<Settings>();
    agency.settings->fileItemTemplate.setTarget(look);
    ServiceLocator::get<SettingsStore>(*agency.hub)->save(*agency.settings);
    AppGlobals::setAppSettings(agency.settings);
    agency.session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                  u"http://127.0.0.1:9/"_s);
}

// One round: the binder's list paged through to its end, ten files in the details pager,
// and everything closed again.
void round(Agency &agency)
{
    FileListArgs args;
    args.dravonelId = agency.binder;
    args.tradeType = 1;
    args.propertyType = 50;
    args.pageTitle = u"فروش آپارتمان"_s;
    auto list = std::make_unique<FileListPage>(FileListServices{*agency.hub, *agency.session, agency.bus},
                                               FileActionServices{}, args.jsonText());
    list->resize(1600, 900);
    list->show();
    waitFor([&] { return list->state().status != FileListStatus::open; }, "the binder's list");
    // A screen at a time, each drawn, to the end; the list reads its next page on the way.
    FileTableView *grid = list->listBody()->grid();
    QScrollBar *bar = grid->verticalScrollBar();
    for (;;) {
        list->grab();
        if (bar->value() >= bar->maximum() && !list->state().hasMore)
            break;
        const std::size_t had = list->state().files.size();
        bar->setValue(std::min(bar->maximum(), bar->value() + grid->viewport()->height()));
        if (bar->value() >= bar->maximum() && list->state().hasMore)
            waitFor([&] { return list->state().files.size() > had || !list->state().hasMore; }, "the next page");
    }
    if (list->state().files.size() != std::size_t(kFiles))
        throw std::runtime_error("the list did not reach all of the binder's files");
    for (int k = 0; k < kDetailsOpened; ++k) {
        const FileViewModel &file = list->state().files[std::size_t(k * (kFiles / kDetailsOpened))];
        const QString params = detailsQueryFor(list->state(), file).jsonText();
        auto details = std::make_unique<FileDetailsPage>(
            FileDetailsServices{*agency.hub, *agency.session, {}, [](const QString &) {}}, params);
        details->resize(1600, 900);
        details->show();
        waitFor([&] { return details->bloc().state().status != FileDetailsStatus::open; }, "the details pager");
        details->grab();
        details.reset();
        settle();
    }
    list.reset();
    settle();
}

class PaintCount : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// Mouse-wheel steps down the binder's list page and back up, each timed from the event
// to its drawn frame: what the interface thread spends on one step, saving the binder's
// place included. Returns the longest step in milliseconds; mean is the average.
double wheelSteps(Agency &agency, double &mean)
{
    FileListArgs args;
    args.dravonelId = agency.binder;
    args.tradeType = 1;
    args.propertyType = 50;
    auto list = std::make_unique<FileListPage>(FileListServices{*agency.hub, *agency.session, agency.bus},
                                               FileActionServices{}, args.jsonText());
    list->resize(1600, 900);
    list->show();
    waitFor([&] { return list->state().status != FileListStatus::open; }, "the binder's list");
    QWidget *viewport = list->listBody()->grid()->viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    list->grab();
    double longest = 0;
    double total = 0;
    PaintCount paints;
    viewport->installEventFilter(&paints);
    const int steps = 120;
    for (int i = 0; i < steps; ++i) {
        const int notch = i < steps / 2 ? -120 : 120;
        QElapsedTimer took;
        took.start();
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, notch), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        const int painted = paints.count;
        QApplication::sendEvent(viewport, &event);
        // The step's posted work, the update of the window among it.
        QCoreApplication::sendPostedEvents();
        if (paints.count == painted)
            viewport->repaint();
        const double ms = double(took.nsecsElapsed()) / 1e6;
        longest = std::max(longest, ms);
        total += ms;
        QCoreApplication::processEvents();
    }
    mean = total / steps;
    viewport->removeEventFilter(&paints);
    list.reset();
    settle();
    return longest;
}

int roundsFrom(int argc, char **argv, bool &quick)
{
    int rounds = 50;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
            rounds = 10;
        } else if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
            rounds = std::max(2, std::atoi(argv[i] + 9));
        }
    }
    return rounds;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the application starts.
    returnLargeBlocksToSystem();
    QApplication app(argc, argv);
    bool quick = false;
    const int rounds = roundsFrom(argc, argv, quick);
    loadPaletteColors();
    Agency agency;
    makeAgency(agency);
    double meanStep = 0;
    const double longestStep = wheelSteps(agency, meanStep);
    std::printf("wheel_step longest_ms=%.2f mean_ms=%.2f goal_ms<=16 %s\n", longestStep, meanStep,
                longestStep <= 16 ? "met" : "missed");
    std::printf("start rss_mib=%.1f\n", mebibytes(residentBytes()));
    double first = 0;
    double last = 0;
    for (int n = 1; n <= rounds; ++n) {
        QElapsedTimer took;
        took.start();
        round(agency);
        last = mebibytes(residentBytes());
        if (n == 1)
            first = last;
        // Widgets still alive after everything closed would be pages or cards kept by something.
        std::printf("round %d rss_mib=%.1f ms=%lld widgets=%lld texts=%d stamps_kib=%lld\n", n, last,
                    static_cast<long long>(took.elapsed()), static_cast<long long>(QApplication::allWidgets().size()),
                    ItemPaintCache::textCount(), static_cast<long long>(ItemPaintCache::stampBytes() / 1024));
        std::fflush(stdout);
    }
    const double grown = last - first;
    std::printf("soak rounds=%d first_mib=%.1f last_mib=%.1f grown_mib=%.1f goal_mib<=%.0f %s\n", rounds, first, last,
                grown, kGoalMiB, grown <= kGoalMiB ? "met" : "missed");
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("load average %.1f while measured\n", load[0]);
    AppGlobals::setAppSettings(nullptr);
    agency.session.reset();
    agency.hub.reset();
    return 0;
}
