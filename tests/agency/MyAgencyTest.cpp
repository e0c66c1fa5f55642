/*
 * Drives the agency's members page through its bloc and its widgets, with the fixture's server and
 * local store behind it. Most tests select a member first, because the toggle, delete and access
 * events carry no member of their own and act on the selection. They then compare the request
 * sent, the stored record and the rows shown. A status change or a removal reads the list again
 * and clears the selection, while an access change that succeeds leaves it in place.
 */
#include "AgencyFixture.h"

#include "agency/MemberAccessDialogs.h"
#include "agency/MyAgencyPage.h"
#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/dialogs/ListDialogs.h"
#include "common/dialogs/Sheets.h"
#include "widgets/outputs/ColleagueAddDialog.h"
#include "server/ApiSession.h"
#include "platform/DeviceInfo.h"
#include "sync/RealtimeService.h"

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace {

class MyAgencyTest : public AgencyTest {
protected:
    // The page is expected to be normal as soon as it is shown, without a wait. Opening it sends
    // no agency call, so tests can count calls from zero afterwards.
    MyAgencyPage *open()
    {
        page = show(new MyAgencyPage(agency(), bus, &window));
        EXPECT_EQ(page->bloc().state().status, MyAgencyStatus::normal);
        return page;
    }
    // Takes the names from the row widgets, so sorting and searching are checked as drawn and not
    // just in the state.
    QStringList shownNames() const
    {
        QStringList names;
        for (const AgencyMemberRow *row : page->rows())
            names.append(row->nameText());
        return names;
    }
    const MyAgencyState &state() const { return page->bloc().state(); }
    // Makes this copy of the member the selection. It is not refreshed from the store, so pass a
    // fresh storedMember() after a change.
    void select(const User &member) { page->bloc().add(AgentRowTapped{member}); }
    // Selecting the old text first lets the typed text replace it. An empty text has no keys to
    // type, so it goes through clearText().
    void searchFor(const QString &text)
    {
        page->searchField()->setFocus();
        page->searchField()->selectAll();
        if (text.isEmpty())
            page->searchField()->clearText();
        else
            typeInto(page->searchField(), text);
    }
    // Waits for the holder to read the members again after a change.
    bool reloaded() { return waitFor([&] { return state().status == MyAgencyStatus::normal && !state().selectedAgent; }); }

    PageEventRegistry bus;
    QPointer<MyAgencyPage> page;
};

} // namespace

