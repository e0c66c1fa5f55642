/*
 * Opens the file list page on a small stored agency and checks what different kinds of list show.
 * SetUp fills the store and the app settings; open() then hands the page its arguments as JSON
 * text, waits until its state leaves the open status and moves the test clock on. The tests read
 * the page's widgets and state, or send events to its bloc and to the event bus. One shared
 * template decides between cards and rows, so a test changes it and opens the page anew. The chat
 * card and the lost-access test build their widgets without open().
 */
#include "KitTestEnvironment.h"
#include "RepositoryFixture.h"
#include "ScreenPictures.h"
#include "TestClock.h"

#include "FakeNavigator.h"

#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/DesktopTabScope.h"
#include "common/state/PageEventRegistry.h"
#include "common/theme/AppPalette.h"
#include "files/actions/FileItemPopup.h"
#include "widgets/filecard/FileChatCard.h"
#include "widgets/filecard/FileListItem.h"
#include "common/controls/SegmentedTabBar.h"
#include "files/listpage/FileListPage.h"
#include "files/listpage/FileTableView.h"
#include "files/listpage/PropertyTypeTabBar.h"
#include "repositories/BinderRepository.h"
#include "repositories/FileRepository.h"
#include "server/ApiSession.h"
#include "server/RealtimeChannel.h"
#include "services/files/FileListArgs.h"
#include "store/SettingsStore.h"
#include "store/entities/Contact.h"
#include "store/entities/FileItemTemplate.h"
#include "store/entities/FormToggle.h"
#include "store/entities/ScrollPosition.h"
#include "store/entities/Settings.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtWidgets/QScrollBar>
#include <QtTest/QTest>

#include <QCoro/QCoroTask>

#include <boost/json/parse.hpp>

#include <gtest/gtest.h>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Reports itself joined without any connection being made, so the session in the fixture can be
// built on it with nothing listening on the other side.
class Joined : public RealtimeChannel {
public:
    bool isJoined() const override { return true; }
};

