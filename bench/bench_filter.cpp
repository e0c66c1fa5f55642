// The count behind the filter page's "ذخیره فیلترها" for an agent, who counts only the files
// of the binders he may see: our count against the plain counts of those binders.
//
//     bench_filter [--quick] [Google Benchmark flags]
//
// The agency of bench_files (100 000 property files) and one wardrobe of 20 binders of sale
// flats opened to the agent, each with one to four criteria (a first-price range, a
// district, a colour label, a room range). The filter asks for an area range. Ours is the
// agent's count: each file once that lies in any of the binders and that the filter
// selects, with a turn of the event loop after each binder. The comparison is the sum of
// the 20 binders' plain counts (countFilesMatching of the filter and the binder's own
// criteria), which counts a file in two binders twice: the least work the count can do.
//
// Prints: filter_count ours_ns=<per count> plain_ns=<per 20 counts> ratio=<ours/plain>
// goal=2, and the longest stretch of the count in which the event loop could not run,
// against one frame (16 ms), by the clock and by the thread's processor time.

#include "BenchArgs.h"
#include "BenchReport.h"
#include "LoopGaps.h"
#include "FileBenchData.h"
#include "SummaryReporter.h"

#include "services/files/FileService.h"
#include "services/wardrobes/ShelfService.h"
#include "filter/FilterBloc.h"
#include "platform/KnownFolders.h"
#include "repositories/BinderRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/ShelfRepository.h"
#include "server/ApiSession.h"
#include "store/entities/DravonelFilter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <algorithm>
#include <cstdio>

using namespace dv;
using namespace dv::filebench;
namespace json = boost::json;

