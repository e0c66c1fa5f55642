// The bulk sending's recipients: a tap on a group of 10 000 contacts with 5 000 numbers
// already listed (half of the group among them), and the number list filtered as the
// user types, over 15 000 numbers.
//
//     bench_sms [--quick] [Google Benchmark flags]
//
// "group_tap": the chip's work, one store query for the group and a set test per number.
// "group_tap/list_search": the same numbers added with a walk of the list per number, as
//   a plain list would do it, for comparison.
// "number_filter": the number list's model shown anew for a typed "123".
// Printed after the runs: one line per case with its goal (the tap within 100 ms, the
// filter within a frame of 16 ms).

#include "BenchArgs.h"
#include "BenchReport.h"
#include "SummaryReporter.h"

#include "repositories/ContactRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "services/contacts/PhoneBookLocalSource.h"
#include "settings/sms/PhoneNumberListPage.h"
#include "settings/sms/SmsRecipients.h"
#include "platform/KnownFolders.h"
#include "store/LocalStore.h"
#include "store/entities/Contact.h"
#include "store/entities/User.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

using namespace dv;
using namespace Qt::StringLiterals;

namespace {

constexpr int kGroup = 10000;
constexpr int kListed = 5000;
constexpr int kFiltered = 15000;

QTemporaryDir *g_folder = nullptr;
std::unique_ptr<LocalStore> g_hub;
QStringList g_listed;   // the numbers already in, half of them the group's
QStringList g_filtered; // the number list's 15 000
std::size_t g_checksum = 0;

QString mobile(std::mt19937_64 &random)
{
    return u"09%1"_s.arg(qint64(100000000 + random() % 900000000));
}

SmsRecipients listedRecipients()
{
    SmsRecipients recipients;
    for (const QString &number : g_listed)
        recipients.addLast(number);
    return recipients;
}

void groupTap(benchmark::State &state)
{
    const PhoneBookLocalSource book(*g_hub);
    for (auto _ : state) {
        state.PauseTiming();
        SmsRecipients recipients = listedRecipients();
        state.ResumeTiming();
        recipients.addMobilesOf(book.queryContacts(1));
        g_checksum += std::size_t(recipients.size());
    }
    state.counters["ops"] = 1;
}

void groupTapListSearch(benchmark::State &state)
{
    const PhoneBookLocalSource book(*g_hub);
    for (auto _ : state) {
        state.PauseTiming();
        QStringList numbers = g_listed;
        state.ResumeTiming();
        for (const Contact &contact : book.queryContacts(1)) {
            if (contact.mobile && !numbers.contains(*contact.mobile))
                numbers.append(*contact.mobile);
        }
        g_checksum += std::size_t(numbers.size());
    }
    state.counters["ops"] = 1;
}

void numberFilter(benchmark::State &state)
{
    SmsRecipients recipients;
    for (const QString &number : g_filtered)
        recipients.addLast(number);
    PhoneNumberListModel model;
    for (auto _ : state) {
        model.show(&recipients, u"123"_s);
        g_checksum += std::size_t(model.rowCount());
    }
    state.counters["ops"] = 1;
}

void setUp()
{
    g_folder = new QTemporaryDir();
    KnownFolders::setOverride(KnownFolders::Kind::applicationSupport, g_folder->path() + u"/support"_s);
    g_hub = std::make_unique<LocalStore>(makeRepositories);
    g_hub->open();
    const auto users = ServiceLocator::get<UserRepository>(*g_hub);
    User account;
    account.serverId = u"u-1"_s;
    account.fullName = u"املاک آفتاب"_s;
    account.userType = UserType::user;
    account.current = true;
    users->save(account);
    g_hub->reloadCurrentUser();

    std::mt19937_64 random(62);
    // Sellers through all their codes, as the chip "فروشندگان" gathers them.
    static const char *const codes[] = {"1", "3", "4", "9", "11", "12"};
    std::vector<Contact> group(kGroup);
    for (int i = 0; i < kGroup; ++i) {
        Contact &contact = group[std::size_t(i)];
        contact.serverId = u"c-%1"_s.arg(i);
        contact.user.setTargetId(account.id);
        contact.typeList = QStringList{QString::fromLatin1(codes[random() % std::size(codes)])};
        contact.fullName = u"مالک %1"_s.arg(random() % 100000);
        contact.mobile = mobile(random);
        if (i % 4 == 0)
            g_listed.append(*contact.mobile);
    }
    ServiceLocator::get<ContactRepository>(*g_hub)->putMany(group);
    while (g_listed.size() < kListed)
        g_listed.append(mobile(random));
    for (int i = 0; i < kFiltered; ++i)
        g_filtered.append(mobile(random));
}

void printGoal(const char *name, double nanos, double goalMs)
{
    std::printf("%s ms=%.2f goal=ms<=%.0f %s\n", name, nanos / 1e6, goalMs, nanos > 0 && nanos <= goalMs * 1e6 ? "met" : "missed");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool quick = initializeBenchmark(argc, argv);
    setUp();
    const int rounds = quick ? 3 : 20;
    benchmark::RegisterBenchmark("group_tap", &groupTap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rounds);
    benchmark::RegisterBenchmark("group_tap/list_search", &groupTapListSearch)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(quick ? 1 : 3);
    benchmark::RegisterBenchmark("number_filter", &numberFilter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rounds * 5);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printGoal("group_tap", reporter.nanos("group_tap"), 100);
    std::printf("group_tap/list_search ms=%.2f (for comparison)\n", reporter.nanos("group_tap/list_search") / 1e6);
    printGoal("number_filter", reporter.nanos("number_filter"), 16);
    printLoadAverage();
    std::fflush(stdout);
    g_hub.reset();
    delete g_folder;
    benchmark::Shutdown();
    return g_checksum == 0 ? 1 : 0;
}