// The agency's owner signed in, a dozen files of two trades, the form's property types
// and a binder; each test opens one list kind in a page 1600 wide.
class FileListScreensTest : public RepositoryTest {
protected:
    // The base class goes first, then the agency and the sign-in, since the records and the
    // settings below are written for the owner who is signed in.
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        signIn(owner);
        for (qint64 code : {50, 51, 52, 53}) {
            FormToggle toggle;
            toggle.key = code;
            toggle.parentKey = u"property"_s;
            // The titles stand in the order of the codes: code - 50 is the index, so 50 takes the
            // first and 53 the fourth. A new code in the loop needs a title at its place here.
            toggle.title = QStringList{u"آپارتمان"_s, u"ویلا"_s, u"مغازه"_s, u"زمین"_s}[int(code - 50)];
            repo<FileRepository>()->put(toggle);
        }
        const QStringList names{u"مریم رضایی"_s, u"علی کاظمی"_s, u"زهرا احمدی"_s};
        for (int i = 0; i < 12; ++i) {
            // Files 0 to 8 get trade 1 and files 9 to 11 trade 2, while the property types go
            // round 50, 51, 52. No file has type 53, which the empty bin test relies on.
            addFile(i < 9 ? 1 : 2, 50 + i % 3, [&](File &f) {
                f.serverId = u"f-"_s + QString::number(i);
                f.autoCode = 1200 + i;
                f.label = i % 7;
                // Each file is one day (86400000 ms) older than the one before, so f-0 is the
                // newest and no two dates are equal.
                f.date = 1700000000000 - qint64(i) * 86400000;
                f.area = 80 + i * 10;
                f.room = 1 + i % 3;
                f.price1 = 45000000 + i * 1000000;
                // The product on the right is an int. It reaches 1100000000 at i = 11 and fits as
                // long as i stays at 21 or below.
                f.price2 = 4500000000 + i * 100000000;
                f.address = u"تهران، خیابان ولیعصر، کوچه "_s + QString::number(i + 1);
                f.districtNames = u"ونک#,#,#,#"_s;
                // The private, pinned and not-seen marks fall on three different files (2, 1 and
                // 3), so a picture shows each of them on a card of its own.
                f.isPrivate = i == 2;
                f.pin = i == 1 ? std::optional<QStringList>(QStringList{u"u-aftab"_s}) : std::nullopt;
                f.notSeen = i == 3 ? std::optional<QStringList>(QStringList{u"u-aftab"_s}) : std::nullopt;
                Contact contact;
                contact.fullName = names[i % 3];
                f.customer.setTarget(contact);
            });
        }
        auto settings = std::make_shared<Settings>();
        // The settings point at this same object, not at a copy: a later look->isRow = true
        // reaches the next opened page without another save.
        look = std::make_shared<FileItemTemplate>();
        ServiceLocator::get<SettingsStore>(hub())->put(*look);
        settings->fileItemTemplate.setTarget(look);
        ServiceLocator::get<SettingsStore>(hub())->save(*settings);
        AppGlobals::setAppSettings(settings);
        // Only the channel is real here; the other services are null and the address is the local
        // machine, so the lists have to come from the store.
        api = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr,
                                           u"http://127.0.0.1:9/"_s);
    }
    // The page goes first because it was built on references to the session and the bus, and it
    // still writes a waiting scroll position while closing. That needs the store, so the base
    // class comes last.
    void TearDown() override
    {
        page.reset();
        api.reset();
        AppGlobals::setAppSettings(nullptr);
        RepositoryTest::TearDown();
    }
    // Stores one binder for trade 1 and property type 50 and returns its local id, the value that
    // args.dravonelId takes; "b-1" is the id used by bus events.
    qint64 binder()
    {
        return repo<BinderRepository>()
            ->upsertFromJson(boost::json::parse(R"({"_id":"b-1","title":"فروش آپارتمان","trade_ref":1,"property_ref":50,"color":3,"access":[]})").as_object())
            .id;
    }
    // Returns once loading has ended, or after ten seconds with a failed expectation. An ASSERT
    // can't be used, as the method returns a value.
    FileListPage &open(const FileListArgs &args)
    {
        FileListServices services{hub(), *api, bus};
        // The new page is built before the assignment destroys the old one. A test that opens a
        // second page therefore calls page.reset() first, so that two pages never live side by
        // side.
        page = std::make_unique<FileListPage>(services, FileActionServices{}, args.jsonText());
        page->resize(1600, 900);
        page->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->state().status != FileListStatus::open; }, 10000));
        // Waiting for the status runs the real event loop; this step moves the test clock, on
        // which the page's timed work depends.
        clock.advance(1000);
        return *page;
    }
    void picture(const QString &name)
    {
        // Without the variable nothing is written, and the tests run on their checks alone.
        const QString folder = qEnvironmentVariable("DRAVONEL_SCREENS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        page->grab().save(folder + u"/file_list_"_s + name + u".png"_s);
    }
    // The list in both appearances.
    void pictures(const QString &name)
    {
        for (bool dark : {false, true}) {
            useAppearance(dark);
            clock.advance(500);
            picture(name + (dark ? u"_dark"_s : u"_light"_s));
        }
        // Back to the light appearance, so the rest of the test doesn't go on in the dark one.
        useAppearance(false);
    }

    // Members are destroyed from the last to the first: the page before the session and the bus it
    // refers to, and the session before its channel.
    TestClock clock;
    Joined channel;
    PageEventRegistry bus;
    std::unique_ptr<ApiSession> api;
    std::shared_ptr<FileItemTemplate> look;
    std::unique_ptr<FileListPage> page;
};

// Arguments without a property type, a binder or filters: the list of trade 1, in which the tab
// bar offers the property types.
FileListArgs filtered()
{
    FileListArgs args;
    args.isFiltered = true;
    args.tradeType = 1;
    args.pageTitle = u"فایلهای فروش"_s;
    return args;
}

} // namespace

TEST_F(FileListScreensTest, AFilteredListShowsTabsAndCards)
{
    open(filtered());
    ASSERT_NE(page->tabBar(), nullptr);
    EXPECT_FALSE(page->tabBar()->tabs().empty());
    // The template starts with isRow unset, so the grid draws cards; at the page's width of 1600
    // they stand in eight columns.
    EXPECT_FALSE(page->listBody()->grid()->drawsRows());
    EXPECT_EQ(page->listBody()->grid()->metrics().columnCount, 8);
    EXPECT_TRUE(page->shownEmptyPicture().isEmpty());
    pictures(u"filtered_cards"_s);
}

