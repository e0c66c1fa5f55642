/*
 * Fills a store with files of known trade, property type, date and agent, opens the activity
 * report over them, and checks the totals, the table and the route that leads on to the file list.
 * The page takes the present moment from a function the tests supply, so the expected ranges stay
 * fixed. The records made in SetUp are the base of the expected counts, so changing one of them
 * moves numbers in several tests. Tests that need other records add or remove them before they
 * open the page, and the date arithmetic is tested on its own, without a page.
 */
#include "RootWindow.h"
#include "FakeNavigator.h"
#include "KitTestEnvironment.h"
#include "RepositoryFixture.h"
#include "ScreenPictures.h"
#include "TestClock.h"

#include "agency/ActivityReportPage.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ListDialogs.h"
#include "common/dialogs/ModalRoute.h"
#include "common/routing/RouteArguments.h"
#include "common/text/NumberTexts.h"
#include "server/ApiSession.h"
#include "repositories/FormCardRepository.h"
#include "store/entities/FormToggle.h"

#include <QtTest/QTest>

#include <boost/json/serialize.hpp>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace {

// Uses the local zone of the process, the same one in which the report cuts its days, so expected
// and counted midnights agree.
QDateTime local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms));
}
qint64 millis(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    return local(year, month, day, hour, minute, second, ms).toMSecsSinceEpoch();
}

// Noon of 31 May 2023 in Tehran: the last seven days begin at midnight of 24 May.
const QDateTime kNow = local(2023, 5, 31, 12);

// The page is built with the window as its last argument and watched through a QPointer, so the
// fixture does not own it; a test that opens several deletes each one before the next.
class ActivityReportTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        owner.businessName = u"املاک آفتاب"_s;
        signIn(owner);
        // Key 40 has another parent than "property" and must not become a table row. It is stored
        // between the property types, so the expected three rows also show that it is skipped.
        const struct { qint64 key; const char *parent; const char *title; } toggles[] = {
            {1, "property", "آپارتمان"}, {2, "property", "ویلا"}, {40, "joints", "آسانسور"}, {3, "property", "زمین"}};
        for (const auto &t : toggles) {
            FormToggle toggle;
            toggle.key = t.key;
            toggle.parentKey = QString::fromUtf8(t.parent);
            toggle.title = QString::fromUtf8(t.title);
            repo<FormCardRepository>()->put(toggle);
        }
        // In the range the manager sees four registered files (trades 1, 5, 2, 6) and three
        // archived ones (9, 13, 10). The agent's share is two registered (2, 6) and one archived
        // (10).
        const qint64 inRange = millis(2023, 5, 30, 10);
        // The owner's files: a listing and a request registered, a listing and a request archived.
        addAt(1, 1, inRange);
        addAt(5, 1, millis(2023, 5, 27, 9));
        addAt(9, 2, inRange);
        addAt(13, 1, inRange);
        // The agent's: a listing and a request registered, a listing archived.
        addAt(2, 1, inRange, &agent);
        addAt(6, 2, inRange, &agent);
        addAt(10, 1, inRange, &agent);
        // Outside the range, and a draft: counted nowhere.
        addAt(1, 1, millis(2023, 5, 23, 23, 59, 59, 999));
        // This date is one millisecond after the end of the range, and the one above is one
        // millisecond before its start at midnight of 24 May, so a boundary that slips by the
        // smallest step changes the totals.
        addAt(3, 2, millis(2023, 5, 31, 12, 0, 0, 1), &agent);
        // The date lies inside the range and the trade and type would count, so the draft flag is
        // the one thing that keeps this file out.
        addFile(1, 1, [&](File &f) {
            f.date = inRange;
            f.draft = true;
        });

        ASSERT_TRUE(test::showAsRootWindow(window, 1000, 900));
    }
    void TearDown() override
    {
        test::releaseRootWindow(window, true);
        useAppearance(false);
        RepositoryTest::TearDown();
    }
    // Trades 1 to 8 count as registered and 9 to 16 as archived. Within them 1, 2, 4, 9 and 10
    // fall in the listings column and 5, 6, 8 and 13 in the requests column. Without agentOf the
    // file counts as the owner's.
    void addAt(qint64 trade, qint64 property, qint64 date, const User *agentOf = nullptr)
    {
        addFile(trade, property, [&](File &f) {
            f.date = date;
            if (agentOf)
                f.agent.setTargetId(agentOf->id);
        });
    }
    // The lambda copies the moment, so the page sees the same "now" however long the test runs.
    // The status is checked without a wait: the report has to be ready once the page is shown.
    ActivityReportPage *open(const QString &query, QDateTime now = kNow)
    {
        page = new ActivityReportPage(session, hub(), query, [now] { return now; }, &window);
        page->setGeometry(0, 0, window.width(), window.height());
        page->show();
        EXPECT_EQ(state().status, ReportStatus::normal);
        return page;
    }
    const ActivityReportState &state() const { return page->bloc().state(); }
    // Builds the page's JSON query for one user, such as {"user_id":7}; the tests pass {} for the
    // report of the whole agency.
    static QString userQuery(const User &user) { return u"{\"user_id\":%1}"_s.arg(user.id); }

    TestClock clock;
    // No server: the report asks none.
    ApiSession session{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    FakeNavigator window;
    QPointer<ActivityReportPage> page;
};

} // namespace

