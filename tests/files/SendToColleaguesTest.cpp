/*
 * These tests drive the send-to-colleagues page against a local server, from loading the list to
 * handing the chosen ids back to the opener. The fixture starts and seeds the server, builds a
 * session on it and puts a callback in the pending route slot, which the page takes while it is
 * constructed. Searches, selections, additions and removals then go through the page's bloc, and
 * the tests check its state, the drawn rows and the requests the server recorded. Two tests work
 * on the dialog that looks a colleague up by mobile number, without opening the page.
 */
#include "FilePartsFixture.h"
#include "LocalServer.h"

#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/controls/CheckRows.h"
#include "common/controls/TextFields.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/Sheets.h"
#include "common/routing/PendingRouteResult.h"
#include "widgets/outputs/ColleagueAddDialog.h"
#include "files/outputs/SendToColleaguesPage.h"
#include "server/ApiSession.h"
#include "server/RealtimeChannel.h"
#include "services/files/FileService.h"

#include <QtWidgets/QLineEdit>

#include <boost/json/parse.hpp>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace {

// Reports itself joined without opening a connection, so the session can be given a channel
// although no test here starts a realtime service.
class JoinedChannel : public RealtimeChannel {
public:
    bool isJoined() const override { return true; }
};

// Four colleagues of the account; "حسین" is in the list twice, as a server may send it.
constexpr const char *kSeed = R"({
 "accounts":[{"_id":"u-aftab","mobile":"09120000001","name_family":"املاک آفتاب","access_token":"tok-1","refresh_token":"ref-1"},
             {"_id":"c-1","mobile":"09121230001","name_family":"حسین مرادی"},
             {"_id":"c-2","mobile":"09121230002","name_family":"مریم صادقی"},
             {"_id":"c-3","mobile":"09351110003","name_family":"امیر حسینی"},
             {"_id":"c-4","mobile":"09121230004","name_family":"زهرا جعفری"},
             {"_id":"c-9","mobile":"09129990009","name_family":"نیما کاظمی"}],
 "data":{"property":[{"_id":"p-1","user_ref":"u-aftab","trade_ref":1,"type":50,"code":{"auto":1024}}],
        "friend":[{"user_ref":"u-aftab","friend_ref":"c-1"},{"user_ref":"u-aftab","friend_ref":"c-2"},
                   {"user_ref":"u-aftab","friend_ref":"c-3"},{"user_ref":"u-aftab","friend_ref":"c-1"},
                   {"user_ref":"u-aftab","friend_ref":"c-4"}]}
})";

