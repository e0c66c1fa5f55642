#include "QtPrinters.h"
#include "RecordPageFixture.h"

#include "common/controls/ActionReveal.h"
#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/controls/CountBadge.h"
#include "common/controls/SmoothScrollList.h"
#include "common/controls/TextFields.h"
#include "common/dialogs/ListDialogs.h"
#include "common/dialogs/Sheets.h"
#include "common/messages/AppToast.h"
#include "common/state/PageEventRegistry.h"
#include "districts/DistrictList.h"
#include "districts/DistrictsPage.h"
#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "repositories/DistrictRepository.h"
#include "repositories/FileRepository.h"
#include "server/ApiSession.h"
#include "sync/RealtimeService.h"

#include <QtCore/QUrl>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace {

// Five districts on the server and in the store.
constexpr const char *kRecords = R"({
 "district":[{"_id":"d-1","title":"ونک","user_ref":"u-aftab"},
             {"_id":"d-2","title":"تجریش","user_ref":"u-aftab"},
             {"_id":"d-3","title":"فاز 12","user_ref":"u-aftab"},
             {"_id":"d-4","title":"Niavaran","user_ref":"u-aftab"},
             {"_id":"d-5","title":"ونک شمالی","user_ref":"u-aftab"}]
})";

class DistrictsPageTest : public RecordPageTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(setUpServer(kRecords));
        const json::value records = json::parse(kRecords);
        for (const json::value &record : records.at("district").as_array())
            repo<DistrictRepository>()->saveDistrictFromJson(record.as_object());
        // ونک: one live file and one in the bin; تجریش: one in the bin only; a draft in فاز 12.
        for (const auto &[district, deleted, draft] : std::vector<std::tuple<const char *, bool, bool>>{
                 {"d-1", false, false}, {"d-1", true, false}, {"d-2", true, false}, {"d-3", false, true}}) {
            addFile(1, 50, [&, district = district, deleted = deleted, draft = draft](File &file) {
                file.districts = QStringList{text(district)};
                file.districtNames =
                    repo<DistrictRepository>()->findByServerId(text(district))->title.value() + u"#,#,#,#"_s;
                file.recycleBin = deleted;
                file.draft = draft;
            });
        }
    }
    void TearDown() override
    {
        delete page;
        RecordPageTest::TearDown();
    }

    DistrictsPage *open(int width = 900)
    {
        delete page;
        page = new DistrictsPage(
            DistrictsServices{hub(), *session, bus, {}, [this](const QString &t) { toasts.append(t); }},
            [this](QWidget *, const RouteArguments &arguments) { opened.push_back(arguments); }, &window);
        page->setGeometry(0, 0, width, 700);
        page->show();
        clock.advance(50);
        if (page->bloc())
            QObject::connect(page->bloc(), &BlocBase::changed, page, [this] { ++published; });
        return page;
    }
    const DistrictsState &state() { return page->bloc()->state(); }
    static QStringList titles(const std::vector<District> &list)
    {
        QStringList out;
        for (const District &district : list)
            out.append(district.title.value_or(u"-"_s));
        return out;
    }
    QStringList shownTitles() { return titles(state().shownDistricts); }
    QStringList allTitles() { return titles(state().allDistricts); }
    // Types the search as the user does: cleared, then a character at a time.
    void search(const QString &text)
    {
        page->searchField()->clearText();
        typeInto(page->searchField(), text);
        clock.advance(50);
    }
    DistrictRow *row(int index) { return page->list()->rows().value(index); }
    DistrictRow *rowOf(const char *title)
    {
        for (DistrictRow *r : page->list()->rows())
            if (r->district().title == text(title))
                return r;
        return nullptr;
    }
    // Confirms the sheet on top with its first button, or cancels with its second.
    void answerSheet(bool yes)
    {
        auto *sheet = qobject_cast<MessageSheetRoute *>(topRoute());
        ASSERT_TRUE(sheet);
        settle(sheet);
        sheet->buttons().at(yes ? 0 : 1)->click();
        clock.advance(400);
    }
    qint64 localId(const char *serverId) { return repo<DistrictRepository>()->findByServerId(text(serverId))->id; }

    QPointer<DistrictsPage> page;
    int published = 0;
};

const QStringList kAllTitles{u"ونک"_s, u"تجریش"_s, u"فاز 12"_s, u"Niavaran"_s, u"ونک شمالی"_s};

} // namespace

