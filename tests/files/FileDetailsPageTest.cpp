#include "FilePartsFixture.h"
#include "LocalServer.h"

#include "common/controls/Buttons.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/Sheets.h"
#include "common/desktop/DesktopTab.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/pickers/DatePickerSheet.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/DesktopTabScope.h"
#include "common/routing/PageNavigator.h"
#include "common/routing/RouteArguments.h"
#include "files/details/FileDetailsPage.h"
#include "files/details/InfoDialog.h"
#include "platform/FolderReveal.h"
#include "platform/KnownFolders.h"
#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "repositories/FileRepository.h"
#include "server/ApiSession.h"
#include "server/RealtimeChannel.h"
#include "services/files/FileListQuery.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <qcoro/qcorosignal.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace {

// Reports itself joined from the start, so the session built in SetUp has a channel without a
// connection being made.
class PagerChannel : public RealtimeChannel {
public:
    bool isJoined() const override { return true; }
};

// The page's navigator: it keeps each location pushed and each value the top page
// closed with; a pushed page takes the result callback as a real one does.
class PagerNavigator : public QWidget, public PageNavigator {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // A QCoro task runs at once up to its first suspension, so the location and the callback are
    // already recorded when the tap that caused the push returns. Tests read them straight after
    // the tap.
    QCoro::Task<QVariant> push(QString location) override
    {
        // Kept across page openings, since the navigator lives for the whole test; a test that
        // needs the newest push alone clears the list first.
        locations.append(location);
        // Taking the callback empties the shared slot, so a page opened later cannot receive this
        // one's result.
        page = takePendingRouteResult();
        // As the app's navigator does, the pushed page covers the pages under it.
        std::vector<QPointer<QWidget>> under;
        // Off by default, so the page stays visible and clickable while a route is pushed. When
        // on, the children visible now are remembered and hidden; those already hidden are left
        // out, so that closing the route does not reveal them. QPointer covers a child deleted
        // during the wait.
        if (covers) {
            for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (child->isVisible()) {
                    under.emplace_back(child);
                    child->hide();
                }
        }
        // Suspends until closed() fires. The signal carries no route, so one emission resumes
        // every push still waiting here.
        co_await qCoro(this, &PagerNavigator::closed);
        for (const QPointer<QWidget> &child : under)
            if (child)
                child->show();
        // Empty on purpose: in these tests a result travels through the callback taken above, not
        // through the task's value.
        co_return QVariant();
    }
    bool canGoBack() const override { return true; }
    QCoro::Task<bool> maybeGoBack() override { co_return true; }
    // Reached both from answer() and from the page closing itself, so pops holds the values of
    // both kinds in order.
    void goBack(const QVariant &value = QVariant()) override
    {
        pops.append(value);
        Q_EMIT closed();
    }
    // The pushed page hands back a value and closes.
    void answer(const QVariant &value)
    {
        // The callback runs before closed() is emitted, so the page has the value before its push
        // resumes. An empty value, as in answer({}), is passed on too.
        if (page)
            (*page)(value);
        // Dropped before going back, so a second answer without a new push calls no old callback.
        page.reset();
        goBack();
        // Lets work queued by the resumed push run before the test looks at the result.
        QCoreApplication::processEvents();
    }
    QStringList locations;
    QVariantList pops;
    std::optional<PendingRouteResult> page;
    // Set by the desktop tab test, which needs the page hidden and shown again around a route.
    bool covers = false;
Q_SIGNALS:
    void closed();
};