// Owns one server, session and page per test. A fatal failure in SetUp skips the test body but
// still runs TearDown, so TearDown has to cope with a page and a session that were never made.
class SendToColleaguesTest : public FilePartsTest {
protected:
    void SetUp() override
    {
        FilePartsTest::SetUp();
        QString error;
        ASSERT_TRUE(server.start(false, &error)) << error.toStdString();
        ASSERT_TRUE(server.seed(json::parse(kSeed)));
        // The session takes the server's base URL, so it can only be built once the server has
        // started.
        session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr,
                                               server.baseUrl());
        session->onMessage = [this](const QString &message) { messages.append(message); };
        // The slot outlives a single test, so a callback left in it by an earlier test would be
        // taken by the next page opened.
        pendingRouteResult().reset();
    }
    void TearDown() override
    {
        // The page goes before the session because its repository was built on that session. The
        // pointer is null when a test has already deleted the page, and deleting null does
        // nothing.
        delete page;
        pendingRouteResult().reset();
        session.reset();
        server.stop();
        FilePartsTest::TearDown();
    }
    ColleaguesRepository repository()
    {
        // tok-1 is the token kSeed gives u-aftab, the user_ref of every friend record, so requests
        // made with it see that account's list.
        return ColleaguesRepository(*session, [] { return TokenPair(u"tok-1"_s, u"ref-1"_s); });
    }
    // Opens the page the way an opener does: its callback in the slot, then the page.
    SendToColleaguesPage *open(bool withCallback = true, int width = 1000)
    {
        // The slot must be filled before the constructor runs, since the page empties it there; a
        // callback set later would not reach this page.
        if (withCallback) {
            pendingRouteResult() = routeResultOf<QStringList>([this](const QStringList &ids) {
                received.append(ids);
            });
        }
        page = new SendToColleaguesPage(repository(), u"{\"file_id\":7}"_s, &window);
        window.resize(width, 760);
        page->setGeometry(0, 0, width, 760);
        page->show();
        // A failed load ends in the normal status too, so this wait also serves the tests that
        // make the list request fail. It is an EXPECT because gtest's ASSERT macros cannot be used
        // in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->bloc().state().status == FriendStatus::normal; }, 10000));
        return page;
    }
    QStringList shownNames() const
    {
        QStringList names;
        // A colleague without a name yields an empty string instead of being skipped, so positions
        // still match the shown list.
        for (const ColleagueRef &colleague : page->bloc().state().shown)
            names.append(colleague->fullName.value_or(QString()));
        return names;
    }
    SendToColleaguesItem *rowOf(const QString &id) const
    {
        // Returns the first match, which matters for c-1 because it is listed twice, and null when
        // the current search hides the colleague. Rows are drawn again on a search, so ask for the
        // row again afterwards.
        for (SendToColleaguesItem *row : page->rows()) {
            if (row->colleague()->serverId == id)
                return row;
        }
        return nullptr;
    }
    void searchFor(const QString &text)
    {
        page->searchField()->setFocus();
        // With the old text selected, typing replaces it. An empty search needs clearText instead,
        // because there is no character to type over the selection.
        page->searchField()->selectAll();
        if (text.isEmpty())
            page->searchField()->clearText();
        else
            typeInto(page->searchField(), text);
    }
    // The requests the server took on a path, in order.
    std::vector<json::object> requestsTo(std::string_view path, std::string_view method) const
    {
        // The matches are copied out, so the result stays usable while the server records further
        // requests.
        std::vector<json::object> out;
        for (const json::value &entry : server.requests()) {
            const json::object &request = entry.as_object();
            if (request.at("path").as_string() == path && request.at("method").as_string() == method)
                out.push_back(request);
        }
        return out;
    }
    void waitForRequests(std::string_view path, std::string_view method, size_t count) const
    {
        // Counts from the server's start, not from this call, so a test expecting a second request
        // on the same path has to pass 2.
        ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo(path, method).size() >= count; }, 10000));
    }
    void send()
    {
        page->sendButton()->click();
        // The close status marks the end of sending, with or without a callback; the tests look at
        // what was received only after it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->bloc().state().status == FriendStatus::close; }, 5000));
    }

    LocalServer server;
    JoinedChannel channel;
    std::unique_ptr<ApiSession> session;
    // Becomes null by itself when the page is destroyed, which lets a test delete the page before
    // TearDown does.
    QPointer<SendToColleaguesPage> page;
    QStringList messages;
    // One entry per callback call, so an empty selection that was handed over (one empty list)
    // differs from no call at all (no entry).
    QList<QStringList> received;
};

} // namespace

TEST_F(SendToColleaguesTest, ListsTheServersColleaguesInItsOrderAndTakesTheSlotAtOpening)
{
    open();
    // The slot is empty again as soon as the page is made: no later page hears the callback.
    EXPECT_FALSE(pendingRouteResult().has_value());
    // Five friend records give five rows: the repeated c-1 is neither merged nor moved.
    EXPECT_EQ(shownNames(), QStringList({u"حسین مرادی"_s, u"مریم صادقی"_s, u"امیر حسینی"_s, u"حسین مرادی"_s,
                                         u"زهرا جعفری"_s}));
    EXPECT_EQ(page->rows().size(), 5);
    EXPECT_TRUE(page->bloc().state().searchController);
    ASSERT_EQ(requestsTo("friend", "GET").size(), 1u);
    EXPECT_EQ(requestsTo("friend", "GET")[0].at("headers").as_object().at("authorization").as_string(), "Bearer tok-1");
}