TEST_F(FileListScreensTest, ABinderListWithItsHeaderInCardsAndRows)
{
    FileListArgs args;
    args.dravonelId = binder();
    args.tradeType = 1;
    args.propertyType = 50;
    args.pageTitle = u"فروش آپارتمان"_s;
    open(args);
    ASSERT_NE(page->header(), nullptr);
    pictures(u"binder_cards"_s);
    // The open page keeps its cards. The change shows only in the page opened below, which is why
    // the first one is closed in between.
    look->isRow = true;
    page->bloc()->add(BinModeToggled{false});
    page.reset();
    open(args);
    EXPECT_TRUE(page->listBody()->showsColumnHeader());
    pictures(u"binder_rows"_s);
    page->bloc()->add(LabelBarToggled{true});
    clock.advance(500);
    picture(u"binder_label_bar"_s);
}

// Writing the binder's place waits for the disk: it is written once the scrolling has
// rested, and what is still waiting when the page closes is written then.
TEST_F(FileListScreensTest, ABinderListKeepsItsPlaceOnceTheScrollingRestsAndWhenItCloses)
{
    // Adds 68 files of the binder's trade and type to make the list far taller than the page. The
    // test scrolls to 900, and a shorter list would cut the bar's value off at its maximum.
    for (int i = 12; i < 80; ++i)
        addFile(1, 50, [&](File &f) {
            f.serverId = u"f-"_s + QString::number(i);
            f.autoCode = 1200 + i;
            // At i = 79 the product is 6825600000, too large for a 32-bit int, so i is widened
            // before it is multiplied.
            f.date = 1700000000000 - qint64(i) * 86400000;
        });
    FileListArgs args;
    args.dravonelId = binder();
    args.tradeType = 1;
    args.propertyType = 50;
    open(args);
    // Reads the store and not the page, so it still works after the page is closed. No record
    // gives nullopt, which keeps "never written" apart from a stored place of 0.
    const auto saved = [&]() -> std::optional<double> {
        const auto position = ServiceLocator::get<BinderRepository>(hub())
                                  ->box<ScrollPosition>()
                                  .query(ScrollPosition_::entityId.equals(*args.dravonelId))
                                  .build()
                                  .findFirst();
        return position ? std::optional<double>(position->position) : std::nullopt;
    };
    QScrollBar *bar = page->listBody()->grid()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 1000);
    // Each move is followed by half the waiting time. Together that is one and a half times the
    // wait, so a timer that the next move didn't start again would have written by now.
    for (int offset : {300, 600, 900}) {
        bar->setValue(offset);
        clock.advance(FileListPage::kScrollSaveMs / 2);
    }
    EXPECT_EQ(saved(), std::nullopt) << "nothing written while the list moves";
    clock.advance(FileListPage::kScrollSaveMs);
    EXPECT_EQ(saved(), std::optional<double>(900));
    // No clock step follows this move, so its write is still waiting when the page is destroyed.
    // The bar goes with the page and must not be used after that.
    bar->setValue(300);
    page.reset();
    EXPECT_EQ(saved(), std::optional<double>(300)) << "the place still waiting is written at close";
}

TEST_F(FileListScreensTest, AnEmptyBinListShowsItsPicture)
{
    FileListArgs args;
    args.dravonelId = binder();
    // Trade 2 with property type 53 matches none of the stored files, so the bin is empty too.
    args.tradeType = 2;
    args.propertyType = 53;
    args.pageTitle = u"اجاره زمین"_s;
    open(args);
    page->bloc()->add(BinModeToggled{true});
    // The bin is loaded asynchronously after the event; the picture is only worth checking once
    // the status says binMode.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->state().status == FileListStatus::binMode; }, 10000));
    EXPECT_TRUE(page->shownEmptyPicture().endsWith(u"/image/placeholder/bin_empty.webp"_s));
}