TEST(ActivityReportRanges, QuickRangesRollOverPastAMonthsEndAsTheCalendarDoes)
{
    struct Case { QDateTime now; int index; QDateTime start; };
    // Indexes 0 to 4 all start at a local midnight, whatever the hour of now. The two cases
    // without a note: six months before 31 March is 31 September, which rolls over to 1 October,
    // and three months before 5 January crosses into the year before.
    const Case cases[] = {
        {local(2023, 5, 31, 12), 0, local(2023, 5, 24)},
        {local(2023, 5, 31, 12), 1, local(2023, 5, 1)},
        // 31 February rolls over into March: 3 March, or 2 March in a leap year.
        {local(2023, 5, 31, 12), 2, local(2023, 3, 3)},
        {local(2024, 5, 31, 12), 2, local(2024, 3, 2)},
        // 31 November is 1 December of the year before.
        {local(2023, 5, 31, 12), 3, local(2022, 12, 1)},
        {local(2023, 5, 31, 12), 4, local(2022, 5, 31)},
        // 29 February of a year without one is 1 March.
        {local(2024, 2, 29, 8), 4, local(2023, 3, 1)},
        {local(2023, 3, 31, 8), 3, local(2022, 10, 1)},
        {local(2023, 1, 5, 8), 2, local(2022, 10, 5)},
        // Any other index is the moment itself.
        {local(2023, 5, 31, 12, 30), 5, local(2023, 5, 31, 12, 30)},
        {local(2023, 5, 31, 12, 30), -1, local(2023, 5, 31, 12, 30)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.now.toString(Qt::ISODate) + u' ' + QString::number(c.index)).toStdString());
        EXPECT_EQ(ActivityReportBloc::quickRangeStart(c.index, c.now), c.start.toMSecsSinceEpoch());
    }
    // A picked day runs from 00:00:00 to 23:59:59 local, its milliseconds kept.
    EXPECT_EQ(ActivityReportBloc::startOfPickedDay(millis(2023, 5, 29, 15, 20, 10, 250)), millis(2023, 5, 29, 0, 0, 0, 250));
    EXPECT_EQ(ActivityReportBloc::endOfPickedDay(millis(2023, 5, 29, 0, 0, 0)), millis(2023, 5, 29, 23, 59, 59));
}