TEST_F(SendToColleaguesTest, SearchFindsByNameOrMobileAndSelectionsItHidesAreStillSent)
{
    open();
    rowOf(u"c-2"_s)->toggle();
    rowOf(u"c-4"_s)->toggle();
    struct Case { const char *text; QStringList names; };
    // Matching is by substring: "حسین" is also found inside "حسینی", and "0935" only in c-3's
    // number. "0912123000" begins the numbers of c-1, c-2 and c-4, which makes four rows with c-1
    // counted twice.
    const Case cases[] = {
        {"حسین", {u"حسین مرادی"_s, u"امیر حسینی"_s, u"حسین مرادی"_s}},
        {"0935", {u"امیر حسینی"_s}},
        {"0912123000", {u"حسین مرادی"_s, u"مریم صادقی"_s, u"حسین مرادی"_s, u"زهرا جعفری"_s}},
        {"نیست", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        searchFor(QString::fromUtf8(c.text));
        EXPECT_EQ(shownNames(), c.names);
    }
    // Rows drawn again keep the colleagues' selection.
    searchFor(u"مریم"_s);
    ASSERT_EQ(page->rows().size(), 1);
    EXPECT_TRUE(page->rows()[0]->isSelected());
    // This search leaves only c-3 visible, so both selected colleagues are hidden at the moment of
    // sending.
    searchFor(u"امیر"_s);
    send();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0], QStringList({u"c-2"_s, u"c-4"_s}));

    // What a file screen does with them: the server receives the file and its receivers.
    FileService files(*session, hub(), [] { return TokenPair(u"tok-1"_s, u"ref-1"_s); });
    files.sendToColleagues({u"p-1"_s}, received[0]);
    waitForRequests("property/send/", "POST", 1);
    // The comparison is on the serialized text, so the order of the keys and of the ids counts as
    // well.
    EXPECT_EQ(json::serialize(requestsTo("property/send/", "POST")[0].at("body")),
              R"({"property_ids":["p-1"],"receivers":["c-2","c-4"]})");
}

TEST_F(SendToColleaguesTest, SelectAllCoversHiddenColleaguesAndClearingItClearsEveryRow)
{
    open();
    rowOf(u"c-3"_s)->toggle();
    // The filter leaves one row, so selecting all can only reach the other four colleagues through
    // the bloc's list and not through the rows.
    searchFor(u"مریم"_s);
    page->selectAllBox()->change(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->bloc().state().allSelected; }, 2000));
    // Checks the full list rather than the shown one, which still holds a single colleague here.
    for (const ColleagueRef &colleague : page->bloc().state().colleagues)
        EXPECT_TRUE(colleague->selected) << colleague->fullName->toStdString();
    // Lifting the filter draws a row for every colleague, so the loops below cover all five.
    searchFor(QString());
    for (SendToColleaguesItem *row : page->rows())
        EXPECT_TRUE(row->isSelected());
    page->selectAllBox()->change(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->bloc().state().allSelected; }, 2000));
    for (SendToColleaguesItem *row : page->rows())
        EXPECT_FALSE(row->isSelected());
    // Nobody selected: the opener still hears, with an empty list, and the page closes.
    send();
    ASSERT_EQ(received.size(), 1);
    EXPECT_TRUE(received[0].isEmpty());
    // A second press hands nothing more.
    page->sendButton()->click();
    // The count stays at one because the callback is used up by the first send.
    EXPECT_EQ(received.size(), 1);
}

TEST_F(SendToColleaguesTest, AColleagueFoundByMobileIsAddedAndTheWholeListComesBack)
{
    open();
    // The filter is set before adding so that the test can tell whether it is dropped: the new
    // colleague's name does not contain this text.
    searchFor(u"زهرا"_s);
    ASSERT_EQ(shownNames().size(), 1);
    const auto dialog = page->openAddDialog();
    auto *field = window.findChild<AppTextField *>(u"colleague_mobile"_s);
    ASSERT_TRUE(field);
    // c-9 has an account in kSeed but no friend record, so the server can find the number and the
    // list does not hold it yet.
    field->setText(u"09129990009"_s);
    auto *search = window.findChild<AppButton *>(u"colleague_search"_s);
    ASSERT_TRUE(search);
    search->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->found().has_value(); }, 10000));
    const auto searches = requestsTo("friend/search", "GET");
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0].at("query").as_object().at("mobile").as_string(), "09129990009");
    EXPECT_EQ(dialog->found()->fullName, u"نیما کاظمی"_s);
    EXPECT_FALSE(dialog->busy());
    clock.advance(300);
    save(window.window(), u"colleague_add_dialog"_s);

    auto *confirm = window.findChild<AppButton *>(u"colleague_confirm"_s);
    ASSERT_TRUE(confirm);
    confirm->click();
    waitForRequests("friend", "POST", 1);
    EXPECT_EQ(json::serialize(requestsTo("friend", "POST")[0].at("body")), R"({"friend_id":"c-9"})");
    // The five seeded entries, twin included, plus the new one make six.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->bloc().state().colleagues.size() == 6; }, 10000));
    EXPECT_EQ(shownNames().size(), 6);
    EXPECT_EQ(shownNames().last(), u"نیما کاظمی"_s);
    // The field keeps its text although the filter is gone.
    EXPECT_EQ(page->searchField()->text(), u"زهرا"_s);
}