// The empty channel list's picture has a night twin, and a change of appearance swaps it
// and paints the channel's bar in the header's colour of the new appearance.
TEST_F(FileListScreensTest, AnEmptyChannelListsPictureAndBarFollowTheNight)
{
    FileListArgs args;
    // This filter leaves nothing of the twelve files, which brings up the empty picture.
    args.filters = {FilterCriterion::make(u"channel"_s, u"true"_s)};
    args.channelPage = true;
    args.pageTitle = u"آگهی های کانال"_s;
    open(args);
    const QString pictures = AppGlobals::assetsDirectory() + u"/image/placeholder/"_s;
    const auto *bar = page->findChild<QWidget *>(u"channelBar"_s);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(page->shownEmptyPicture(), pictures + u"dravonel_empty.webp"_s);
    // header() is asked again at each check and gives the colour of the appearance in force, so
    // the same expression stands for the light colour here and the dark one below.
    EXPECT_EQ(bar->palette().color(QPalette::Window), AppPalette::header());
    // The clock isn't moved after the change: picture and bar must follow at once, not after an
    // animation.
    useAppearance(true);
    EXPECT_EQ(page->shownEmptyPicture(), pictures + u"dravonel_empty_night.webp"_s);
    EXPECT_EQ(bar->palette().color(QPalette::Window), AppPalette::header()) << "the night header";
    useAppearance(false);
    EXPECT_EQ(page->shownEmptyPicture(), pictures + u"dravonel_empty.webp"_s);
    EXPECT_EQ(bar->palette().color(QPalette::Window), AppPalette::header());
}

// An agent taken off a binder's access loses its list: a list pushed on another page goes
// back to it, and one that is the first page of its desktop tab closes the tab.
TEST_F(FileListScreensTest, ABinderListWithoutAccessLeavesItsPlace)
{
    struct Case {
        const char *name;
        QStringList under; // the pages under the list in its tab
        size_t tabsAfter;  // the home tab counts
    };
    const Case cases[] = {
        {"the first page of its tab", {}, 1},
        {"pushed on the binders page", {u"/dravonel"_s}, 2},
    };
    // The access list is about agents, so the test leaves the owner whom SetUp signed in.
    signIn(agent);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Writes the binder with the given access list. The "_id" stays the same, so the second
        // call changes the stored binder instead of adding another.
        const auto access = [&](const char *ids) {
            return repo<BinderRepository>()->upsertFromJson(boost::json::parse(std::string(
                R"({"_id":"b-1","title":"فروش آپارتمان","trade_ref":1,"property_ref":50,"color":3,"access":)") + ids + "}")
                .as_object()).id;
        };
        FileListArgs args;
        args.dravonelId = access(R"(["a-reza"])");
        args.tradeType = 1;
        args.propertyType = 50;
        args.pageTitle = u"فروش آپارتمان"_s;

        // A tab by hand: the host provides the controller to the widgets under it, and scope,
        // navigator and list hang below one another as Qt children. With the home tab there are
        // two tabs before access is lost.
        DesktopTabsController tabs;
        QWidget host;
        DependencyScope::provide(&host, &tabs);
        DesktopTab *tab = tabs.openRouteInNewTab(u"file_list"_s, u"فروش آپارتمان"_s, u"/file_list"_s, u"icon"_s, u"dravonel"_s);
        auto *scope = new DesktopTabScope(tab, &host);
        // The stack starts with the page under the list, or with the list itself when nothing is
        // under it. QPointer is needed here and for the list, since closing the tab may delete
        // both.
        QPointer navigator = new FakeNavigator(c.under.isEmpty() ? u"/file_list"_s : c.under.first(), scope);
        if (!c.under.isEmpty())
            navigator->stack.append(u"/file_list"_s);
        tab->setNavigator(navigator);
        FileListServices services{hub(), *api, bus};
        QPointer list = new FileListPage(services, FileActionServices{}, args.jsonText(), navigator);
        host.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->state().status != FileListStatus::open; }, 10000));
        ASSERT_EQ(tabs.tabs().size(), 2u);

        // The store has to change before the event goes out: the event names only the binder, and
        // the new access list stands nowhere but in the store.
        access("[]");
        bus.publish(u"dravonel_notify"_s, QVariantMap{{u"type"_s, u"agent_access"_s}, {u"id"_s, u"b-1"_s}});
        EXPECT_TRUE(QTest::qWaitFor([&] { return tabs.tabs().size() == c.tabsAfter; }, 10000)) << tabs.tabs().size();
        // A navigator that is still there must hold one page. For the pushed list this means
        // ["/dravonel", "/file_list"] has lost its last entry.
        if (navigator) {
            EXPECT_EQ(navigator->stack.size(), 1) << navigator->stack.join(u' ').toStdString();
        }
        // The pointer is null if the list went with its tab, and deleting null does nothing, so
        // both cases end here.
        delete list;
    }
}