// The agency's owner signed in, its files in the store and on the local server, and the
// details page in a navigator as the list opens it.
class FileDetailsPageTest : public FilePartsTest {
protected:
    // The order matters: token protection is in place before users with tokens are saved, and the
    // server runs before the session asks for its base URL. If the server fails to start, the
    // assertion ends the set-up and the test body is skipped; TearDown still runs, with navigator
    // and session null.
    void SetUp() override
    {
        FilePartsTest::SetUp();
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        QString error;
        ASSERT_TRUE(server.start(false, &error)) << error.toStdString();
        // These tokens are repeated in the accounts that openWith seeds on the server; change both
        // places together.
        owner.accessToken = text("tok-1");
        owner.refreshToken = text("ref-1");
        agent.accessToken = text("tok-2");
        agent.refreshToken = text("ref-2");
        repo<UserRepository>()->save(agent);
        signIn(owner);
        // The session keeps the fixture's channel and the address of the running server.
        session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr,
                                               server.baseUrl());
        navigator = new PagerNavigator(&window);
        navigator->setGeometry(window.rect());
        navigator->show();
    }
    // Takes things down from the user to the used: deleting the navigator deletes the page inside
    // it, which was given a reference to the session, and the session goes before its server
    // stops.
    void TearDown() override
    {
        delete navigator;
        session.reset();
        server.stop();
        TokenProtection::uninstall();
        // The slot outlives the test, and a callback left in it would hold a pointer to this
        // destroyed fixture.
        pendingRouteResult().reset();
        FilePartsTest::TearDown();
    }

    // Stores a file and queues the server record that matches it. File n gets the id "f-n" and the
    // code 1000 + n, so file 1 is "f-1" with code 1001, and tests spell these out in their
    // expectations. The record reaches the server at the next openWith.
    File addServerFile(int n, qint64 trade, const std::function<void(File &)> &change = {})
    {
        const File file = addFile(trade, 50, [&](File &f) {
            f.serverId = u"f-"_s + QString::number(n);
            f.autoCode = 1000 + n;
            // A larger n gives a smaller date, which puts file 1 on page 0, file 2 on page 1 and
            // so on; the archive test counts on this order.
            f.date = 1700000000000 - n;
            // Runs after the defaults are set, so a test can override them.
            if (change)
                change(f);
        });
        json::object record{{"trade_ref", trade}, {"type", 50}, {"code", {{"auto", file.autoCode}}},
                            {"user_ref", "u-aftab"}};
        record["_id"] = file.serverId->toStdString();
        records.push_back(record);
        return file;
    }

    // Opens the page on the list of every stored file of that trade, at that file.
    FileDetailsPage *open(qint64 trade, qint64 currentId = -1, int width = 900)
    {
        // Trade 0 sets no limit by trade: tests that mix trades open the list with it and find
        // their files side by side.
        FileListQuery query;
        query.tradeType = trade;
        query.propertyType = 50;
        query.currentId = currentId;
        return openWith(query.jsonText(), width);
    }
    // Can be called repeatedly in a test. The server is seeded with the whole of records, so a
    // test that wants a fresh set clears records first; files stored locally by earlier cases
    // stay.
    FileDetailsPage *openWith(const QString &params, int width = 900)
    {
        json::object seed;
        seed["accounts"] = json::parse(R"([{"_id":"u-aftab","access_token":"tok-1","refresh_token":"ref-1"},
            {"_id":"a-reza","parent_ref":"u-aftab","access_token":"tok-2","refresh_token":"ref-2"}])");
        seed["data"] = json::object{{"property", records}};
        EXPECT_TRUE(server.seed(seed));
        // The old page goes before the new one is built, so the navigator holds one page at a
        // time. Deleting null on the first call does nothing.
        delete page;
        window.resize(width, 760);
        navigator->setGeometry(0, 0, width, 760);
        // What the list puts in the slot before it opens the page.
        pendingRouteResult() = routeResultOf<FileActionRequest>([this](const FileActionRequest &r) { removals.push_back(r); });
        // Toasts are collected through the callback instead of being shown. They add up over
        // several openings until a test clears them.
        page = new FileDetailsPage(FileDetailsServices{hub(), *session, {}, [this](const QString &m) { toasts.append(m); }},
                                   params, navigator);
        page->setGeometry(0, 0, width, 760);
        page->show();
        // Loading is asynchronous, so real time has to pass here; the clock step afterwards lets
        // the loaded page take its first frames.
        EXPECT_TRUE(QTest::qWaitFor([this] { return page->bloc().state().status != FileDetailsStatus::open; }, 10000));
        clock.advance(20);
        return page;
    }
    FileDetailsPageState *pager() const { return page->pager(); }
    const FileDetailsState &state() const { return page->bloc().state(); }
    // Advances past the whole page turn, with 40 ms to spare, so the pager is at rest on return.
    void key(Qt::Key k)
    {
        QTest::keyClick(pager(), k);
        clock.advance(FileDetailsPageState::kPageMs + 40);
    }
    // Advances 40 ms only, which is less than a page turn; a test that taps an arrow advances by
    // kPageMs as well.
    void tap(QWidget *button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        clock.advance(40);
    }
    // The requests on property/ paths, "METHOD path body" each.
    QStringList calls() const
    {
        QStringList out;
        for (const json::value &entry : server.requests()) {
            const json::object &request = entry.as_object();
            const std::string path(request.at("path").as_string());
            // rfind with position 0 can match at the start only, so it works as a prefix test and
            // leaves out requests on other paths.
            if (path.rfind("property/", 0) == 0)
                out.append(QString::fromStdString(std::string(request.at("method").as_string()) + " " + path + " "
                                                  + json::serialize(request.at("body"))));
        }
        return out;
    }
    QString lastRoute() const { return navigator->locations.isEmpty() ? QString() : navigator->locations.last(); }
    // Gives an empty object when no route was pushed or the route has no query argument.
    json::object lastQuery() const { return routeJsonArgument(lastRoute(), u"query"_s).value_or(json::object{}); }
    // Null when the top route is missing or of another kind. Otherwise the sheet is settled first,
    // so its buttons are in their final place for a mouse click.
    MessageSheetRoute *sheet()
    {
        auto *route = qobject_cast<MessageSheetRoute *>(topRoute());
        if (route)
            settle(route);
        return route;
    }
    // Button 0 confirms and button 1 cancels. A failed assertion here returns from this helper
    // alone; the calling test goes on.
    void confirm()
    {
        MessageSheetRoute *route = sheet();
        ASSERT_NE(route, nullptr);
        // The sheet is destroyed as it closes, so its end is watched through a QPointer instead of
        // the raw pointer.
        QPointer<MessageSheetRoute> shown(route);
        QTest::mouseClick(route->buttons()[0], Qt::LeftButton);
        ASSERT_TRUE(gone(shown, clock));
    }
    // Does nothing when no route is open.
    void closeTopRoute()
    {
        if (ModalRoute *route = topRoute()) {
            QPointer<ModalRoute> shown(route);
            route->close();
            ASSERT_TRUE(gone(shown, clock));
        }
    }

    LocalServer server;
    // Declared before the session that points to it, so it is destroyed after it.
    PagerChannel channel;
    std::unique_ptr<ApiSession> session;
    // A child of window, yet deleted by hand in TearDown so that its page goes before the session.
    PagerNavigator *navigator = nullptr;
    // Owned by the navigator as its parent. A test that deletes it must also set it to null, or
    // the pointer is left dangling.
    FileDetailsPage *page = nullptr;
    // The server's files for the next opening; it grows with each addServerFile.
    json::array records;
    QStringList toasts;
    // What the page reported to its opener through the slot, in order. Opening a page does not
    // clear it.
    std::vector<FileActionRequest> removals;
};

} // namespace

// ---- the pager