TEST_F(SendToColleaguesTest, RemovingAsksFirstAndTakesOutOnlyTheFirstOfTwin)
{
    open();
    // Selected before the removal, so that the last check can show the selection survives the list
    // being changed.
    rowOf(u"c-2"_s)->toggle();
    searchFor(u"حسین"_s);
    SendToColleaguesItem *row = rowOf(u"c-1"_s);
    ASSERT_TRUE(row);
    // The long press asks; cancelling changes nothing.
    QTest::mousePress(row, Qt::LeftButton);
    // Going 20 ms past the threshold makes the press a long one before the button is released.
    clock.advance(SendToColleaguesItem::kLongPressMs + 20);
    QTest::mouseRelease(row, Qt::LeftButton);
    auto *question = qobject_cast<MessageSheetRoute *>(topRoute());
    ASSERT_TRUE(question);
    EXPECT_EQ(question->sheet().title, SendToColleaguesItem::kRemoveTitle);
    EXPECT_EQ(question->sheet().message, SendToColleaguesItem::kRemoveMessage);
    // The release that ends a long press must not count as a click, which would toggle the row.
    EXPECT_FALSE(row->isSelected());
    // Button 1 cancels and button 0 confirms; the later half of the test presses the latter.
    question->buttons().at(1)->click();
    clock.advance(500);
    EXPECT_TRUE(requestsTo("friend/c-1", "DELETE").empty());

    // A right click asks too; yes removes the first "حسین مرادی" only.
    QTest::mousePress(row, Qt::RightButton);
    question = qobject_cast<MessageSheetRoute *>(topRoute());
    ASSERT_TRUE(question);
    question->buttons().at(0)->click();
    // The sheet runs its action once it has gone.
    clock.advance(500);
    waitForRequests("friend/c-1", "DELETE", 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->bloc().state().colleagues.size() == 4; }, 10000));
    // The second c-1 entry keeps its place between c-3 and c-4. All four names are shown, so the
    // search for "حسین" no longer filters the list.
    EXPECT_EQ(shownNames(), QStringList({u"مریم صادقی"_s, u"امیر حسینی"_s, u"حسین مرادی"_s, u"زهرا جعفری"_s}));
    EXPECT_TRUE(rowOf(u"c-2"_s)->isSelected());
}