// The search normalises the typed digits and ignores letter case; the titles are taken as
// they are. Clearing it shows every district again.
TEST_F(DistrictsPageTest, SearchFindsPersianDigitsAndLatinLettersInAnyCase)
{
    open();
    EXPECT_EQ(state().status, DistrictStatus::normal);
    EXPECT_EQ(shownTitles(), kAllTitles);
    struct Case {
        const char *typed;
        QStringList shown;
    };
    const Case cases[] = {
        {"۱۲", {u"فاز 12"_s}},   {"١٢", {u"فاز 12"_s}},           {"NIAV", {u"Niavaran"_s}},
        {"ونک", {u"ونک"_s, u"ونک شمالی"_s}}, {"شمالی ونک", {}}, {"", kAllTitles},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        search(text(c.typed));
        EXPECT_EQ(shownTitles(), c.shown);
        EXPECT_EQ(page->list()->rows().size(), c.shown.size());
    }
    EXPECT_EQ(allTitles(), kAllTitles);
}

// A row counts the files that list its district, in the bin too but not drafts, once:
// after a rebuild a counted row shows its badge at once, and only an uncounted one counts
// again.
TEST_F(DistrictsPageTest, RowsCountOnceAndKeepTheirCountAcrossRebuilds)
{
    open();
    ASSERT_EQ(page->list()->rows().size(), 5);
    countRows();
    EXPECT_EQ(page->list()->pendingCounts(), 0u);
    EXPECT_EQ(rowOf("ونک")->count(), 2) << "the file in the bin counts too";
    EXPECT_EQ(rowOf("تجریش")->count(), 1);
    EXPECT_EQ(rowOf("فاز 12")->count(), 0) << "a draft does not";
    EXPECT_TRUE(rowOf("ونک")->badge()->isVisibleTo(rowOf("ونک")));
    EXPECT_EQ(rowOf("ونک")->badge()->count(), 2);
    EXPECT_FALSE(rowOf("فاز 12")->badge()->isVisibleTo(rowOf("فاز 12")));
    EXPECT_EQ(state().allDistricts.at(0).fileCount, 2) << "kept on the district";
    EXPECT_EQ(state().shownDistricts.at(0).fileCount, 2);

    // Drawn again at once; the clock has not moved, so nothing has counted yet.
    page->bloc()->add(SearchDistrictsEvent{u"ون"_s});
    ASSERT_EQ(page->list()->rows().size(), 2);
    EXPECT_FALSE(row(0)->needsCount()) << "counted before";
    EXPECT_TRUE(row(0)->badge()->isVisibleTo(row(0)));
    EXPECT_EQ(row(0)->count(), 2);
    EXPECT_TRUE(row(1)->needsCount()) << "a count of 0 is counted again";
    EXPECT_EQ(page->list()->pendingCounts(), 1u);
    countRows();
    EXPECT_EQ(page->list()->pendingCounts(), 0u);
    EXPECT_FALSE(row(1)->needsCount());
}