TEST_F(ActivityReportTest, AnAgentsReportCountsItsOwnFilesAndTheManagersCountsThemAll)
{
    // A row holds the type's title, its listings and its requests. The manager's first row is 2
    // and 1 from trades 1, 2 and 5; the second is 0 and 1 from trade 6. The third type has no
    // files and still gets its row.
    struct Case { QString query; QString title; const char *registered; const char *archived; QList<QStringList> rows; };
    const Case cases[] = {
        {u"{}"_s, u"گزارش فعالیت املاک آفتاب"_s, "4", "3",
         {{u"آپارتمان"_s, u"2"_s, u"1"_s}, {u"ویلا"_s, u"0"_s, u"1"_s}, {u"زمین"_s, u"0"_s, u"0"_s}}},
        {userQuery(agent), u"گزارش فعالیت رضا محمدی"_s, "2", "1",
         {{u"آپارتمان"_s, u"1"_s, u"0"_s}, {u"ویلا"_s, u"0"_s, u"1"_s}, {u"زمین"_s, u"0"_s, u"0"_s}}},
        // Nobody of that id: no name, and counts for everybody the account may see.
        {u"{\"user_id\":99999}"_s, u"گزارش فعالیت"_s, "4", "3",
         {{u"آپارتمان"_s, u"2"_s, u"1"_s}, {u"ویلا"_s, u"0"_s, u"1"_s}, {u"زمین"_s, u"0"_s, u"0"_s}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        open(c.query);
        EXPECT_EQ(page->title(), c.title);
        EXPECT_EQ(page->registeredText(), QString::fromUtf8(c.registered));
        EXPECT_EQ(page->archivedText(), QString::fromUtf8(c.archived));
        EXPECT_EQ(page->tableRows(), c.rows);
        // Right after opening: from midnight seven days ago to now, no quick range chosen.
        EXPECT_EQ(state().start, millis(2023, 5, 24));
        EXPECT_EQ(state().end, kNow.toMSecsSinceEpoch());
        EXPECT_EQ(page->quickButtonText(), u"انتخاب سریع"_s);
        EXPECT_EQ(page->startText(), formatJalaliDate(millis(2023, 5, 24)));
        EXPECT_EQ(page->tableHeading(), ActivityReportPage::kRegisteredTableHeading.toString());
        // Removes the page before the next case opens its own, as open() merely points the member
        // at the new page.
        delete page;
    }
}

TEST_F(ActivityReportTest, AOneDayRangeCountsTheFilesOfThatLocalDayOnly)
{
    // These four files are the only ones of the third type, so its row depends on them alone: one
    // just before the picked day, one on its first instant, one on its last counted second and one
    // just after it.
    addAt(4, 3, millis(2023, 5, 28, 23, 59, 59, 999));
    addAt(4, 3, millis(2023, 5, 29, 0, 0, 0, 0));
    addAt(8, 3, millis(2023, 5, 29, 23, 59, 59, 0));
    addAt(4, 3, millis(2023, 5, 30, 0, 0, 0, 0));
    open(u"{}"_s);
    // Starts from a chosen quick range, so that the picked date below has something to set back to
    // none.
    page->bloc().add(QuickRangeChosen{2});
    EXPECT_EQ(page->quickButtonText(), u"3 ماه گذشته"_s);

    page->startField()->click();
    ASSERT_TRUE(page->datePicker());
    // Emits the sheet's signal directly, as if the day had been chosen. The 15:20 must not matter:
    // the start becomes midnight of that day.
    Q_EMIT page->datePicker()->selected(millis(2023, 5, 29, 15, 20));
    EXPECT_EQ(state().start, millis(2023, 5, 29));
    // A picked date sets the quick range back to none.
    EXPECT_EQ(page->quickButtonText(), u"انتخاب سریع"_s);
    page->endField()->click();
    ASSERT_TRUE(page->datePicker());
    Q_EMIT page->datePicker()->selected(millis(2023, 5, 29, 8));
    EXPECT_EQ(state().end, millis(2023, 5, 29, 23, 59, 59));
    // Trade 4 at 00:00:00 and trade 8 at 23:59:59 lie exactly on the two ends and both count, so
    // the range includes its ends. None of the files from SetUp is dated 29 May.
    EXPECT_EQ(page->registeredText(), u"2"_s);
    EXPECT_EQ(page->archivedText(), u"0"_s);
    EXPECT_EQ(page->tableRows(), QList<QStringList>({{u"آپارتمان"_s, u"0"_s, u"0"_s},
                                                     {u"ویلا"_s, u"0"_s, u"0"_s},
                                                     {u"زمین"_s, u"1"_s, u"1"_s}}));

    // A start after the end counts nothing.
    page->startField()->click();
    Q_EMIT page->datePicker()->selected(millis(2023, 5, 30, 8));
    EXPECT_EQ(page->registeredText(), u"0"_s);
}

TEST_F(ActivityReportTest, TheQuickListAndThePickersOpenOnEveryRequest)
{
    open(u"{}"_s);
    page->quickButton()->click();
    // Keeping the first list alive in this pointer means a new list cannot be given the same
    // address, so the comparison after the second tap is reliable.
    const std::shared_ptr<SearchableListDialog> first = page->quickList();
    ASSERT_TRUE(first);
    QStringList labels;
    for (const ListDialogItem &item : first->entries)
        labels.append(item.title);
    EXPECT_EQ(labels, QStringList({u"7 روز گذشته"_s, u"30 روز گذشته"_s, u"3 ماه گذشته"_s, u"6 ماه گذشته"_s, u"یکسال"_s}));
    EXPECT_EQ(first->title, u"انتخاب سریع"_s);
    // Closed without a choice, the list opens again on the next tap.
    page->quickButton()->click();
    EXPECT_NE(page->quickList(), first);
    // Calls the list's handler with the index of the second label; from 31 May this gives 1 May as
    // the start.
    page->quickList()->onSelect(1);
    EXPECT_EQ(state().status, ReportStatus::normal);
    EXPECT_EQ(state().start, millis(2023, 5, 1));
    EXPECT_EQ(page->quickButtonText(), u"30 روز گذشته"_s);

    page->endField()->click();
    const QPointer<DatePickerSheet> picker = page->datePicker();
    ASSERT_TRUE(picker);
    page->endField()->click();
    // If the first sheet has been destroyed, the QPointer gives null and the check asks that a new
    // picker exists; if it is still there, that the new one is a different sheet.
    EXPECT_NE(page->datePicker(), picker.data());
}

TEST_F(ActivityReportTest, TheArchivedTileSwitchesTheTableAndOpensTheArchivedFiles)
{
    // The expected filters are put together as JSON text and compared with the serialized
    // argument, so their order counts: trade range, then agent, then date. The values are strings,
    // not numbers. The parts that may stand in front end in a comma, and the date part closes the
    // list.
    const std::string agentId = std::to_string(agent.id);
    const std::string range = R"({"key":"date","value":{"value_1":")" + std::to_string(millis(2023, 5, 24))
        + R"(","value_2":")" + std::to_string(kNow.toMSecsSinceEpoch()) + R"("},"enabled":true})";
    const std::string agentFilter = R"({"key":"agent_id","value":{"value_1":")" + agentId + R"("},"enabled":true},)";
    const std::string registered = R"({"key":"trade_ref","value":{"value_1":"1","value_2":"8"},"enabled":true},)";
    const std::string archived = R"({"key":"trade_ref","value":{"value_1":"9","value_2":"16"},"enabled":true},)";
    const struct {
        QString query;
        int kind;
        std::string filters;
        QList<QStringList> rows;
    } cases[] = {
        {u"{}"_s, 1, "[" + archived + range + "]",
         {{u"آپارتمان"_s, u"1"_s, u"1"_s}, {u"ویلا"_s, u"1"_s, u"0"_s}, {u"زمین"_s, u"0"_s, u"0"_s}}},
        {userQuery(agent), 1, "[" + archived + agentFilter + range + "]",
         {{u"آپارتمان"_s, u"1"_s, u"0"_s}, {u"ویلا"_s, u"0"_s, u"0"_s}, {u"زمین"_s, u"0"_s, u"0"_s}}},
        {userQuery(agent), 0, "[" + registered + agentFilter + range + "]",
         {{u"آپارتمان"_s, u"1"_s, u"0"_s}, {u"ویلا"_s, u"0"_s, u"1"_s}, {u"زمین"_s, u"0"_s, u"0"_s}}},
        // Nobody of that id: the files of agent "0".
        {u"{\"user_id\":99999}"_s, 0,
         "[" + registered + R"({"key":"agent_id","value":{"value_1":"0"},"enabled":true},)" + range + "]",
         {{u"آپارتمان"_s, u"2"_s, u"1"_s}, {u"ویلا"_s, u"0"_s, u"1"_s}, {u"زمین"_s, u"0"_s, u"0"_s}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query.toStdString() + " " + std::to_string(c.kind));
        open(c.query);
        // Opening a page may not be the first thing the window has recorded, so the list is
        // emptied to leave the click's own route as the single entry.
        window.pushed.clear();
        (c.kind == 1 ? page->archivedTile() : page->registeredTile())->click();
        EXPECT_EQ(page->tableHeading(), (c.kind == 1 ? ActivityReportPage::kArchivedTableHeading
                                                     : ActivityReportPage::kRegisteredTableHeading)
                                            .toString());
        EXPECT_EQ(page->tableRows(), c.rows);
        ASSERT_EQ(window.pushed.size(), 1);
        EXPECT_TRUE(window.pushed[0].contains(u"file_list"_s)) << window.pushed[0].toStdString();
        // A missing or unreadable query becomes an empty object, and the at() calls below then
        // throw, which fails the test.
        const json::object args = routeJsonArgument(window.pushed[0], u"query"_s).value_or(json::object());
        EXPECT_EQ(json::serialize(args.at("filters")), c.filters);
        // The title is the same for both tiles. Its dates are 24 and 31 May 2023 in the Jalali
        // calendar, and the text is compared exactly, down to the two spaces before the second
        // date.
        EXPECT_EQ(args.at("page_title"), "فایل های ثبت شده از تاریخ 1402/03/03 تا  1402/03/10");
        EXPECT_EQ(args.at("remove_when_delete"), true);
        EXPECT_EQ(args.at("is_filtered"), true);
        EXPECT_EQ(args.at("channel_page"), false);
        EXPECT_EQ(args.at("is_search"), false);
        EXPECT_EQ(args.at("can_set_archive_date"), false);
        // Only the end of the picture's address is compared; what stands before it is left open.
        EXPECT_TRUE(std::string_view(args.at("lottie_animation").as_string()).ends_with("/image/placeholder/dravonel_empty.webp"));
        delete page;
    }
}

TEST_F(ActivityReportTest, WithoutStoredPropertyTypesTheTableHasItsHeaderAlone)
{
    auto cards = repo<FormCardRepository>();
    // Removes the toggles before the page opens, since the table's rows are made from them.
    for (const FormToggle &toggle : cards->getAll<FormToggle>())
        cards->removeById<FormToggle>(toggle.id);
    open(u"{}"_s);
    EXPECT_TRUE(page->tableRows().isEmpty());
    // The totals come from the files and not from adding up the table, so they stay at 4 when
    // there are no rows.
    EXPECT_EQ(page->registeredText(), u"4"_s);
    // A user of the agency with no business name is shown by its name alone.
    owner.businessName.reset();
    repo<UserRepository>()->save(owner);
    EXPECT_EQ(ActivityReportBloc::titleOf(owner), u"گزارش فعالیت"_s);
}