TEST_F(SendToColleaguesTest, FailedCallsLeaveTheListsAsTheyWere)
{
    // The prepared reply succeeds but carries a number, a string and a record without an id, which
    // are all dropped. The last record has an id and no name, so it is kept with an empty
    // fullName.
    ASSERT_TRUE(server.fail(json::parse(R"({"path":"friend","method":"GET","status":200,
        "body":{"statusCode":200,"message":"OK","data":[7,"x",{"name_family":"بی شناسه"},{"_id":"c-8","mobile":"0912"}]}})")));
    open();
    // Only records with an id are colleagues.
    ASSERT_EQ(page->bloc().state().colleagues.size(), 1u);
    EXPECT_EQ(page->bloc().state().colleagues[0]->serverId, u"c-8"_s);
    EXPECT_FALSE(page->bloc().state().colleagues[0]->fullName);

    ASSERT_TRUE(server.fail(json::parse(R"({"path":"friend/c-8","method":"DELETE","status":500,"message":"خطا"})")));
    // The events go straight to the bloc, which leaves the confirmation sheet and the dialog out
    // of this test.
    page->bloc().add(RemoveColleagueEvent{*page->bloc().state().colleagues[0]});
    waitForRequests("friend/c-8", "DELETE", 1);
    ASSERT_TRUE(server.fail(json::parse(R"({"path":"friend","method":"POST","status":500,"message":"خطا"})")));
    User added;
    added.serverId = u"c-2"_s;
    page->bloc().add(ColleagueAdded{added});
    waitForRequests("friend", "POST", 1);
    // Each of the two failed calls reports a message. Waiting for both makes sure the failures
    // were handled before the list is checked; a recorded request alone does not show that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.size() >= 2; }, 10000));
    EXPECT_EQ(page->bloc().state().colleagues.size(), 1u);
}

TEST_F(SendToColleaguesTest, AFailedLoadShowsAnEmptyListAndSendingWithoutCallbackOnlyCloses)
{
    ASSERT_TRUE(server.fail(json::parse(R"({"path":"friend","method":"GET","status":500,"message":"خطا"})")));
    // Opened without a callback in the slot, so sending has nobody to tell and must still reach
    // the close status.
    open(false);
    EXPECT_TRUE(page->bloc().state().colleagues.empty());
    EXPECT_TRUE(page->rows().isEmpty());
    send();
    EXPECT_TRUE(received.isEmpty());
}

TEST_F(SendToColleaguesTest, TheSearchDialogRefusesNumbersBeforeAskingTheServer)
{
    QStringList toasts;
    User member;
    member.mobile = u"09121230004"_s;
    User me;
    me.mobile = u"09120000001"_s;
    // The finder and onConfirm are left empty, since every number below has to be refused before
    // either is needed.
    ColleagueAddDialog dialog({.confirmLabel = u"اضافه به بنگاه"_s,
                               .onConfirm = {},
                               .present = {member},
                               .rights = AccessRights(me, nullptr),
                               .finder = {},
                               .showMessage = [&](const QString &text) { toasts.append(text); }});
    struct Case { QString typed; QStringView toast; };
    // The first four fail on form: ten digits, Persian digits, a leading space and a +98 prefix.
    // The last two are well formed but belong to the listed member and to the user's own account.
    const Case cases[] = {
        {u"0912123000"_s, ColleagueAddDialog::kInvalidText},
        {u"۰۹۱۲۱۲۳۰۰۰۵"_s, ColleagueAddDialog::kInvalidText},
        {u" 09121230005"_s, ColleagueAddDialog::kInvalidText},
        {u"+989121230005"_s, ColleagueAddDialog::kInvalidText},
        {u"09121230004"_s, ColleagueAddDialog::kListedText},
        {u"09120000001"_s, ColleagueAddDialog::kOwnNumberText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Cleared for each case, so the comparison also proves that exactly one toast was shown.
        toasts.clear();
        dialog.searchByMobile(c.typed);
        EXPECT_EQ(toasts, QStringList{c.toast.toString()});
        EXPECT_FALSE(dialog.busy());
        EXPECT_FALSE(dialog.found());
    }
    EXPECT_TRUE(requestsTo("friend/search", "GET").empty());
}

TEST_F(SendToColleaguesTest, ThePageInBothAppearances)
{
    inBothAppearances([&] {
        open(true, 1200);
        rowOf(u"c-2"_s)->toggle();
        rowOf(u"c-4"_s)->toggle();
        clock.advance(300);
        // The card stands in a column of 700 in the middle, right to left.
        EXPECT_EQ(page->sendButton()->width() + 20, SendToColleaguesPage::kColumnWidth);
        EXPECT_EQ(page->layoutDirection(), Qt::RightToLeft);
        save(page, u"send_to_colleagues"_s);
        // The body runs once per appearance and open() overwrites the pointer, so each round has
        // to remove its own page.
        delete page;
    });
}

TEST_F(SendToColleaguesTest, TheSearchDialogInBothAppearances)
{
    inBothAppearances([&] {
        ColleagueAddDialog::Options options;
        options.confirmLabel = SendToColleaguesPage::kAddConfirmLabel.toString();
        // This coroutine finishes without suspending, so found() is already set when
        // searchByMobile returns and the test needs no wait.
        options.finder = [](QString mobile) -> QCoro::Task<std::optional<User>> {
            User user;
            user.serverId = u"c-9"_s;
            user.fullName = u"نیما کاظمی"_s;
            user.mobile = mobile;
            co_return user;
        };
        auto dialog = std::make_shared<ColleagueAddDialog>(std::move(options));
        ColleagueAddDialog::show(dialog, &window);
        clock.advance(300);
        auto *search = window.findChild<AppButton *>(u"colleague_search"_s);
        ASSERT_TRUE(search);
        EXPECT_EQ(search->options().label, ColleagueAddDialog::kSearchLabel);
        save(&window, u"colleague_search_dialog"_s);
        dialog->searchByMobile(u"09129990009"_s);
        ASSERT_TRUE(dialog->found());
        clock.advance(300);
        // A user found: searching again waits until the number is edited.
        EXPECT_FALSE(search->options().enabled);
        save(&window, u"colleague_found_dialog"_s);
        // Editing the number drops the user found, so a result cannot be confirmed against a
        // different number.
        dialog->textEdited();
        EXPECT_FALSE(dialog->found());
        // Closes this round's dialog; otherwise the next round's findChild could return the old
        // search button.
        for (auto *route : ModalRoute::openRoutes(&window))
            delete route;
    });
}