TEST_F(MyAgencyTest, HeaderClicksCycleAscendingDescendingAndStoreOrderWithTheirArrows)
{
    open();
    EXPECT_EQ(shownNames(), QStringList({u"رضا محمدی"_s, u"سارا کریمی"_s, u"حمید احمدی"_s}));
    // Keys 1 and 2 are the name column ascending and descending, 3 and 4 the same for the type
    // column, and -1 is the store's order.
    struct Case { bool nameColumn; int key; QStringList names; const char *nameArrow; const char *typeArrow; };
    // The cases run in turn on one page, each click starting from the key the last one left: 1, 2
    // and -1 by name, 3 and 4 by type, then 1 again. Reordering them changes the expected keys.
    // Type ascending happens to equal the store's order here, so only the key and the arrow tell
    // case 3 from case -1.
    const Case cases[] = {
        {true, 1, {u"حمید احمدی"_s, u"رضا محمدی"_s, u"سارا کریمی"_s}, "arrowUp", ""},
        {true, 2, {u"سارا کریمی"_s, u"رضا محمدی"_s, u"حمید احمدی"_s}, "arrowDown", ""},
        {true, -1, {u"رضا محمدی"_s, u"سارا کریمی"_s, u"حمید احمدی"_s}, "", ""},
        {false, 3, {u"رضا محمدی"_s, u"سارا کریمی"_s, u"حمید احمدی"_s}, "", "arrowUp"},
        {false, 4, {u"حمید احمدی"_s, u"سارا کریمی"_s, u"رضا محمدی"_s}, "", "arrowDown"},
        // Another column starts again at its ascending key.
        {true, 1, {u"حمید احمدی"_s, u"رضا محمدی"_s, u"سارا کریمی"_s}, "arrowUp", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        (c.nameColumn ? page->nameColumn() : page->typeColumn())->click();
        EXPECT_EQ(state().sortKey, c.key);
        EXPECT_EQ(shownNames(), c.names);
        EXPECT_EQ(page->nameArrow(), QString::fromUtf8(c.nameArrow));
        EXPECT_EQ(page->typeArrow(), QString::fromUtf8(c.typeArrow));
    }
    // The rule by itself: the current key 4 is neither of the column's own keys 1 and 2, so the
    // column starts at 1.
    EXPECT_EQ(MyAgencyBloc::nextSortKey(4, 1, 2), 1);
}

TEST_F(MyAgencyTest, SearchReadsPersianDigitsAsAsciiAndKeepsTheSort)
{
    makeUser("a-1402", "مشاور 1402", UserType::agent, &owner);
    // A second office with an agent of its own, whose name holds 1403. The search for 140 would
    // match it as well, so its absence shows that the list is limited to the owner's members.
    const User elsewhere = makeUser("u-else", "بنگاه دیگر", UserType::user);
    makeUser("a-other", "حسین 1403", UserType::agent, &elsewhere);
    open();
    // Sorted once before the loop; each case then expects key 1 to be still in force.
    page->nameColumn()->click();
    struct Case { QString typed; QStringList names; };
    // The first case types Persian digits and the second Arabic ones, which are different
    // characters; both must find the ASCII 1402. The last case clears the search and gets the
    // whole list back, still sorted by name.
    const Case cases[] = {
        {u"۱۴۰۲"_s, {u"مشاور 1402"_s}},
        {u"١٤٠"_s, {u"مشاور 1402"_s}},
        {u"ا"_s, {u"حمید احمدی"_s, u"رضا محمدی"_s, u"سارا کریمی"_s, u"مشاور 1402"_s}},
        {u"نیست"_s, {}},
        {QString(), {u"حمید احمدی"_s, u"رضا محمدی"_s, u"سارا کریمی"_s, u"مشاور 1402"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        searchFor(c.typed);
        EXPECT_EQ(shownNames(), c.names);
        EXPECT_EQ(state().sortKey, 1);
    }
}

TEST_F(MyAgencyTest, TogglingSendsTheOtherStatusAndStoresIt)
{
    open();
    struct Case { const char *label; qint64 sent; qint64 stored; };
    // The second round starts from what the first one stored: the member goes from 1 to 2 and back
    // to 1.
    const Case cases[] = {{"turn off", 2, 2}, {"turn on", 1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The log keeps the requests of earlier rounds, so the wait is for one more than there
        // were.
        const std::size_t before = requestsTo("agency/change_status/a-reza", "PUT").size();
        // Selected anew each round, because the reload cleared the selection, and read from the
        // store so that the copy carries the status stored last.
        select(*storedMember("a-reza"));
        page->runMenuEntry(MyAgencyPage::toggleStatus);
        ASSERT_TRUE(waitForRequests("agency/change_status/a-reza", "PUT", before + 1));
        // The request being logged does not mean its answer was handled. The store and the rows
        // are read only after the reload.
        ASSERT_TRUE(reloaded()) << messages.join(u' ').toStdString();
        EXPECT_EQ(bodyOf(requestsTo("agency/change_status/a-reza", "PUT").back()),
                  R"({"type":)" + std::to_string(c.sent) + R"(,"text":""})");
        EXPECT_EQ(storedMember("a-reza")->status, c.stored);
        // The list is unsorted, so a-reza is the first row.
        EXPECT_EQ(page->rows().front()->isActive(), c.stored == 1);
    }
    // Any status but 1 counts as inactive, so the toggle turns it on.
    User odd = *storedMember("a-sara");
    odd.status = 5;
    EXPECT_EQ(MyAgencyBloc::toggledStatus(odd), 1);
    // With no member at all the answer is also 1.
    EXPECT_EQ(MyAgencyBloc::toggledStatus(std::nullopt), 1);
}

TEST_F(MyAgencyTest, RemovingAMemberAsksFirstThenTakesItsRowAway)
{
    open();
    select(*storedMember("a-sara"));
    // This entry only opens a question sheet. The delete goes out when its first action runs.
    page->runMenuEntry(MyAgencyPage::remove);
    auto *sheet = ModalRoute::topmost(&window);
    ASSERT_TRUE(sheet);
    auto *question = qobject_cast<MessageSheetRoute *>(sheet);
    ASSERT_TRUE(question);
    EXPECT_EQ(question->sheet().title, MyAgencyPage::kRemoveTitle.toString());
    EXPECT_EQ(question->sheet().message, MyAgencyPage::kRemoveMessage.toString());
    EXPECT_TRUE(question->sheet().animationFile->endsWith(u"/lottie/anim_delete_user.json"_s));
    EXPECT_EQ(agencyCalls(), 0u) << "nothing goes out before the answer";
    question->sheet().firstAction();
    ASSERT_TRUE(waitForRequests("agency", "DELETE", 1));
    ASSERT_TRUE(reloaded());
    // The member is named in the body of the DELETE; the address is the bare agency path.
    EXPECT_EQ(bodyOf(requestsTo("agency", "DELETE")[0]), R"({"agent_id":"a-sara"})");
    EXPECT_FALSE(storedMember("a-sara"));
    EXPECT_EQ(shownNames(), QStringList({u"رضا محمدی"_s, u"حمید احمدی"_s}));
}

TEST_F(MyAgencyTest, NothingIsSentWithoutASelectedMemberWithAnId)
{
    open();
    // The stored user keeps its empty id; only the copy used for the selection loses the id
    // altogether.
    User nameless = makeUser("", "بی شناسه", UserType::agent, &owner);
    nameless.serverId.reset();
    // The round without a selection has to come first, since nothing in the loop clears a
    // selection once it is made.
    for (const std::optional<User> &selected : {std::optional<User>(), std::optional<User>(nameless)}) {
        if (selected)
            select(*selected);
        // These four events all need a member id to send. Without one they do nothing, and do not
        // even show a message.
        page->bloc().add(AgentStatusToggled{});
        page->bloc().add(AgentDeleteRequested{});
        page->bloc().add(AgentBinderAccessChanged{{u"b-2"_s}, {}});
        page->bloc().add(AgentWardrobeAccessChanged{{u"s-2"_s}, {}});
    }
    // A call that went out would be in the log by the time this one is.
    ASSERT_EQ(server.send("GET", u"v1/version/check"_s).status != 0, true);
    // The version check above is not an agency call, so the count stays at zero.
    EXPECT_EQ(agencyCalls(), 0u);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MyAgencyTest, AServerRefusalChangesNothing)
{
    open();
    // The method is given as well, so the refusal is meant for the DELETE on this path.
    ASSERT_TRUE(server.fail(json::parse(R"({"path":"agency","method":"DELETE","status":400,"message":"حذف ممکن نیست"})")));
    select(*storedMember("a-reza"));
    // Skips the question sheet, which the removal test covers.
    page->bloc().add(AgentDeleteRequested{});
    // The message marks the refusal as handled; before it, an unchanged list would prove nothing.
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages, QStringList{u"حذف ممکن نیست"_s});
    EXPECT_TRUE(storedMember("a-reza"));
    EXPECT_EQ(shownNames().size(), 3);
}

TEST_F(MyAgencyTest, MemberBinderAndWardrobeDialogsSendOnlyWhatChanged)
{
    open();
    select(*storedMember("a-reza"));
    const QPointer<MyAgencyBloc> bloc = &page->bloc();
    // Sets the ticks by position and confirms, as the dialog's button would. There must be no more
    // ticks than entries, which is why the entry count is asserted before each use.
    const auto send = [&](const std::shared_ptr<CheckListDialog> &dialog, const QList<bool> &ticks) {
        for (int i = 0; i < ticks.size(); ++i)
            dialog->entries[i].selected = ticks[i];
        dialog->onConfirm();
    };
    // Built directly and not through the menu, with a callback that passes the difference on to
    // the bloc. Added and removed are worked out against the ticks the dialog opened with.
    auto binders = memberBinderAccessDialog(hub(), agency().local(), *storedMember("a-reza"), [bloc](const SelectionChange &c) {
        bloc->add(AgentBinderAccessChanged{c.added, c.removed});
    });
    ASSERT_EQ(binders->entries.size(), 2);
    EXPECT_EQ(binders->title, kMemberBindersTitle.toString());
    EXPECT_TRUE(binders->showSelectAll);
    EXPECT_EQ(binders->entries[0].label, u"فروش ونک"_s);
    // The opening ticks are the member's present access: b-1 is granted and b-2 is not.
    EXPECT_TRUE(binders->entries[0].selected);
    EXPECT_FALSE(binders->entries[1].selected);

    // Confirming unchanged still sends both lists, empty.
    send(binders, {true, false});
    // The same dialog is confirmed twice and the log is not cleared, so the counts waited for are
    // 1 and then 2.
    ASSERT_TRUE(waitForRequests("agency/dravonel_access", "PUT", 1));
    EXPECT_EQ(bodyOf(requestsTo("agency/dravonel_access", "PUT")[0]), R"({"agent_id":"a-reza","add":[],"remove":[]})");

    // One unticked and one ticked: one id each way, and the store follows.
    send(binders, {false, true});
    ASSERT_TRUE(waitForRequests("agency/dravonel_access", "PUT", 2));
    EXPECT_EQ(bodyOf(requestsTo("agency/dravonel_access", "PUT")[1]),
              R"({"agent_id":"a-reza","add":["b-2"],"remove":["b-1"]})");
    // The store changes after the answer, later than the request shows up in the log, so it needs
    // a wait of its own.
    ASSERT_TRUE(waitFor([&] { return binderAccess("b-2").contains(u"a-reza"_s); }));
    EXPECT_EQ(binderAccess("b-1"), QStringList());
    EXPECT_EQ(binderAccess("b-2"), QStringList{u"a-reza"_s});

    auto wardrobes = memberWardrobeAccessDialog(agency().local(), *storedMember("a-reza"), [bloc](const SelectionChange &c) {
        bloc->add(AgentWardrobeAccessChanged{c.added, c.removed});
    });
    ASSERT_EQ(wardrobes->entries.size(), 2);
    EXPECT_EQ(wardrobes->title, kMemberWardrobesTitle.toString());
    // The shelves take the same path with their own ids: s-1 loses its tick and s-2 gains one.
    send(wardrobes, {false, true});
    ASSERT_TRUE(waitForRequests("agency/shelf_access", "PUT", 1));
    EXPECT_EQ(bodyOf(requestsTo("agency/shelf_access", "PUT")[0]), R"({"agent_id":"a-reza","add":["s-2"],"remove":["s-1"]})");
    ASSERT_TRUE(waitFor([&] { return shelfAccess("s-2") == QStringList{u"a-reza"_s}; }));
    EXPECT_EQ(shelfAccess("s-1"), QStringList());
    // A granted member: the selection stays, nothing is read again.
    EXPECT_TRUE(state().selectedAgent);
}

TEST_F(MyAgencyTest, AVicemanagersAccessOnlyToastsAndAFailedChangeReloads)
{
    open();
    select(*storedMember("a-hamid"));
    // Counted beforehand, so the check holds whatever routes are already open.
    const auto openDialogs = ModalRoute::openRoutes(&window).size();
    page->runMenuEntry(MyAgencyPage::binderAccess);
    page->runMenuEntry(MyAgencyPage::wardrobeAccess);
    EXPECT_TRUE(toastTexts().contains(kViceManagerBindersText.toString()));
    EXPECT_TRUE(toastTexts().contains(kViceManagerWardrobesText.toString()));
    EXPECT_EQ(ModalRoute::openRoutes(&window).size(), openDialogs) << "no check list opens";

    // This selection replaces the vice-manager, so the change below is sent for a-reza.
    select(*storedMember("a-reza"));
    ASSERT_TRUE(server.fail(json::parse(R"({"path":"agency/dravonel_access","status":500,"message":"خطا"})")));
    page->bloc().add(AgentBinderAccessChanged{{u"b-2"_s}, {}});
    // Unlike a granted change, a failed one reads the list again and so clears the selection.
    ASSERT_TRUE(reloaded());
    EXPECT_EQ(binderAccess("b-2"), QStringList());
    // The one call is the refused change. The two menu entries before it sent nothing, and the
    // reload took the members from the store without asking the server.
    EXPECT_EQ(agencyCalls(), 1u);
}

TEST_F(MyAgencyTest, TheMemberMenuOpensItsRoutesWithTheirArguments)
{
    open();
    const User reza = *storedMember("a-reza");
    select(reza);
    ASSERT_TRUE(page->memberMenu());
    QStringList titles;
    for (const ListDialogItem &item : page->memberMenu()->entries)
        titles.append(item.title);
    EXPECT_EQ(titles, QStringList({u"غیر فعال"_s, u"ویرایش"_s, u"گزارش کار"_s, u"لیست فایل ها"_s, u"دستگاه ها"_s,
                                   u"دسترسی دراونل ها"_s, u"دسترسی کمدها"_s, u"حذف"_s}));
    EXPECT_EQ(page->memberMenu()->title, u"رضا محمدی"_s);

    // The routes take the member's local numeric id; only the edit form is given the server id
    // a-reza.
    const std::string id = std::to_string(reza.id);
    // The order of these calls fixes the indexes below: report is 0, devices 1, files 2 and edit
    // 3.
    for (const auto entry : {MyAgencyPage::report, MyAgencyPage::devices})
        page->runMenuEntry(entry);
    page->runMenuEntry(MyAgencyPage::files);
    page->runMenuEntry(MyAgencyPage::edit);
    ASSERT_EQ(window.pushed.size(), 4);
    EXPECT_EQ(json::serialize(queryOf(window.pushed[0])), R"({"user_id":)" + id + "}");
    EXPECT_EQ(json::serialize(queryOf(window.pushed[1])), R"({"user_id":)" + id + "}");
    const json::object files = queryOf(window.pushed[2]);
    // Compared as text, so the order of the filters and of their keys counts too. The local id
    // goes in as a quoted string here, not as the number used in user_id.
    EXPECT_EQ(json::serialize(files.at("filters")),
              R"([{"key":"agent_id","value":{"value_1":")" + id
                  + R"("},"enabled":true},{"key":"trade_ref","value":{"value_1":"1","value_2":"16"},"enabled":true},)"
                    R"({"key":"ignore_delete","value":{"value_1":"true"},"enabled":true}])");
    EXPECT_EQ(files.at("page_title"), "فایل های رضا محمدی");
    EXPECT_EQ(files.at("remove_when_delete"), false);
    EXPECT_EQ(files.at("is_filtered"), true);
    EXPECT_EQ(json::serialize(queryOf(window.pushed[3])),
              R"({"is_editing":true,"type":0,"access":960,"agent_id":"a-reza","full_name":"رضا محمدی","mobile":"09120000002","image":""})");

    // The form hands back the saved member: the list is read again.
    ASSERT_TRUE(pendingRouteResult().has_value());
    (*pendingRouteResult())(QVariant::fromValue(SavedAgent{reza}));
    // An empty selection is the trace a reload leaves, the same sign reloaded() looks for.
    EXPECT_FALSE(state().selectedAgent);
    EXPECT_EQ(state().status, MyAgencyStatus::normal);
}