TEST_F(FileDetailsPageTest, ArrowsAndKeysStopAtBothEndsAndMoveFromTheLowerPageMidSwipe)
{
    for (int n = 1; n <= 4; ++n)
        addServerFile(n, 1);
    open(1);
    ASSERT_EQ(state().files.size(), 4u);
    struct Case {
        const char *name;
        double from;
        // 'L' / 'R' keys, 'n' / 'p' the next and previous buttons.
        char input;
        double to;
    };
    // Numbers are page positions and fractions are places between two pages. From 1.5 the lower
    // page is 1, so next gives 2 and previous gives 0, not 1. From 0.5 the lower page is 0, and
    // one step back is held at 0. Left means next because the pages run from right to left.
    const Case cases[] = {
        {"Right on the first page", 0, 'R', 0},
        {"the previous button on the first page", 0, 'p', 0},
        {"Left goes to the next file", 0, 'L', 1},
        {"the next button too", 1, 'n', 2},
        {"Right goes back", 2, 'R', 1},
        {"Left on the last page", 3, 'L', 3},
        {"the next button on the last page", 3, 'n', 3},
        {"next mid-swipe goes on from the lower page", 1.5, 'L', 2},
        {"previous mid-swipe goes back from the lower page", 1.5, 'p', 0},
        {"previous between the first two pages stops at the first", 0.5, 'R', 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Moves at once, without an animation, so each case starts from its own position whatever
        // the last one did.
        pager()->jumpTo(c.from);
        switch (c.input) {
        case 'L': key(Qt::Key_Left); break;
        case 'R': key(Qt::Key_Right); break;
        // The tap has used 40 ms; with kPageMs more this matches the time that key() allows.
        case 'n': tap(pager()->nextButton()); clock.advance(FileDetailsPageState::kPageMs); break;
        case 'p': tap(pager()->previousButton()); clock.advance(FileDetailsPageState::kPageMs); break;
        }
        EXPECT_DOUBLE_EQ(pager()->currentPage(), c.to);
        // A whole page tells the holder; the page it settled on is the shown one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return state().index == int(c.to); }, 5000));
    }
    // Neighbours shrink by 4 % a page.
    pager()->jumpTo(1);
    // The scale is 1 minus 0.04 for each page of distance from the current one: with page 1
    // current, page 0 is one away and gets 0.96, page 3 is two away and gets 0.92.
    EXPECT_DOUBLE_EQ(pager()->scaleOf(1), 1.0);
    EXPECT_DOUBLE_EQ(pager()->scaleOf(0), 0.96);
    EXPECT_DOUBLE_EQ(pager()->scaleOf(3), 0.92);
}

TEST_F(FileDetailsPageTest, OneFileHoldsOnePageAndNeitherDirectionMoves)
{
    const File only = addServerFile(1, 2);
    // This query lists the one file with that id, however many others are stored.
    openWith(fileDetailsQueryOf(only.id).jsonText());
    ASSERT_EQ(state().files.size(), 1u);
    key(Qt::Key_Left);
    key(Qt::Key_Right);
    tap(pager()->nextButton());
    EXPECT_DOUBLE_EQ(pager()->currentPage(), 0);
    EXPECT_EQ(pager()->cards().size(), 1u);
}

TEST_F(FileDetailsPageTest, APageIs390WideAndTheBarStandsInTheMiddle)
{
    for (int n = 1; n <= 3; ++n)
        addServerFile(n, 1);
    // At width 390 a page fills the view, fraction 1; at 780 it takes half, fraction 0.5.
    for (const int width : {390, 780}) {
        SCOPED_TRACE(width);
        open(1, -1, width);
        EXPECT_DOUBLE_EQ(pager()->viewportFraction(), 390.0 / width);
        // The bar keeps a page's width: at 390 it starts at x 0, at 780 at x 195. It is 56 high
        // and ends at the bottom of the 760 high window, so its top is at 704.
        EXPECT_EQ(pager()->actionBar()->geometry(), QRect((width - 390) / 2, 760 - 56, 390, 56));
        FileDetailsCard *first = pager()->cardAt(0);
        ASSERT_NE(first, nullptr);
        // Right to left: the first page in the middle, the next one beside it on the left.
        EXPECT_NEAR(first->geometry().center().x(), width / 2.0, 1);
        FileDetailsCard *second = pager()->cardAt(1);
        ASSERT_NE(second, nullptr);
        // The difference is positive, so the second card lies to the left. The tolerance of 1
        // allows for whole pixels: a 390 wide rectangle at x 0 has its QRect centre at 194, not
        // 195.
        EXPECT_NEAR(first->geometry().center().x() - second->geometry().center().x(), 390, 1);
    }
}

TEST_F(FileDetailsPageTest, DraggingTheMouseTurnsThePage)
{
    for (int n = 1; n <= 3; ++n)
        addServerFile(n, 1);
    open(1);
    // Dragging to the right brings the next file (on the left) into the middle.
    QWidget *target = pager();
    const QPoint start(450, 700);
    QTest::mousePress(target, Qt::LeftButton, {}, start);
    // Built by hand so that it carries the left button as held, which makes the move a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(120, 0)), target->mapToGlobal(QPointF(start + QPoint(120, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    // 120 pixels of a 390 pixel page is about 0.31, so the pager follows the mouse before the
    // button is released.
    EXPECT_GT(pager()->currentPage(), 0.2);
    EXPECT_LT(pager()->currentPage(), 0.4);
    QTest::mouseRelease(target, Qt::LeftButton, {}, start + QPoint(120, 0));
    clock.advance(FileDetailsPageState::kPageMs + 40);
    // The release completes the turn although less than half a page was dragged; it does not fall
    // back to page 0.
    EXPECT_DOUBLE_EQ(pager()->currentPage(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return state().index == 1; }, 5000));
}

// ---- the action bar