// The duplicate toast comes before any request: a new district, a rename to another's
// title, and a rename that keeps the title.
TEST_F(DistrictsPageTest, ADuplicateTitleSendsNothing)
{
    open();
    server.clearRequests();
    struct Case {
        const char *name;
        const char *title;
        std::optional<int> index;
    };
    const Case cases[] = {
        {"new", "تجریش", std::nullopt},
        {"rename to another's", "ونک", 1},
        {"rename to its own", "تجریش", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        page->bloc()->add(SaveDistrictEvent{text(c.title), c.index, c.index ? localId("d-2") : 0});
        clock.advance(50);
        EXPECT_EQ(toasts, QStringList{DistrictsBloc::kDuplicateText.toString()});
    }
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(allTitles(), kAllTitles);
}

// A title holding the files' name separator, or ending where it begins, would split the
// names of every file in the district, so that no later title reached them: it is refused
// before anything is sent, new or renamed, with the message that says why.
TEST_F(DistrictsPageTest, ATitleHoldingTheNameSeparatorIsRefusedWithItsMessage)
{
    open();
    server.clearRequests();
    struct Case {
        const char *title;
        std::optional<int> index;
    };
    const Case cases[] = {{"الف#,#,#,#ب", std::nullopt}, {"الف#,#,#,#ب", 0}, {"ونک#,", 0}, {"#,#,#,", std::nullopt}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        messages.clear();
        page->bloc()->add(SaveDistrictEvent{text(c.title), c.index, c.index ? localId("d-1") : 0});
        clock.advance(50);
        EXPECT_EQ(messages, QStringList{DistrictService::kSeparatorInTitleText.toString()});
    }
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(allTitles(), kAllTitles);
    for (const File &file : repo<FileRepository>()->box<File>().getAll())
        EXPECT_EQ(file.districtNames.value_or(QString()).count(u"#,#,#,#"_s), 1);

    // A title with "#" and "," apart is an ordinary one.
    page->bloc()->add(SaveDistrictEvent{u"#ونک, شمال"_s, 0, localId("d-1")});
    ASSERT_TRUE(idle([&] { return allTitles().contains(u"#ونک, شمال"_s); }));
    EXPECT_EQ(sent("PUT"), QStringList{u"district/d-1 {\"title\":\"#ونک, شمال\"}"_s});
}

// A new district through the plus button and the title dialog goes to the end of both
// lists, whatever the search; a rename through the row's edit button keeps its place in
// the shown list, moves to the end of the full one and renames its files.
TEST_F(DistrictsPageTest, AddAndRenameThroughTheTitleDialog)
{
    open();
    search(u"ونک"_s);
    server.clearRequests();
    page->addButton()->click();
    clock.advance(50);
    auto *dialog = qobject_cast<AppDialog *>(topRoute());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<AppTextField *>()->text(), QString());
    submitTitle(u"نیاوران"_s);
    ASSERT_TRUE(idle([&] { return state().allDistricts.size() == 6; }));
    EXPECT_EQ(sent("POST"), QStringList{u"district {\"title\":\"نیاوران\"}"_s});
    EXPECT_EQ(shownTitles(), (QStringList{u"ونک"_s, u"ونک شمالی"_s, u"نیاوران"_s})) << "shown although unmatched";
    EXPECT_TRUE(repo<DistrictRepository>()->findByServerId(u"district-1"_s));

    row(0)->toggleActions(true);
    clock.advance(200);
    row(0)->editButton()->click();
    clock.advance(50);
    EXPECT_EQ(state().status, DistrictStatus::edit);
    dialog = qobject_cast<AppDialog *>(topRoute());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<AppTextField *>()->text(), u"ونک"_s) << "the title to change";
    submitTitle(u"ونک جنوبی"_s);
    ASSERT_TRUE(idle([&] { return allTitles().last() == u"ونک جنوبی"; }));
    EXPECT_EQ(sent("PUT"), QStringList{u"district/d-1 {\"title\":\"ونک جنوبی\"}"_s});
    EXPECT_EQ(shownTitles(), (QStringList{u"ونک جنوبی"_s, u"ونک شمالی"_s, u"نیاوران"_s})) << "in its place";
    EXPECT_EQ(state().status, DistrictStatus::normal);
    for (const File &file : repo<FileRepository>()->box<File>().getAll()) {
        if (file.districts == QStringList{u"d-1"_s}) {
            EXPECT_EQ(file.districtNames, u"ونک جنوبی#,#,#,#"_s);
        }
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// Cancelling the title dialog leaves the edit request behind without harm: a search then
// draws the list and opens nothing, and the same row's edit button opens it again.
TEST_F(DistrictsPageTest, EditCancelEditOpensTheDialogEachTime)
{
    open();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        row(1)->toggleActions(true);
        clock.advance(200);
        row(1)->editButton()->click();
        clock.advance(50);
        auto *dialog = qobject_cast<AppDialog *>(topRoute());
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->findChild<AppTextField *>()->text(), u"تجریش"_s);
        settle(dialog);
        dialog->close();
        clock.advance(400);
        EXPECT_EQ(ModalRoute::openRoutes(&window).size(), 0u);
    }
    search(u"تجر"_s);
    EXPECT_EQ(ModalRoute::openRoutes(&window).size(), 0u) << "no dialog for the search";
    EXPECT_EQ(shownTitles(), QStringList{u"تجریش"_s});
}

