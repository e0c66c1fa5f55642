#include "QtPrinters.h"
#include "RecordPageFixture.h"

#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/controls/TextFields.h"
#include "common/dialogs/Sheets.h"
#include "common/state/PageEventRegistry.h"
#include "widgets/form/FilterLabelSelector.h"
#include "files/hashtags/HashtagsPage.h"
#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "repositories/FileRepository.h"
#include "repositories/HashtagRepository.h"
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

// Four hashtags on the server and in the store; "h 4/?" needs encoding in a path.
constexpr const char *kRecords = R"({
 "hashtag":[{"_id":"h-1","title":"فوری","user_ref":"u-aftab"},
            {"_id":"h-2","title":"نوساز","user_ref":"u-aftab"},
            {"_id":"h-3","title":"سند تک برگ","user_ref":"u-aftab"},
            {"_id":"h 4/?","title":"ویو 12","user_ref":"u-aftab"}]
})";

class HashtagsPageTest : public RecordPageTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(setUpServer(kRecords));
        const json::value records = json::parse(kRecords);
        for (const json::value &record : records.at("hashtag").as_array())
            repo<HashtagRepository>()->upsertFromJson(record.as_object());
        // Two files carry "فوری", one of them in the bin; one carries "نوساز".
        for (const auto &[tags, deleted] : std::vector<std::pair<const char *, bool>>{
                 {"h-1", false}, {"h-1", true}, {"h-2", false}}) {
            addFile(1, 50, [&, tags = tags, deleted = deleted](File &file) {
                file.hashtags = QStringList{text(tags)};
                file.hashtagNames = repo<HashtagRepository>()->findByServerId(text(tags))->title.value() + u"#,#,#,#"_s;
                file.recycleBin = deleted;
            });
        }
    }
    void TearDown() override
    {
        delete page;
        RecordPageTest::TearDown();
    }

    HashtagsPage *open(int width = 900)
    {
        delete page;
        page = new HashtagsPage(HashtagsServices{hub(), *session, bus, {}, [this](const QString &t) { toasts.append(t); }},
                                [this](QWidget *, const RouteArguments &arguments) { opened.push_back(arguments); },
                                &window);
        page->setGeometry(0, 0, width, 700);
        page->show();
        clock.advance(50);
        return page;
    }
    const HashtagsState &state() { return page->bloc().state(); }
    QStringList titles(const std::vector<Hashtag> &list) const
    {
        QStringList out;
        for (const Hashtag &hashtag : list)
            out.append(hashtag.title.value_or(QString()));
        return out;
    }
    QStringList shownTitles() { return titles(state().shown); }
    QStringList allTitles() { return titles(state().all); }
    HashtagRow *row(int index) { return page->list()->rows().value(index); }

    QPointer<HashtagsPage> page;
};

} // namespace