TEST_F(FileDetailsPageTest, TheFourthButtonNamesRequestsOrOffers)
{
    // Button positions used across these tests: 0 edit, 1 notes, 3 related files, 4 share, 5
    // print. A change in the bar's order has to be made in them all.
    const struct {
        qint64 trade;
        const char *icon;
    } cases[] = {{2, "clipboardAccount"}, {10, "clipboardAccount"}, {6, "attachment"}, {14, "attachment"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.trade);
        records.clear();
        const File file = addServerFile(int(c.trade), c.trade);
        openWith(fileDetailsQueryOf(file.id).jsonText());
        // The button is recognised by the name of its icon, which it exposes as its accessible
        // name.
        EXPECT_EQ(pager()->actionButtons()[3]->accessibleName(), text(c.icon));
    }
    // An empty pager shows the request icon.
    openWith(fileDetailsQueryOf(987654).jsonText());
    // No stored file has this id, so the page opens with an empty list and the bar still has to
    // show an icon.
    EXPECT_TRUE(state().files.empty());
    EXPECT_EQ(pager()->actionButtons()[3]->accessibleName(), u"attachment"_s);
}

TEST_F(FileDetailsPageTest, EditOpensTheFormByTradeAndTakesBackTheEditedFile)
{
    // Trades 10 and 1 open the form with page type 2, trades 6 and 13 with page type 3.
    const struct {
        qint64 trade;
        int pageType;
    } cases[] = {{10, 2}, {6, 3}, {1, 2}, {13, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.trade);
        records.clear();
        const File file = addServerFile(int(c.trade) + 20, c.trade);
        openWith(fileDetailsQueryOf(file.id).jsonText());
        // Drops the routes of the previous case, so lastRoute() speaks of this tap.
        navigator->locations.clear();
        tap(pager()->actionButtons()[0]);
        ASSERT_TRUE(lastRoute().startsWith(u"/file?"_s)) << lastRoute().toStdString();
        EXPECT_EQ(json::serialize(lastQuery()),
                  "{\"page_type\":" + std::to_string(c.pageType) + ",\"file_id\":" + std::to_string(file.id) + "}");
        // The form hands back its view: it takes the file's place.
        File edited = file;
        // Files made here have codes from 1000 up, so 777 can come only from the view handed back.
        edited.autoCode = 777;
        ASSERT_TRUE(navigator->page.has_value());
        navigator->answer(QVariant::fromValue(FileViewModel(edited)));
        // The current file may be null, so it is tested before it is read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return state().current() && state().current()->file().autoCode == 777; }, 5000));
        // The slot is empty again: a later page hears nothing of this one.
        EXPECT_FALSE(pendingRouteResult());
    }
}