TEST_F(MyAgencyTest, ANoticeFromTheServerReadsTheListAgainWithSearchAndSortKept)
{
    // The page hears the realtime socket: a change made on another device of the manager
    // reaches it as "account_notify".
    RealtimeService realtime{bus};
    DeviceRecord device;
    device.app = u"Dravonel Desktop 7.2.3"_s;
    device.deviceId = u"dev-test"_s;
    realtime.start(QUrl(server.baseUrl()), hub(), device,
                   RealtimeSocketService::Callbacks{[] {}, [] {}, [] {}, []() -> QCoro::Task<bool> { co_return false; }});
    // The socket has to be joined before the change is made, or the notice could go out with
    // nobody listening.
    ASSERT_TRUE(waitFor([&] { return realtime.isJoined(); })) << server.output().toStdString();
    open();
    // Sort key 3 and the search are set before the notice, so that the reload has something to
    // lose.
    page->typeColumn()->click();
    searchFor(u"ا"_s);
    ASSERT_EQ(shownNames(), QStringList({u"رضا محمدی"_s, u"سارا کریمی"_s, u"حمید احمدی"_s}));

    const json::value off = json::parse(R"({"type":2,"text":""})");
    // Sent straight to the server and not through the page, so only the notice can bring the new
    // status here.
    const auto answer = server.send("PUT", u"v1/agency/change_status/a-sara"_s, &off,
                                    {{"Authorization", "Bearer tok-other"}, {"Content-Type", "application/json"}});
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    // The rows are fetched again on every try, since a reload may replace the widgets. In this
    // order rows[1] is a-sara.
    ASSERT_TRUE(waitFor([&] {
        const auto rows = page->rows();
        return rows.size() == 3 && !rows[1]->isActive();
    })) << server.output().toStdString();
    EXPECT_EQ(storedMember("a-sara")->status, 2);
    EXPECT_EQ(state().sortKey, 3);
    EXPECT_EQ(state().searchText(), u"ا"_s);
    EXPECT_EQ(shownNames(), QStringList({u"رضا محمدی"_s, u"سارا کریمی"_s, u"حمید احمدی"_s}));

    // Closed, the page no longer hears the notices.
    delete page;
    EXPECT_FALSE(bus.hasEvent(u"account_notify"_s));
}