// A district whose files all lie in the bin goes after its sheet; one with a live file
// stays with the two-line toast and no request; cancelling the sheet sends nothing.
TEST_F(DistrictsPageTest, DeleteOnlyWithoutLiveFiles)
{
    open();
    countRows();
    server.clearRequests();
    DistrictRow *pounak = rowOf("تجریش");
    pounak->toggleActions(true);
    clock.advance(200);
    pounak->deleteButton()->click();
    {
        auto *sheet = qobject_cast<MessageSheetRoute *>(topRoute());
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->sheet().title, u"آیا مطمئن هستید؟"_s);
        EXPECT_EQ(sheet->sheet().message, DistrictRow::kDeleteMessage.toString());
        EXPECT_EQ(sheet->sheet().firstLabel, u"آره، مطمئنم"_s);
        EXPECT_EQ(sheet->sheet().secondLabel, u"منصـــرف شدم"_s);
        ASSERT_TRUE(sheet->sheet().animationFile);
        EXPECT_TRUE(sheet->sheet().animationFile->endsWith(u"/lottie/anim_delete_district.json"));
    }
    answerSheet(false);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(allTitles(), kAllTitles);

    rowOf("تجریش")->toggleActions(true);
    clock.advance(200);
    rowOf("تجریش")->deleteButton()->click();
    answerSheet(true);
    ASSERT_TRUE(idle([&] { return allTitles().size() == 4; }));
    EXPECT_EQ(sent("DELETE"), QStringList{u"district/d-2 {}"_s});
    EXPECT_FALSE(shownTitles().contains(u"تجریش"_s));
    EXPECT_FALSE(repo<DistrictRepository>()->findByServerId(u"d-2"_s));

    server.clearRequests();
    rowOf("ونک")->toggleActions(true);
    clock.advance(200);
    rowOf("ونک")->deleteButton()->click();
    answerSheet(true);
    EXPECT_EQ(toasts, QStringList{DistrictsBloc::kHasFilesText.toString()});
    EXPECT_TRUE(DistrictsBloc::kHasFilesText.toString().contains(u'\n'));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(repo<DistrictRepository>()->findByServerId(u"d-1"_s));
}

// Row events carry the district beside the index: once the list has shifted under them,
// they reach nobody, rather than the district that took the place.
TEST_F(DistrictsPageTest, AStaleIndexDoesNothing)
{
    open();
    server.clearRequests();
    const qint64 vanak = localId("d-1");
    const qint64 pounak = localId("d-2");
    search(u"تجریش"_s);
    ASSERT_EQ(shownTitles(), QStringList{u"تجریش"_s});
    published = 0;
    page->bloc()->add(DeleteDistrictEvent{0, vanak});
    page->bloc()->add(SaveDistrictEvent{u"تازه"_s, 0, vanak});
    page->bloc()->add(DistrictActionEvent{0, vanak});
    page->bloc()->add(DeleteDistrictEvent{3, pounak});
    page->bloc()->add(SaveDistrictEvent{u"تازه"_s, 7, pounak});
    page->bloc()->add(DistrictActionEvent{-1, pounak});
    clock.advance(50);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(published, 0);
    EXPECT_EQ(ModalRoute::openRoutes(&window).size(), 0u);
    EXPECT_EQ(allTitles(), kAllTitles);
}

// The merge sheet, then the list of the other districts (not the row's own, whatever the
// search), then the merge on the server and in the store, and both lists reloaded.
TEST_F(DistrictsPageTest, MergeThroughTheRow)
{
    open();
    search(u"تجریش"_s);
    server.clearRequests();
    row(0)->toggleActions(true);
    clock.advance(200);
    row(0)->mergeButton()->click();
    {
        auto *sheet = qobject_cast<MessageSheetRoute *>(topRoute());
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->sheet().message, DistrictRow::kMergeMessage.toString());
        EXPECT_FALSE(sheet->sheet().animationFile);
    }
    answerSheet(true);
    auto *dialog = qobject_cast<AppDialog *>(topRoute());
    ASSERT_TRUE(dialog);
    settle(dialog);
    QStringList offered;
    QList<ListDialogRow *> rows;
    for (ListDialogRow *entry : dialog->findChildren<ListDialogRow *>()) {
        offered.append(entry->item().title);
        rows.append(entry);
    }
    EXPECT_EQ(offered, (QStringList{u"ونک"_s, u"فاز 12"_s, u"Niavaran"_s, u"ونک شمالی"_s})) << "all but itself";
    rows.at(0)->click();
    ASSERT_TRUE(idle([&] { return allTitles().size() == 4; }));
    EXPECT_EQ(sent("PUT"), QStringList{u"property/merge_district {\"id_1\":\"d-2\",\"id_2\":\"d-1\"}"_s});
    EXPECT_TRUE(shownTitles().isEmpty()) << "the search still applies";
    EXPECT_FALSE(repo<DistrictRepository>()->findByServerId(u"d-2"_s));
    int inVanak = 0;
    for (const File &file : repo<FileRepository>()->box<File>().getAll()) {
        EXPECT_FALSE(file.districts.value_or(QStringList()).contains(u"d-2"_s));
        inVanak += file.districts == QStringList{u"d-1"_s} && file.districtNames == u"ونک#,#,#,#"_s ? 1 : 0;
    }
    EXPECT_EQ(inVanak, 3);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// The other device's changes, as the server announces them and the realtime handler