TEST_F(FileDetailsPageTest, EditIsRefusedByTheRightsAndAllowedForDrafts)
{
    // A file that is not his, seen by an agent without the edit right.
    const File others = addServerFile(1, 1);
    // The user is changed before the page is opened, so the page is built under the agent's
    // rights.
    signIn(agent);
    openWith(fileDetailsQueryOf(others.id).jsonText());
    tap(pager()->actionButtons()[0]);
    EXPECT_TRUE(navigator->locations.isEmpty());
    EXPECT_EQ(toasts, QStringList{AccessRights::kEditDeniedText.toString()});

    signIn(owner);
    records.clear();
    const File draft = addServerFile(2, 1, [](File &f) { f.draft = true; });
    openWith(fileDetailsQueryOf(draft.id).jsonText());
    // The refusal from the first half is still in the list and would fail the check for no toast.
    toasts.clear();
    tap(pager()->actionButtons()[0]);
    EXPECT_TRUE(lastRoute().startsWith(u"/file?"_s));
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(FileDetailsPageTest, ADraftIsNeitherNotedSharedNorPrinted)
{
    const File draft = addServerFile(1, 1, [](File &f) { f.draft = true; });
    openWith(fileDetailsQueryOf(draft.id).jsonText());
    for (const int button : {1, 4, 5}) {
        SCOPED_TRACE(button);
        // Cleared for each button, so each has to produce exactly one message of its own.
        toasts.clear();
        tap(pager()->actionButtons()[std::size_t(button)]);
        EXPECT_EQ(toasts, QStringList{u"این فایل پیش نویس است!"_s});
        EXPECT_EQ(topRoute(), nullptr);
    }
    EXPECT_TRUE(navigator->locations.isEmpty());
    // A draft card has no menu.
    EXPECT_FALSE(pager()->cardAt(0)->menuButton()->isVisibleTo(pager()->cardAt(0)));
}

TEST_F(FileDetailsPageTest, NotesRelatedFilesAndPrintOpenTheirRoutes)
{
    const File file = addServerFile(1, 2);
    const File unsent = addServerFile(2, 2, [](File &f) { f.serverId.reset(); });
    openWith(fileDetailsQueryOf(file.id).jsonText());
    tap(pager()->actionButtons()[1]);
    EXPECT_TRUE(lastRoute().contains(u"file_note?"_s)) << lastRoute().toStdString();
    EXPECT_EQ(json::serialize(lastQuery()), "{\"file_id\":" + std::to_string(file.id) + "}");
    // Closes the pushed notes page before the next button is tapped, so no push is left waiting.
    navigator->answer({});
    tap(pager()->actionButtons()[3]);
    EXPECT_TRUE(lastRoute().contains(u"file_list"_s));
    // The related list is matched by the local id of the file, while printing below passes the
    // server's id.
    EXPECT_EQ(lastQuery().at("match_file_id").as_int64(), file.id);
    EXPECT_EQ(lastQuery().at("page_title").as_string(), "فایل های مرتبط");
    navigator->answer({});
    tap(pager()->actionButtons()[5]);
    EXPECT_EQ(routeArgument(lastRoute(), u"fileId"_s), u"f-1"_s);
    navigator->answer({});

    // A file the server never took prints with an empty id.
    openWith(fileDetailsQueryOf(unsent.id).jsonText());
    tap(pager()->actionButtons()[5]);
    EXPECT_TRUE(lastRoute().contains(u"print"_s)) << lastRoute().toStdString();
    // The fallback "none" tells a missing argument from an empty one: the route must carry fileId,
    // with nothing in it.
    EXPECT_EQ(routeArgument(lastRoute(), u"fileId"_s).value_or(u"none"_s), QString());
    navigator->answer({});
}

TEST_F(FileDetailsPageTest, TheTabShowsItsTitleAgainWhenARouteOverThePageCloses)
{
    const File file = addServerFile(1, 2, [](File &f) { f.label = 3; });
    // The page in a desktop tab, as the app shows it in multi-window mode.
    AppGlobals::setMultiWindowMode(true);
    DesktopTabsController tabs;
    // Makes the controller available to the widgets under the window, the page among them.
    DependencyScope::provide(&window, &tabs);
    DesktopTab *tab = tabs.openRouteInNewTab(u"file_list"_s, u"نتایج جستجو"_s, u"/file_list"_s, u"icon"_s, u"search"_s);
    auto *scope = new DesktopTabScope(tab, &window);
    scope->setGeometry(window.rect());
    scope->show();
    // Moving a widget to another parent hides it, so it has to be shown again afterwards.
    navigator->setParent(scope);
    navigator->show();
    // Each route now hides the page and closing it shows the page again, the moment at which the
    // tab has to get its own title back.
    navigator->covers = true;
    // The tab's three visible parts compared as one list: title, icon key, icon kind.
    const auto label = [&] { return QStringList{tab->title(), tab->iconKey(), tab->iconKind()}; };

    FileListQuery binder = fileDetailsQueryOf(file.id);
    binder.pageType = FileListPageType::dravonel;
    struct Case {
        const char *name;
        QString params;
        QStringList shown;
    };
    // The binder's expected title 1001 is the code of file 1, and its icon key "3" is the label
    // given above.
    const Case lists[] = {
        // A search names its tab; the page leaves that name alone.
        {"search", fileDetailsQueryOf(file.id).jsonText(), {u"نتایج جستجو"_s, u"search"_s, u"icon"_s}},
        // A binder's tab shows the file's code and label while the page shows it.
        {"binder", binder.jsonText(), {u"1001"_s, u"3"_s, u"file"_s}},
    };
    struct Route {
        const char *name;
        std::function<void()> open;
        QStringList over;
    };
    // Edit, notes, related and print start from the action bar, send and story from the card's
    // menu. Each title over the page carries the file's code, 1001.
    const Route routes[] = {
        {"edit", [&] { tap(pager()->actionButtons()[0]); }, {u"ویرایش 1001"_s, u"edit"_s, u"icon"_s}},
        {"notes", [&] { tap(pager()->actionButtons()[1]); }, {u"یادداشت 1001"_s, u"noteFile"_s, u"icon"_s}},
        {"related", [&] { tap(pager()->actionButtons()[3]); },
         {u"فایل مرتبط با 1001"_s, u"clipboardAccount"_s, u"icon"_s}},
        {"print", [&] { tap(pager()->actionButtons()[5]); }, {u"چاپ 1001"_s, u"print"_s, u"icon"_s}},
        {"send", [&] { pager()->cardAt(0)->runEntry(u"send"_s); }, {u"ارسال فایل 1001"_s, u"fileSend"_s, u"icon"_s}},
        {"story", [&] { pager()->cardAt(0)->runEntry(u"instagram"_s); },
         {u"قالب استوری فایل 1001"_s, u"instagram"_s, u"icon"_s}},
    };
    for (const Case &list : lists) {
        // Puts the search name back before each list, so what the tab shows next is due to the
        // page opened here.
        tabs.updateTab(tab->id(), u"نتایج جستجو"_s, u"search"_s, u"icon"_s);
        openWith(list.params);
        QCoreApplication::processEvents();
        for (const Route &route : routes) {
            SCOPED_TRACE(std::string(list.name) + " " + route.name);
            // Checked before the route opens too, which shows that the previous route left nothing
            // behind in the tab.
            EXPECT_EQ(label(), list.shown);
            route.open();
            QCoreApplication::processEvents();
            EXPECT_EQ(label(), route.over);
            navigator->answer({});
            QCoreApplication::processEvents();
            EXPECT_EQ(label(), list.shown);
        }
    }
    // The page is deleted while the tab and its controller still exist. The navigator then returns
    // to the window, since deleting the scope would delete it as a child and TearDown would delete
    // it a second time.
    delete page;
    page = nullptr;
    navigator->setParent(&window);
    delete scope;
}

TEST_F(FileDetailsPageTest, TheShareMenuOffersByPicturesAndRights)
{
    // An item without a value shows as -1, so it cannot pass unnoticed.
    const auto values = [](const QList<ListDialogItem> &items) {
        QList<int> out;
        for (const ListDialogItem &item : items)
            out.append(item.value.value_or(-1));
        return out;
    };
    File plain = addFile(1, 50);
    File pictured = addFile(1, 50, [](File &f) { f.documents = QStringList{u"/media/a.jpg"_s}; });
    File request = addFile(5, 50, [](File &f) { f.documents = QStringList{u"/media/a.jpg"_s}; });
    const AccessRights owners = AccessRights::ofCurrentUser(hub());
    // The order counts as well as the content. Choices 1 and 4 need pictures and disappear for the
    // plain file; 2 and 3 need a right and disappear for the request and when there is no rights
    // object; 0 stays in each case.
    EXPECT_EQ(values(fileShareItems(pictured, owners)), (QList<int>{0, 1, 4, 2, 3}));
    EXPECT_EQ(values(fileShareItems(plain, owners)), (QList<int>{0, 2, 3}));
    // No right to publish a request's link.
    EXPECT_EQ(values(fileShareItems(request, owners)), (QList<int>{0, 1, 4}));
    EXPECT_EQ(values(fileShareItems(pictured, std::nullopt)), (QList<int>{0, 1, 4}));
    EXPECT_EQ(fileShareItems(pictured, owners)[0].title, u"اشتراک متن"_s);

    // On screen: the menu of a file with pictures.
    const File shown = addServerFile(1, 1, [](File &f) { f.documents = QStringList{u"/media/a.jpg"_s}; });
    openWith(fileDetailsQueryOf(shown.id).jsonText());
    tap(pager()->actionButtons()[4]);
    auto *dialog = qobject_cast<AppDialog *>(topRoute());
    ASSERT_NE(dialog, nullptr);
    settle(dialog);
    EXPECT_EQ(dialog->options().title, u"اشتراک گذاری"_s);
    inBothAppearances([&] { save(&window, u"details_share_menu"_s); });
    closeTopRoute();
}

TEST_F(FileDetailsPageTest, DownloadedPicturesOfferTheirFolder)
{
    QTemporaryDir downloads;
    // Sends downloads to a temporary folder, so the test leaves the user's own folder alone.
    KnownFolders::setOverride(KnownFolders::Kind::downloads, downloads.path());
    QStringList revealed;
    // Records the folder instead of opening it on the desktop; returning true reports that it was
    // shown.
    FolderReveal::setLauncher([&](const QString &folder) {
        revealed.append(folder);
        return true;
    });
    const File file = addServerFile(1, 1, [](File &f) { f.documents = QStringList{u"/media/a.jpg"_s}; });
    openWith(fileDetailsQueryOf(file.id).jsonText());
    // Runs the choice directly, without going through the share menu.
    pager()->runShareChoice(int(FileShareChoice::download));
    auto *dialog = qobject_cast<AppDialog *>(topRoute());
    ASSERT_NE(dialog, nullptr);
    settle(dialog);
    EXPECT_EQ(dialog->options().title, u"دانلود تصاویر"_s);
    inBothAppearances([&] { save(&window, u"details_download_notice"_s); });
    auto *show = dialog->findChild<AppButton *>();
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->labelText()->text(), u"نمایش"_s);
    QPointer<AppDialog> shown(dialog);
    QTest::mouseClick(show, Qt::LeftButton);
    ASSERT_TRUE(gone(shown, clock));
    // The folder offered is the app's own one inside the downloads folder, and it is opened once.
    EXPECT_EQ(revealed, QStringList{QDir::cleanPath(downloads.path() + u"/Dravonel"_s)});
    // The launcher refers to a local list by reference and is kept outside the test, so it is
    // removed before that list goes.
    FolderReveal::setLauncher({});
    KnownFolders::clearOverrides();
}