namespace {

constexpr int kBinders = 20;
constexpr double kGoalRatio = 2;
constexpr double kFrameMs = 16;

bool g_quick = false;
QTemporaryDir *g_folder = nullptr;
std::unique_ptr<LocalStore> g_hub;
std::unique_ptr<ApiSession> g_session;
std::size_t g_checksum = 0;
double g_longestSliceMs = 0;
double g_longestSliceCpuMs = 0;

const std::vector<FilterCriterion> kFilter{FilterCriterion::make(QStringLiteral("meter.area"), QStringLiteral("60"),
                                                                 QStringLiteral("300"))};

json::object filterItem(const char *key, const QString &v1, const std::optional<QString> &v2 = std::nullopt)
{
    json::object value{{"value_1", v1.toStdString()}};
    if (v2)
        value["value_2"] = v2->toStdString();
    return json::object{{"key", key}, {"value", value}};
}

void makeAgentAndBinders()
{
    User agent;
    agent.serverId = QStringLiteral("a-reza");
    agent.fullName = QStringLiteral("رضا محمدی");
    agent.userType = UserType::agent;
    agent.agentType = AgentType::agent;
    agent.parent.setTargetId(g_account);
    const auto users = ServiceLocator::get<UserRepository>(*g_hub);
    users->save(agent);
    for (User user : users->getAll<User>()) {
        user.current = user.id == agent.id;
        users->save(user);
    }
    g_hub->reloadCurrentUser();

    std::mt19937_64 random(7);
    json::array ids;
    const auto binders = ServiceLocator::get<BinderRepository>(*g_hub);
    for (int i = 0; i < kBinders; ++i) {
        const qint64 low = qint64(2 + random() % 20) * 1000000000;
        json::array filter;
        filter.push_back(filterItem("price.price_1", QString::number(low),
                                    QString::number(low + qint64(10 + random() % 30) * 1000000000)));
        if (i % 4 >= 1)
            filter.push_back(filterItem("district_array", QStringLiteral("#,#,#,#")
                                                              + districtId(int(random() % kDistricts.size()))));
        if (i % 4 >= 2)
            filter.push_back(filterItem("label", QString::number(1 + random() % 6)));
        if (i % 4 >= 3)
            filter.push_back(filterItem("info.room", QStringLiteral("1"), QStringLiteral("4")));
        const std::string id = "b-" + std::to_string(i);
        binders->upsertFromJson(json::object{{"_id", id}, {"trade_ref", 1}, {"property_ref", 1}, {"color", 1 + i},
                                             {"filter", filter}, {"access", json::array{"a-reza"}}});
        ids.push_back(json::string(id));
    }
    ServiceLocator::get<ShelfRepository>(*g_hub)->upsertFromJson(json::object{
        {"_id", "s-bench"}, {"name", "کمد"}, {"type", 1}, {"access", json::array{"a-reza"}}, {"dravonel", ids}});
}

// The agent's count, with a zero timer that measures how long the loop waits between turns.
quint64 agentCount()
{
    LoopGaps gaps;
    const quint64 count = QCoro::waitFor(countMatchingFiles(*g_session, *g_hub, kFilter, 1, 1));
    gaps.stop();
    g_longestSliceMs = std::max(g_longestSliceMs, gaps.longestMs());
    g_longestSliceCpuMs = std::max(g_longestSliceCpuMs, gaps.longestCpuMs());
    return count;
}

quint64 plainCounts()
{
    const FileService files(*g_session, *g_hub, FileService::signedInUserTokens(*g_hub));
    quint64 total = 0;
    for (const BinderViewModel &binder : ShelfService(*g_session, *g_hub).visibleBinders()) {
        std::vector<FilterCriterion> criteria = kFilter;
        for (const DravonelFilter &filter : binder.binder().filters)
            criteria.push_back(FilterCriterion::fromBinderFilter(filter));
        total += files.countFilesMatching(criteria, binder.binder().tradeType, binder.binder().propertyType);
    }
    return total;
}

void countOurs(benchmark::State &state)
{
    for (auto _ : state)
        g_checksum += agentCount();
    state.counters["ops"] = 1;
}

void countPlain(benchmark::State &state)
{
    for (auto _ : state)
        g_checksum += plainCounts();
    state.counters["ops"] = 1;
}

void setUp()
{
    g_folder = new QTemporaryDir();
    KnownFolders::setOverride(KnownFolders::Kind::applicationSupport, g_folder->path() + QStringLiteral("/support"));
    g_hub = std::make_unique<LocalStore>(makeRepositories);
    g_hub->open();
    g_session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    storeOwner(*g_hub);
    std::vector<File> files = makeFiles(100000);
    ServiceLocator::get<FileRepository>(*g_hub)->putMany(files);
    makeAgentAndBinders();
    if (ShelfService(*g_session, *g_hub).visibleBinders().size() != std::size_t(kBinders))
        throw std::runtime_error("the agent does not see the binders");
    const quint64 ours = agentCount();
    const quint64 plain = plainCounts();
    // The distinct files can be fewer than the binders' counts together, never more.
    if (ours == 0 || ours > plain)
        throw std::runtime_error("the count and the binders' counts disagree");
    std::printf("%d binders: %llu distinct files, %llu in the binders' counts together\n", kBinders,
                static_cast<unsigned long long>(ours), static_cast<unsigned long long>(plain));
    g_longestSliceMs = 0;
    g_longestSliceCpuMs = 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    g_quick = initializeBenchmark(argc, argv);
    setUp();
    for (bool ours : {true, false}) {
        auto *benchmark = benchmark::RegisterBenchmark(ours ? "filter_count/ours" : "filter_count/plain",
                                                       ours ? countOurs : countPlain);
        benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(g_quick ? 3 : 10);
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.nanos("filter_count/ours");
    const double plain = reporter.nanos("filter_count/plain");
    const double ratio = plain > 0 ? ours / plain : 0.0;
    std::printf("filter_count ours_ns=%.0f plain_ns=%.0f ratio=%.2f goal=%.0f %s\n", ours, plain, ratio, kGoalRatio,
                ratio <= kGoalRatio ? "met" : "missed");
    std::printf("filter_count longest_slice_ms=%.1f longest_slice_cpu_ms=%.1f goal_ms=%.0f %s\n", g_longestSliceMs,
                g_longestSliceCpuMs, kFrameMs, g_longestSliceMs < kFrameMs ? "met" : "missed");
    printLoadAverage();
    std::fflush(stdout);
    g_hub.reset();
    delete g_folder;
    benchmark::Shutdown();
    return g_checksum == 0 ? 1 : 0;
}