// stores them: a create joins both lists, an edit of a district the search hides reaches
// only the full list (clearing the search shows it renamed), a remove of a district
// neither list holds publishes nothing, a merge reloads with the search applied.
TEST_F(DistrictsPageTest, PushedChangesReachTheOpenPage)
{
    joinRealtime();
    open();
    search(u"ونک"_s);
    ASSERT_TRUE(otherDevice("POST", u"district"_s, R"({"title":"ونک غربی"})",
                            [&] { return allTitles().size() == 6; }));
    EXPECT_EQ(shownTitles(), (QStringList{u"ونک"_s, u"ونک شمالی"_s, u"ونک غربی"_s}));
    ASSERT_TRUE(otherDevice("PUT", u"district/d-2"_s, R"({"title":"تجریش جدید"})",
                            [&] { return allTitles().contains(u"تجریش جدید"_s); }));
    EXPECT_EQ(allTitles().at(1), u"تجریش جدید"_s) << "in its place";
    EXPECT_EQ(shownTitles(), (QStringList{u"ونک"_s, u"ونک شمالی"_s, u"ونک غربی"_s}));
    ASSERT_TRUE(otherDevice("PUT", u"district/d-5"_s, R"({"title":"VANAK"})",
                            [&] { return allTitles().contains(u"VANAK"_s); }));
    EXPECT_EQ(shownTitles(), (QStringList{u"ونک"_s, u"ونک غربی"_s})) << "no longer matches";

    // A district only the server knew: the store holds none, so nothing is published.
    const json::value extra = json::parse(R"({"title":"فقط سرور"})");
    const auto made = server.send("POST", u"v1/district"_s, &extra, {{"Authorization", "Bearer tok-1"}});
    ASSERT_EQ(made.status, 200);
    const std::string unknownId(made.json().at("data").at("_id").as_string());
    const int before = published;
    ASSERT_TRUE(otherDevice("DELETE", u"district/"_s + QString::fromStdString(unknownId), "{}", [&] {
        return bus.notifier(u"district_notify"_s)
               && bus.notifier(u"district_notify"_s)->value().toMap().value(u"type"_s).toString() == u"remove";
    }));
    clock.advance(50);
    EXPECT_EQ(published, before) << "nothing to show";

    ASSERT_TRUE(otherDevice("DELETE", u"district/d-1"_s, "{}", [&] { return !allTitles().contains(u"ونک"_s); }));
    EXPECT_EQ(shownTitles(), QStringList{u"ونک غربی"_s});
    ASSERT_TRUE(otherDevice("PUT", u"property/merge_district"_s, R"({"id_1":"d-3","id_2":"d-4"})",
                            [&] { return !allTitles().contains(u"فاز 12"_s); }));
    EXPECT_EQ(shownTitles(), QStringList{u"ونک غربی"_s}) << "the search still applies";
    EXPECT_FALSE(repo<DistrictRepository>()->findByServerId(u"d-3"_s));
    search(QString());
    EXPECT_EQ(shownTitles(), (QStringList{u"تجریش جدید"_s, u"Niavaran"_s, u"VANAK"_s, u"ونک غربی"_s}));
    EXPECT_EQ(state().status, DistrictStatus::normal);
}

// The page subscribes under its own owner key and drops it when it goes.
TEST_F(DistrictsPageTest, ThePageLeavesTheBusWhenItCloses)
{
    open();
    const QString owner = page->bloc()->ownerKey();
    EXPECT_TRUE(owner.startsWith(u"district_page"));
    EXPECT_TRUE(bus.hasOwner(owner));
    EXPECT_TRUE(bus.hasEvent(u"district_notify"_s));
    delete page;
    EXPECT_FALSE(bus.hasOwner(owner));
    EXPECT_FALSE(bus.hasEvent(u"district_notify"_s));
}