TEST(FolderRevealTest, OnlyAnExistingLocalFolderIsShown)
{
    QTemporaryDir folder;
    // A real file, so that its refusal below is for not being a folder, not for being missing.
    QFile file(folder.filePath(u"a.txt"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QStringList shown;
    FolderReveal::setLauncher([&](const QString &path) {
        shown.append(path);
        return true;
    });
    EXPECT_TRUE(revealLocalFolder(folder.path()));
    // In order: a file, a missing path, a file URL to the folder that was accepted as a plain
    // path, a relative path and an empty string.
    for (const QString &refused : QStringList{folder.filePath(u"a.txt"_s), folder.filePath(u"missing"_s),
                                   QString(u"file://"_s + folder.path()), u"relative/folder"_s, QString()})
        EXPECT_FALSE(revealLocalFolder(refused)) << refused.toStdString();
    // One entry in all: the refused paths did not even reach the launcher.
    EXPECT_EQ(shown, QStringList{QDir::cleanPath(folder.path())});
    FolderReveal::setLauncher({});
}

// ---- the card's header and menu

TEST_F(FileDetailsPageTest, TheMenuOffersByTheBinAndTheRights)
{
    const auto keys = [](const std::vector<DetailsMenuEntry> &entries) {
        QStringList out;
        for (const DetailsMenuEntry &e : entries)
            out.append(e.key);
        return out;
    };
    const File binned = addFile(1, 50, [](File &f) { f.recycleBin = true; });
    const File active = addFile(2, 50);
    const AccessRights owners = AccessRights::ofCurrentUser(hub());
    // The bin decides first: a binned file gets these two entries and none of those of an active
    // file. The lists are compared in order.
    EXPECT_EQ(keys(detailsMenuEntries(binned, owners, false)), (QStringList{u"restore"_s, u"delete"_s}));
    EXPECT_EQ(keys(detailsMenuEntries(active, owners, false)),
              (QStringList{u"pin"_s, u"bin"_s, u"archive"_s, u"hashtag"_s, u"send"_s, u"instagram"_s}));
    // The last argument says whether the file is pinned; the first entry then shows the icon for
    // unpinning.
    EXPECT_EQ(detailsMenuEntries(active, owners, true)[0].icon, u"pinOff"_s);
    // No rights object grants nothing that needs one.
    EXPECT_EQ(keys(detailsMenuEntries(active, std::nullopt, false)), (QStringList{u"pin"_s, u"instagram"_s}));
    // Restoring needs no right, deleting for ever does.
    EXPECT_EQ(keys(detailsMenuEntries(binned, std::nullopt, false)), QStringList{u"restore"_s});

    // Agents and vice-managers send nothing; without the delete right nothing goes for ever.
    for (User *user : {&agent, &viceManager}) {
        signIn(*user);
        const AccessRights rights = AccessRights::ofCurrentUser(hub());
        EXPECT_FALSE(keys(detailsMenuEntries(active, rights, false)).contains(u"send"_s));
    }
    signIn(agent);
    EXPECT_EQ(keys(detailsMenuEntries(binned, AccessRights::ofCurrentUser(hub()), false)),
              QStringList{u"restore"_s});
    signIn(owner);
}

TEST_F(FileDetailsPageTest, BadgesAndLabelMarksFollowTheLabel)
{
    // The second argument is the dark appearance: without it the asset name ends in "_day", with
    // it the ending is left out.
    EXPECT_EQ(fileLabelBadgeAsset(1, false), u"label/img_file_detail_label_red_day"_s);
    EXPECT_EQ(fileLabelBadgeAsset(6, true), u"label/img_file_detail_label_orange"_s);
    // Both 0 and 7 count as no label: the badge falls back to blue and no mark is checked. Label 4
    // further down is checked as itself.
    for (const qint64 label : {0, 7}) {
        SCOPED_TRACE(label);
        records.clear();
        const File file = addServerFile(int(label) + 1, 1, [&](File &f) { f.label = label; });
        openWith(fileDetailsQueryOf(file.id).jsonText());
        FileDetailsCard *card = pager()->cardAt(0);
        EXPECT_EQ(card->badgeAsset(), u"label/img_file_detail_label_blue_day"_s);
        EXPECT_EQ(card->checkedLabel(), 0);
    }
    records.clear();
    const File green = addServerFile(9, 1, [](File &f) { f.label = 4; });
    openWith(fileDetailsQueryOf(green.id).jsonText());
    EXPECT_EQ(pager()->cardAt(0)->checkedLabel(), 4);
}

TEST_F(FileDetailsPageTest, ThePanelsSlideOutUnderTheTopBar)
{
    const File file = addServerFile(1, 2, [](File &f) { f.label = 2; });
    openWith(fileDetailsQueryOf(file.id).jsonText());
    FileDetailsCard *card = pager()->cardAt(0);
    // Top 2 is the closed place of a panel and 50 the open one.
    EXPECT_EQ(card->menuPanelTop(), 2);
    tap(card->menuButton());
    // The tap has already used 40 ms, so the panel is seen at half its duration plus 40. It is
    // still moving there only because the duration is well over 80 ms.
    clock.advance(FileDetailsCard::kDurationMs / 2);
    EXPECT_GT(card->menuPanelTop(), 2);
    EXPECT_LT(card->menuPanelTop(), 50);
    clock.advance(FileDetailsCard::kDurationMs);
    EXPECT_TRUE(card->menuOpen());
    EXPECT_EQ(card->menuPanelTop(), 50);
    // The label row opens beside it; the menu stays.
    tap(card->codeBadge());
    clock.advance(FileDetailsCard::kDurationMs + 20);
    EXPECT_TRUE(card->labelsOpen());
    EXPECT_TRUE(card->menuOpen());
    EXPECT_EQ(card->labelPanelTop(), 50);
    inBothAppearances([&] { save(&window, u"details_card_panels"_s); });
    tap(card->menuButton());
    clock.advance(FileDetailsCard::kDurationMs + 20);
    EXPECT_EQ(card->menuPanelTop(), 2);
}

TEST_F(FileDetailsPageTest, MenuEntriesReachTheServer)
{
    addServerFile(1, 2);
    addServerFile(2, 10);
    addServerFile(3, 8);
    const File stored4 = addServerFile(4, 1);
    // The three files to archive have different trades, so the list is opened without a trade;
    // pages 0, 1 and 2 hold files 1, 2 and 3.
    open(0);
    server.clearRequests();
    // Archive: question, date, then the new trade code.
    const struct {
        int page;
        const char *title;
        // The trade code sent depends on the stored one: 2 goes to 10, 10 goes back to 2, and 8
        // goes to 16.
        qint64 sent;
    } archives[] = {{0, "آیا مطمئن هستید؟", 10}, {1, "انتقال به دراونل اصلی", 2}, {2, "آیا مطمئن هستید؟", 16}};
    for (const auto &c : archives) {
        SCOPED_TRACE(c.sent);
        pager()->jumpTo(c.page);
        // The holder learns of the jump a little later, so the test waits until it has the same
        // page before using the card.
        ASSERT_TRUE(QTest::qWaitFor([&] { return state().index == c.page; }, 5000));
        FileDetailsCard *card = pager()->cardAt(c.page);
        card->runEntry(u"archive"_s);
        MessageSheetRoute *question = sheet();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->sheet().title, text(c.title));
        // Cancelling sends nothing.
        QPointer<MessageSheetRoute> shown(question);
        QTest::mouseClick(question->buttons()[1], Qt::LeftButton);
        ASSERT_TRUE(gone(shown, clock));
        card->runEntry(u"archive"_s);
        confirm();
        ModalRoute *route = topRoute();
        ASSERT_NE(route, nullptr);
        settle(route);
        auto *picker = route->findChild<DatePickerSheet *>();
        ASSERT_NE(picker, nullptr);
        // Read before the click, since the picker goes away with its dialog; the request must
        // carry this very value.
        const qint64 day = picker->selection();
        QPointer<AppDialog> dialog(picker->dialog());
        QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
        ASSERT_TRUE(gone(dialog, clock));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !calls().isEmpty(); }, 10000));
        EXPECT_EQ(calls().last(), u"PUT property/archive {\"property_ids\":[\"f-%1\"],\"trade_type\":%2,\"date\":%3}"_s
                                      .arg(c.page + 1)
                                      .arg(c.sent)
                                      .arg(day));
        // The archived file leaves: the page closes and the opener hears which.
        clock.advance(FileDetailsBloc::kRemovalDelayMs + 20);
        ASSERT_EQ(removals.size(), 1u);
        EXPECT_EQ(removals[0].key, u"archive"_s);
        EXPECT_EQ(removals[0].fileId, u"f-%1"_s.arg(c.page + 1));
        // Exactly one pop with an empty string: the page closed itself once, and the news of the
        // file went through the callback instead.
        EXPECT_EQ(navigator->pops, QVariantList{QVariant(QString())});
        removals.clear();
        navigator->pops.clear();
        server.clearRequests();
        // The page has closed, so the next case needs a new one. The records are seeded again and
        // page numbers still match file numbers.
        open(0);
    }

    // Pin on an empty pin list pins; a label mark sends its colour.
    openWith(fileDetailsQueryOf(stored4.id).jsonText());
    // From here calls are counted, one after the pin and two after the label, so earlier requests
    // must not remain.
    server.clearRequests();
    FileDetailsCard *card = pager()->cardAt(0);
    ASSERT_FALSE(card->pinned());
    card->runEntry(u"pin"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls().size() == 1; }, 10000));
    EXPECT_EQ(calls()[0], u"PUT property/pin {\"property_ids\":[\"f-4\"],\"type\":true}"_s);
    card->chooseLabel(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls().size() == 2; }, 10000));
    EXPECT_EQ(calls()[1], u"PUT property/label {\"property_id\":\"f-4\",\"type\":3}"_s);
    // Pinning and labelling leave the file in the list, so the opener hears nothing.
    EXPECT_TRUE(removals.empty());
}