TEST_F(FileListScreensTest, ASearchListWithChipsAndButtons)
{
    FileListArgs args;
    args.isSearch = true;
    args.tradeType = 1;
    args.propertyType = 50;
    args.pageTitle = u"نتایج جستجو"_s;
    auto area = FilterCriterion::make(u"meter.area"_s, u"50"_s, u"300"_s);
    area.title = u"متراژ ۵۰ تا ۳۰۰"_s;
    args.filters = {area, FilterCriterion::make(u"label"_s, u"3"_s)};
    open(args);
    // The page shows more chips than the two filters passed in; the trade and property type are
    // given as well.
    EXPECT_EQ(page->chips().size(), 4u);
    pictures(u"search_cards"_s);
    look->isRow = true;
    page.reset();
    open(args);
    pictures(u"search_rows"_s);
}

// A back action while a file's menu is open only closes the menu; the next one leaves.
TEST_F(FileListScreensTest, BackClosesAnOpenFileMenuFirst)
{
    open(filtered());
    // Emits the grid's own signal for the first file, so no mouse position has to be worked out
    // from the layout.
    Q_EMIT page->listBody()->grid()->menuRequested(0, QPoint());
    ASSERT_TRUE(page->menuPopup()->isOpen());
    // willPop() is a coroutine and waitFor runs it to its end. False keeps the page and has closed
    // the menu; with no menu left the second call answers true.
    EXPECT_FALSE(QCoro::waitFor(page->willPop()));
    EXPECT_FALSE(page->menuPopup()->isOpen());
    EXPECT_TRUE(QCoro::waitFor(page->willPop()));
}

// A file carried by a message: its card alone, from a chat-mode list of that one file,
// with no menu; its details open on that file only.
TEST_F(FileListScreensTest, AChatCardShowsOneFileWithoutAMenu)
{
    // f-4 was stored with the code 1200 + 4, the 1204 looked for in the drawn texts below. value()
    // throws if the file is missing.
    const FileViewModel file(repo<FileRepository>()->findByServerId(u"f-4"_s).value());
    for (bool dark : {false, true}) {
        useAppearance(dark);
        FileChatCard card(file, AccessRights::ofCurrentUser(hub()));
        card.show();
        EXPECT_EQ(card.size(), QSize(FileChatCard::kWidth, FileChatCard::kHeight));
        EXPECT_EQ(card.state().status, FileListStatus::chatMode);
        ASSERT_EQ(card.state().files.size(), size_t(1));
        EXPECT_EQ(card.state().pageType, FileListPageType::unknown);
        EXPECT_FALSE(opensContextMenu(card.state()));
        EXPECT_TRUE(card.item().drawnTexts().join(u' ').contains(u"1204"_s));
        const FileListQuery query = detailsQueryFor(card.state(), card.item().file());
        EXPECT_EQ(query.fileId, file.file().id);
        // The query names the file by its local id and leaves currentId at -1, so the details
        // aren't tied to a place in a longer list.
        EXPECT_EQ(query.currentId, -1);
        saveScreen(&card, u"file_chat_card"_s);
    }
    useAppearance(false);
}

TEST_F(FileListScreensTest, AChannelAndAMatchList)
{
    FileListArgs channelArgs;
    channelArgs.channelPage = true;
    channelArgs.tradeType = 1;
    channelArgs.pageTitle = u"آگهی های کانال"_s;
    open(channelArgs);
    pictures(u"channel"_s);

    // Set after the channel page was opened and before the match page: only the match list meets
    // the row template, and it must still draw cards.
    look->isRow = true;
    FileListArgs match;
    // A request of trade 5 for the type of the listed offers; the match list is opened on its
    // local id.
    const auto request = addFile(5, 50, [](File &f) {
        f.serverId = u"r-1"_s;
        f.autoCode = 900;
        f.price1 = 40000000;
        f.price2 = 9000000000;
    });
    match.matchFileId = request.id;
    match.tradeType = 1;
    match.propertyType = 50;
    match.pageTitle = u"فایلهای مرتبط"_s;
    page.reset();
    open(match);
    ASSERT_NE(page->matchTabs(), nullptr);
    EXPECT_FALSE(page->listBody()->grid()->drawsRows()) << "a match list draws cards even with the row template";
    pictures(u"match"_s);
    // The four status tabs share the page's width, whatever width it had at its first state.
    for (const int width : {1100, 1600}) {
        page->resize(width, 900);
        clock.advance(100);
        EXPECT_EQ(page->matchTabs()->width(), width);
    }
}