// Only a manager works here: an agent who reaches the route by name sees the refusal,
// and the page asks the store and the server nothing.
TEST_F(DistrictsPageTest, AnAgentSeesTheRefusal)
{
    signIn(agent);
    hub().reloadCurrentUser();
    server.clearRequests();
    open();
    EXPECT_EQ(page->bloc(), nullptr);
    EXPECT_EQ(page->list(), nullptr);
    bool shown = false;
    for (AppText *label : page->findChildren<AppText *>())
        shown = shown || label->text() == DistrictsPage::kRefusedText;
    EXPECT_TRUE(shown);
    EXPECT_FALSE(bus.hasEvent(u"district_notify"_s));
    EXPECT_TRUE(server.requests().empty());
    signIn(viceManager);
    hub().reloadCurrentUser();
    open();
    EXPECT_NE(page->bloc(), nullptr) << "a vice-manager works here";
}

// A tap on a row opens the files of its district by local id, in every trade, the bin's
// too; one row shows its actions at a time; the list scrolls with the page's wheel.
TEST_F(DistrictsPageTest, RowsOpenTheirFilesAndShowOneRowsActions)
{
    open();
    const District vanak = row(0)->district();
    QTest::mouseClick(row(0)->card(), Qt::LeftButton, {}, QPoint(row(0)->card()->width() / 2, 20));
    ASSERT_EQ(opened.size(), 1u);
    const auto args = FileListArgs::fromJsonText(opened[0].value(u"query"_s).toString());
    ASSERT_TRUE(args);
    EXPECT_EQ(args->pageTitle, u"فایل های محله ونک"_s);
    ASSERT_EQ(args->filters.size(), 3u);
    EXPECT_EQ(args->filters[0], FilterCriterion::make(u"district_id"_s, QString::number(vanak.id)));
    EXPECT_EQ(args->filters[1], FilterCriterion::make(u"trade_ref"_s, u"1"_s, u"16"_s));
    EXPECT_EQ(args->filters[2], FilterCriterion::make(u"ignore_delete"_s, u"true"_s));
    EXPECT_TRUE(args->isFiltered);
    EXPECT_FALSE(args->channelPage || args->removeWhenDelete || args->isSearch || args->canSetArchiveDate);
    EXPECT_FALSE(args->tradeType);
    EXPECT_TRUE(args->lottieAnimation.endsWith(u"/image/placeholder/dravonel_empty.webp"));

    row(0)->menuButton()->click();
    clock.advance(200);
    EXPECT_TRUE(row(0)->actionsShown());
    EXPECT_EQ(row(0)->reveals().at(1)->currentWidth(), 36);
    EXPECT_TRUE(row(0)->editButton()->isEnabled());
    row(2)->menuButton()->click();
    clock.advance(200);
    EXPECT_FALSE(row(0)->actionsShown());
    EXPECT_EQ(row(0)->reveals().at(1)->currentWidth(), 0);
    EXPECT_TRUE(row(2)->actionsShown());
    EXPECT_EQ(page->list()->rememberedRow(), row(2));

    const SmoothScrollSettings &wheel = page->list()->scroll()->settings();
    EXPECT_EQ(wheel.speed, 3.0);
    EXPECT_EQ(wheel.durationMs, 400);
    EXPECT_EQ(wheel.step, 80);
    EXPECT_EQ(wheel.curve, SmoothScrollSettings::cubic(0.35, 0.91, 0.33, 0.97));
}

// The column is at most 700 wide, centred; the frame is titled with the map icon.
TEST_F(DistrictsPageTest, Screens)
{
    inBothAppearances([&] {
        open(1100);
        countRows();
        EXPECT_EQ(page->list()->width(), 700 - 20);
        EXPECT_EQ(page->list()->mapTo(page, QPoint(0, 0)).x(), 200 + 10);
        save(page, u"districts_page"_s);
        row(1)->toggleActions(true);
        clock.advance(200);
        save(page, u"districts_row_actions"_s);
        delete page;
    });
    // The refusal of a title holding the name separator, as the application shows the
    // client's messages: an error toast over the page.
    session->onMessage = [](const QString &message) { showToast(message, true); };
    inBothAppearances([&] {
        open(900);
        page->addButton()->click();
        clock.advance(50);
        submitTitle(u"الف#,#,#,#ب"_s);
        clock.advance(300);
        save(&window, u"districts_title_refused"_s);
        delete page;
        clock.advance(5000);
    });
}