TEST_F(FileDetailsPageTest, BinRestoreAndDeleteForEverAskFirst)
{
    const File active = addServerFile(1, 1);
    const File binned = addServerFile(2, 1, [](File &f) { f.recycleBin = true; });
    const File alsoBinned = addServerFile(3, 1, [](File &f) { f.recycleBin = true; });
    const struct {
        qint64 id;
        const char *entry;
        const char *message;
        const char *call;
        const char *key;
    } cases[] = {
        {active.id, "bin", "فایل حذف شده به سطل آشغال منتقل خواهد شد!",
         R"(PUT property/delete {"property_ids":["f-1"],"type":true})", "bin"},
        {binned.id, "restore", "بعد از بازگردانی ،فایل به دراونل اصلی منتقل می شود!",
         R"(PUT property/delete {"property_ids":["f-2"],"type":false})", "bin"},
        // For ever means for ever on the server too.
        {alsoBinned.id, "delete", "بعد از حذف فایل قادر به بازگردانی آن نخواهید بود!",
         R"(PUT property/die {"property_ids":["f-3"],"type":true})", "delete"},
    };
    // Binning and restoring share one path and differ in the type flag, true to bin and false to
    // restore; deleting for ever has a path of its own.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        openWith(fileDetailsQueryOf(c.id).jsonText());
        server.clearRequests();
        removals.clear();
        pager()->cardAt(0)->runEntry(text(c.entry));
        MessageSheetRoute *question = sheet();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->sheet().message, text(c.message));
        confirm();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !calls().isEmpty(); }, 10000));
        // Compares the whole list, so a second request would fail the test as well.
        EXPECT_EQ(calls(), QStringList{text(c.call)});
        // The report to the opener is checked for bin and delete; for restore the request alone
        // is.
        if (QStringView(text(c.entry)) != u"restore") {
            clock.advance(FileDetailsBloc::kRemovalDelayMs + 20);
            ASSERT_EQ(removals.size(), 1u);
            EXPECT_EQ(removals[0].key, text(c.key));
        }
    }
}