TEST_F(MyAgencyTest, TheAddDialogRefusesMembersAndTheOwnNumberWithoutACallAndOpensTheFormForAFoundUser)
{
    open();
    page->bloc().add(NewAgentRequested{});
    // Kept to compare with the page's dialog after the search event: the same object must still be
    // there.
    const std::shared_ptr<ColleagueAddDialog> dialog = page->addDialog();
    ASSERT_TRUE(dialog);
    // A search while the dialog is open does not open a second one.
    page->bloc().add(AgentSearchChanged{QString()});
    EXPECT_EQ(state().status, MyAgencyStatus::normal);
    EXPECT_EQ(page->addDialog(), dialog);
    struct Case { QString typed; QStringView refusal; };
    // The fourth number lacks its leading zero. The fifth is the number that is found further
    // down, written in Persian digits: this field does not turn them into ASCII as the list's
    // search does.
    const Case cases[] = {
        {u"09120000002"_s, ColleagueAddDialog::kListedText},
        // The vice-manager is a member too.
        {u"09120000004"_s, ColleagueAddDialog::kListedText},
        {u"09120000001"_s, ColleagueAddDialog::kOwnNumberText},
        {u"9120000002"_s, ColleagueAddDialog::kInvalidText},
        {u"۰۹۳۵۰۰۰۰۰۰۹"_s, ColleagueAddDialog::kInvalidText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Blocks until the lookup has finished, so its toast is there to read.
        QCoro::waitFor(dialog->searchByMobile(c.typed));
        ASSERT_FALSE(toastTexts().isEmpty());
        // Toasts pile up over the cases, so only the last one belongs to this number.
        EXPECT_EQ(toastTexts().last(), c.refusal.toString());
        EXPECT_FALSE(dialog->found());
    }
    // All the refusals above were decided from local data.
    EXPECT_EQ(agencyCalls(), 0u);

    QCoro::waitFor(dialog->searchByMobile(u"09350000009"_s));
    ASSERT_TRUE(dialog->found());
    EXPECT_EQ(requestsTo("agency/find/09350000009", "GET").size(), 1u);
    // Confirming adds nobody yet; it pushes the form filled in with the found user.
    dialog->confirm();
    ASSERT_EQ(window.pushed.size(), 1);
    // The same query as for editing, except that is_editing is false and the ids are those of a
    // user who is not a member yet.
    EXPECT_EQ(json::serialize(queryOf(window.pushed[0])),
              R"({"is_editing":false,"type":0,"access":960,"agent_id":"u-nima","full_name":"نیما کاظمی","mobile":"09350000009","image":""})");
    EXPECT_TRUE(pendingRouteResult().has_value());
}