// A new hashtag through the plus button and the name dialog, a rename through a row's
// edit button, a delete through its sheet: each is one request, and the store follows.
TEST_F(HashtagsPageTest, CreateRenameAndDeleteGoToTheServerAndTheStore)
{
    open();
    EXPECT_EQ(state().status, HashtagStatus::normal);
    EXPECT_EQ(shownTitles(), (QStringList{u"فوری"_s, u"نوساز"_s, u"سند تک برگ"_s, u"ویو 12"_s}));
    server.clearRequests();

    page->addButton()->click();
    clock.advance(50);
    submitTitle(u"نورگیر"_s);
    ASSERT_TRUE(idle([&] { return state().all.size() == 5; }));
    EXPECT_EQ(sent("POST"), QStringList{u"hashtag {\"title\":\"نورگیر\"}"_s});
    EXPECT_EQ(shownTitles().last(), u"نورگیر"_s);
    ASSERT_TRUE(repo<HashtagRepository>()->findByServerId(u"hashtag-1"_s));

    // The id with a space, a slash and a question mark travels as one segment.
    row(3)->toggleActions(true);
    clock.advance(200);
    row(3)->editButton()->click();
    clock.advance(50);
    EXPECT_EQ(state().status, HashtagStatus::edit);
    auto *dialog = qobject_cast<AppDialog *>(topRoute());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<AppTextField *>()->text(), u"ویو 12"_s) << "the current title to change";
    submitTitle(u"ویو ابدی"_s);
    ASSERT_TRUE(idle([&] { return allTitles().last() == u"ویو ابدی"; }));
    EXPECT_EQ(sent("PUT"), QStringList{u"hashtag/h%204%2F%3F {\"title\":\"ویو ابدی\"}"_s});
    EXPECT_EQ(shownTitles().at(3), u"ویو ابدی"_s) << "in its place";
    EXPECT_EQ(state().status, HashtagStatus::normal);

    // Cancelling the sheet keeps the hashtag; confirming deletes it from the files too.
    countRows();
    row(0)->toggleActions(true);
    clock.advance(200);
    row(0)->deleteButton()->click();
    auto *sheet = qobject_cast<MessageSheetRoute *>(topRoute());
    ASSERT_TRUE(sheet);
    settle(sheet);
    EXPECT_EQ(sheet->sheet().message, HashtagRow::kDeleteMessage.toString());
    EXPECT_TRUE(sheet->sheet().animationFile->endsWith(u"/lottie/anim_delete_hashtag.json"));
    sheet->buttons().at(1)->click();
    clock.advance(400);
    EXPECT_TRUE(sent("DELETE").isEmpty());
    row(0)->toggleActions(true);
    clock.advance(200);
    row(0)->deleteButton()->click();
    sheet = qobject_cast<MessageSheetRoute *>(topRoute());
    ASSERT_TRUE(sheet);
    settle(sheet);
    sheet->buttons().at(0)->click();
    clock.advance(400);
    ASSERT_TRUE(idle([&] { return state().all.size() == 4; }));
    EXPECT_EQ(sent("DELETE"), QStringList{u"hashtag/h-1 {}"_s});
    EXPECT_FALSE(repo<HashtagRepository>()->findByServerId(u"h-1"_s));
    for (const File &file : repo<FileRepository>()->box<File>().getAll()) {
        EXPECT_FALSE(file.hashtags.value_or(QStringList()).contains(u"h-1"_s));
        EXPECT_FALSE(file.hashtagNames.value_or(QString()).contains(u"فوری"_s));
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// A title the account already uses stops at the toast: a new hashtag, a rename to another
// hashtag's title and a rename to its own title alike.
TEST_F(HashtagsPageTest, ADuplicateTitleSendsNothing)
{
    open();
    server.clearRequests();
    struct Case {
        const char *name;
        const char *title;
        std::optional<QString> serverId;
    };
    const Case cases[] = {
        {"new", "نوساز", std::nullopt},
        {"rename to another's", "فوری", u"h-2"_s},
        {"rename to its own", "نوساز", u"h-2"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        page->bloc().add(HashtagSaveRequested{text(c.title), c.serverId});
        clock.advance(50);
        EXPECT_EQ(toasts, QStringList{HashtagsBloc::kDuplicateText.toString()});
    }
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(allTitles().size(), 4);
}

// A title that would split the files' name copies stops before the server, from the page's
// dialog and from a rename alike; one that merely holds a hash and a comma goes.
TEST_F(HashtagsPageTest, ATitleHoldingTheNameSeparatorSendsNothing)
{
    open();
    server.clearRequests();
    struct Case {
        const char *title;
        std::optional<QString> serverId;
        bool sent;
    };
    const Case cases[] = {
        {"a#,#,#,#b", std::nullopt, false},
        {"#,#,#,#", u"h-2"_s, false},
        {"نوساز#,", u"h-2"_s, false},
        {"#,#,#,", std::nullopt, false},
        {"#نوساز,#داغ", std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        messages.clear();
        server.clearRequests();
        const std::size_t before = state().all.size();
        page->bloc().add(HashtagSaveRequested{text(c.title), c.serverId});
        if (c.sent) {
            ASSERT_TRUE(idle([&] { return state().all.size() == before + 1; }));
            EXPECT_TRUE(messages.isEmpty());
        } else {
            clock.advance(50);
            EXPECT_TRUE(server.requests().empty());
            EXPECT_EQ(messages, QStringList{HashtagService::kSeparatorInTitleText.toString()});
        }
    }
    EXPECT_EQ(repo<HashtagRepository>()->findByServerId(u"h-2"_s)->title, u"نوساز"_s);
    for (const File &file : repo<FileRepository>()->box<File>().getAll())
        EXPECT_EQ(file.hashtagNames.value_or(QString()).count(u"#,#,#,#"_s), 1);
}

// A rename request opens one dialog; closing it without a title spends the request, so a
// later search redraws the list and opens nothing.
TEST_F(HashtagsPageTest, TheRenameRequestIsSpentWhenItsDialogCloses)
{
    open();
    page->bloc().add(HashtagEditRequested{1});
    clock.advance(50);
    auto *dialog = qobject_cast<AppDialog *>(topRoute());
    ASSERT_TRUE(dialog);
    settle(dialog);
    dialog->close();
    clock.advance(400);
    EXPECT_EQ(ModalRoute::openRoutes(&window).size(), 0u);
    EXPECT_EQ(state().status, HashtagStatus::normal);
    page->bloc().add(HashtagsSearched{u"۱۲"_s});
    clock.advance(50);
    EXPECT_EQ(ModalRoute::openRoutes(&window).size(), 0u) << "no second dialog";
    // Persian digits find ASCII ones; the list is drawn again for the search.
    EXPECT_EQ(shownTitles(), QStringList{u"ویو 12"_s});
    ASSERT_EQ(page->list()->rows().size(), 1);
    EXPECT_EQ(row(0)->hashtag().title, u"ویو 12"_s);
}

// The other device's changes arrive while a search is on: a new match joins the shown
// list, a rename that no longer matches leaves it (but not the full list), a removal
// leaves both.
TEST_F(HashtagsPageTest, PushedChangesFollowTheSearch)
{
    joinRealtime();
    open();
    page->searchField()->controller()->setText(u"نو"_s);
    page->bloc().add(HashtagsSearched{u"نو"_s});
    clock.advance(50);
    EXPECT_EQ(shownTitles(), QStringList{u"نوساز"_s});

    ASSERT_TRUE(otherDevice("POST", u"hashtag"_s, R"({"title":"نورگیر"})", [&] { return allTitles().size() == 5; }));
    EXPECT_EQ(shownTitles(), (QStringList{u"نوساز"_s, u"نورگیر"_s}));
    ASSERT_TRUE(otherDevice("POST", u"hashtag"_s, R"({"title":"معاوضه"})", [&] { return allTitles().size() == 6; }));
    EXPECT_EQ(shownTitles(), (QStringList{u"نوساز"_s, u"نورگیر"_s})) << "no match, not shown";

    ASSERT_TRUE(otherDevice("PUT", u"hashtag/h-2"_s, R"({"title":"کلنگی"})",
                            [&] { return allTitles().contains(u"کلنگی"_s); }));
    EXPECT_EQ(shownTitles(), QStringList{u"نورگیر"_s});
    EXPECT_EQ(allTitles().at(1), u"کلنگی"_s) << "in its place in the full list";

    ASSERT_TRUE(otherDevice("DELETE", u"hashtag/hashtag-1"_s, "{}", [&] { return allTitles().size() == 5; }));
    EXPECT_TRUE(shownTitles().isEmpty());
    EXPECT_FALSE(repo<HashtagRepository>()->findByServerId(u"hashtag-1"_s));
    EXPECT_EQ(state().status, HashtagStatus::normal);
}

// While the rename dialog of "نوساز" is open the other device removes the hashtag before
// it, so every index shifts: the rename still reaches "نوساز" and nothing else.
TEST_F(HashtagsPageTest, ARenameWhileAPushedChangeReordersTheListChangesTheRightHashtag)
{
    joinRealtime();
    open();
    page->bloc().add(HashtagEditRequested{1});
    clock.advance(50);
    ASSERT_TRUE(qobject_cast<AppDialog *>(topRoute()));
    ASSERT_TRUE(otherDevice("DELETE", u"hashtag/h-1"_s, "{}", [&] { return allTitles().size() == 3; }));
    EXPECT_EQ(shownTitles().at(1), u"سند تک برگ"_s) << "the index now names another hashtag";
    server.clearRequests();
    submitTitle(u"کلنگی"_s);
    ASSERT_TRUE(idle([&] { return allTitles().contains(u"کلنگی"_s); }));
    EXPECT_EQ(sent("PUT"), QStringList{u"hashtag/h-2 {\"title\":\"کلنگی\"}"_s});
    EXPECT_EQ(shownTitles(), (QStringList{u"کلنگی"_s, u"سند تک برگ"_s, u"ویو 12"_s}));
    EXPECT_EQ(repo<HashtagRepository>()->findByServerId(u"h-3"_s)->title, u"سند تک برگ"_s);

    // A hashtag gone while its dialog was open is neither renamed nor deleted.
    ASSERT_TRUE(otherDevice("DELETE", u"hashtag/h-3"_s, "{}", [&] { return allTitles().size() == 2; }));
    server.clearRequests();
    page->bloc().add(HashtagSaveRequested{u"دیگر"_s, u"h-3"_s});
    page->bloc().add(HashtagDeleteRequested{u"h-3"_s});
    clock.advance(50);
    EXPECT_TRUE(server.requests().empty());
}

// Rows count their stored files by server id, those in the bin too, one row per turn;
// the badge and its gap show only for a count; one row shows its actions at a time; a tap
// opens the files of the hashtag by its local id.
TEST_F(HashtagsPageTest, RowsCountTheirFilesShowOneRowsActionsAndOpenTheFiles)
{
    open();
    ASSERT_EQ(page->list()->rows().size(), 4);
    page->bloc().add(HashtagsSearched{QString()});
    int counted = 0;
    for (HashtagRow *r : page->list()->rows())
        counted += r->countNeeded() ? 0 : 1;
    EXPECT_EQ(counted, 0) << "nothing counted while building";
    QCoreApplication::sendPostedEvents();
    clock.advance(0);
    countRows();
    EXPECT_EQ(row(0)->count(), 2) << "the file in the bin counts too";
    EXPECT_TRUE(row(0)->badge()->isVisibleTo(row(0)));
    EXPECT_EQ(row(1)->count(), 1);
    EXPECT_EQ(row(2)->count(), 0);
    EXPECT_FALSE(row(2)->badge()->isVisibleTo(row(2)));
    EXPECT_FALSE(row(2)->showsCountGap());
    EXPECT_EQ(state().all.at(0).fileCount, 2) << "kept on the hashtag";
    EXPECT_EQ(state().shown.at(0).fileCount, 2);

    row(0)->actionsButton()->click();
    clock.advance(200);
    EXPECT_TRUE(row(0)->actionsShown());
    EXPECT_EQ(row(0)->reveals().at(1)->currentWidth(), 36);
    row(2)->actionsButton()->click();
    clock.advance(200);
    EXPECT_FALSE(row(0)->actionsShown());
    EXPECT_EQ(row(0)->reveals().at(1)->currentWidth(), 0);
    EXPECT_TRUE(row(2)->actionsShown());
    row(2)->actionsButton()->click();
    clock.advance(200);
    EXPECT_FALSE(row(2)->actionsShown());
    EXPECT_EQ(page->list()->rememberedRow(), row(2));

    const Hashtag first = row(0)->hashtag();
    QTest::mouseClick(row(0)->card(), Qt::LeftButton, {}, QPoint(row(0)->card()->width() / 2, 20));
    ASSERT_EQ(opened.size(), 1u);
    const auto args = FileListArgs::fromJsonText(opened[0].value(u"query"_s).toString());
    ASSERT_TRUE(args);
    EXPECT_EQ(args->pageTitle, u"فایل های برچسب فوری"_s);
    ASSERT_EQ(args->filters.size(), 3u);
    EXPECT_EQ(args->filters[0], FilterCriterion::make(u"hashtag_id"_s, QString::number(qint64(first.id))));
    EXPECT_EQ(args->filters[1], FilterCriterion::make(u"trade_ref"_s, u"1"_s, u"16"_s));
    EXPECT_EQ(args->filters[2], FilterCriterion::make(u"ignore_delete"_s, u"true"_s));
    EXPECT_TRUE(args->isFiltered);
    EXPECT_FALSE(args->tradeType);
    EXPECT_TRUE(args->lottieAnimation.endsWith(u"/image/placeholder/dravonel_empty.webp"));
}

TEST_F(HashtagsPageTest, Screens)
{
    inBothAppearances([&] {
        open(1100);
        countRows();
        save(page, u"hashtags_page"_s);
        row(1)->toggleActions(true);
        clock.advance(200);
        save(page, u"hashtags_row_actions"_s);
        delete page;
    });
}

// ---- the filter's label row

class RecordingFilter : public FilterLabelReceiver {
public:
    void filterLabelSelected(FilterLabelSelected event) override { received.push_back(event.label); }
    std::vector<qint64> received;
};

TEST_F(HashtagsPageTest, TheLabelRowTellsTheFilterAndLeavesItsOwnChoice)
{
    RecordingFilter filter;
    auto *selector = new FilterLabelSelector(4, &filter, &window);
    selector->setGeometry(10, 10, 600, FilterLabelSelector::kHeight);
    selector->show();
    clock.advance(50);
    ASSERT_EQ(selector->dots().size(), 6);
    std::vector<int> codes;
    for (ColorDotButton *dot : selector->dots())
        codes.push_back(dot->options().value);
    EXPECT_EQ(codes, (std::vector<int>{6, 5, 4, 3, 2, 1}));
    EXPECT_TRUE(selector->dots().at(2)->options().selected);
    // Right to left, label 6 stands at the right.
    EXPECT_GT(selector->dots().at(0)->x(), selector->dots().at(5)->x());

    selector->dots().at(2)->click();
    selector->dots().at(0)->click();
    EXPECT_EQ(filter.received, (std::vector<qint64>{-1, 6}));
    EXPECT_EQ(selector->selected(), 4) << "the form draws the new choice";
    inBothAppearances([&] { save(selector, u"filter_label_row"_s); });
    delete selector;
}