TEST_F(FileDetailsPageTest, SeenOnceAndTheStoryAndSendEntriesOpenTheirPages)
{
    // The signed-in owner is among those who have not seen the file, so opening the page is enough
    // to send the request.
    const File unseen = addServerFile(1, 1, [](File &f) { f.notSeen = QStringList{u"u-aftab"_s}; });
    openWith(fileDetailsQueryOf(unseen.id).jsonText());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls().isEmpty(); }, 10000));
    // Seen is reported by the file's code, 1001, where the other requests use the server id.
    EXPECT_EQ(calls(), QStringList{u"POST property/seen/ {\"property_code\":1001}"_s});

    pager()->cardAt(0)->runEntry(u"instagram"_s);
    EXPECT_TRUE(lastRoute().contains(u"instagram?"_s)) << lastRoute().toStdString();
    EXPECT_EQ(json::serialize(lastQuery()), "{\"file_id\":" + std::to_string(unseen.id) + "}");
    navigator->answer({});

    pager()->cardAt(0)->runEntry(u"send"_s);
    EXPECT_TRUE(lastRoute().contains(u"friend"_s));
    // Removes the seen request, so the first call found below is the sending.
    server.clearRequests();
    // The friend page hands back a list of user ids, and this answer is what triggers the request.
    navigator->answer(QVariant(QStringList{u"a-reza"_s}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls().isEmpty(); }, 10000));
    EXPECT_TRUE(calls()[0].startsWith(u"POST property/send/"_s)) << calls()[0].toStdString();
    EXPECT_FALSE(pendingRouteResult());
}

TEST_F(FileDetailsPageTest, AnUnchangedHashtagChoiceSendsTwoEmptyLists)
{
    const File file = addServerFile(1, 1);
    openWith(fileDetailsQueryOf(file.id).jsonText());
    server.clearRequests();
    pager()->cardAt(0)->runEntry(u"hashtag"_s);
    auto *dialog = qobject_cast<AppDialog *>(topRoute());
    ASSERT_NE(dialog, nullptr);
    settle(dialog);
    QAbstractButton *submit = nullptr;
    // Keeps the last button found, which is the one that submits.
    for (auto *button : dialog->findChildren<AppButton *>())
        submit = button;
    ASSERT_NE(submit, nullptr);
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls().isEmpty(); }, 10000));
    // Even with nothing changed the request is sent, with both lists present and empty. The file
    // is named in the path, not in the body.
    EXPECT_EQ(calls()[0], u"PUT property/property_hashtag/f-1 {\"hashtag_add\":[],\"hashtag_remove\":[]}"_s);
}

TEST_F(FileDetailsPageTest, ThePagerOnScreen)
{
    // Labels run from 1 to 4 and trades alternate between 1 and 6, so neighbouring cards differ.
    for (int n = 1; n <= 4; ++n)
        addServerFile(n, n % 2 ? 1 : 6, [n](File &f) { f.label = n; });
    open(0, -1, 1100);
    // Page 1 has neighbours on both sides, and a width of 1100 leaves 355 pixels beside the middle
    // page for each of them.
    key(Qt::Key_Left);
    inBothAppearances([&] { save(&window, u"details_pager"_s); });
    EXPECT_EQ(pager()->cards().size(), 4u);
}

#include "FileDetailsPageTest.moc"
