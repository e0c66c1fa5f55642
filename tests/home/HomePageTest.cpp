/*
 * Checks the home page at three levels: plain functions for commands, list arguments and wall
 * geometry; single widgets under a test clock; and the whole main page inside a shell without a
 * server. The page tests start with open(), which signs in, completes the profile, waits out the
 * failed load and returns to the home page. They then act through the drawer, top bar, quick bar
 * or text commands. The outcome is read from the router in one window, or from tabs and their
 * routers in multi-window mode.
 */
#include "QuickBarChecks.h"
#include "ScreenPictures.h"
#include "ShellFixture.h"
#include "TestClock.h"

#include "binders/BindersScreen.h"
#include "binders/WardrobeWall.h"
#include "common/controls/TapArea.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/ModalRoute.h"
#include "common/routing/RouteArguments.h"
#include "common/routing/RouteHelpers.h"
#include "common/text/AppText.h"
#include "common/controls/QuickActionBar.h"
#include "common/controls/QuickActionPanel.h"
#include "common/desktop/DesktopTab.h"
#include "common/desktop/MenuIconTable.h"
#include "common/dialogs/ExitConfirmation.h"
#include "common/dialogs/ListDialogs.h"
#include "common/dialogs/Sheets.h"
#include "common/frames/PageScaffold.h"
#include "common/messages/AppToast.h"
#include "common/theme/AppPalette.h"
#include "services/files/QuickActions.h"
#include "filter/FileCodeSearchDialog.h"
#include "home/HomeDrawer.h"
#include "home/HomeMenus.h"
#include "home/HomeScreen.h"
#include "home/HomeTopBar.h"
#include "home/MainPage.h"
#include "home/MainPageBloc.h"
#include "home/OldFilesNotice.h"
#include "services/files/FileListArgs.h"
#include "shell/LaunchActions.h"
#include "shell/RouteNavigator.h"
#include "store/entities/City.h"
#include "store/entities/Shelves.h"

#include <QtCore/QUrlQuery>
#include <QtWidgets/QLineEdit>

using namespace Qt::StringLiterals;

namespace dv {
namespace {

// ---- pure rules

TEST(HomeCommands, TheFirstMatchingRuleWinsAndWordsAreWhole)
{
    using Kind = HomeCommand::Kind;
    // The code word with its space counts wherever it stands. It is cut out and Persian digits
    // become Latin, so "برو کد ۴۵" leaves "برو 45". The other words must be the entire text, which
    // is why "ملک تجاری" matches nothing.
    const struct {
        QString text;
        Kind kind;
        QString code;
    } cases[] = {
        {u"کد ۱۲۳"_s, Kind::openFileByCode, u"123"_s},
        {u"کد abc"_s, Kind::openFileByCode, u"abc"_s},
        {u"برو کد ۴۵"_s, Kind::openFileByCode, u"برو 45"_s},
        {u"کد ملک"_s, Kind::openFileByCode, u"ملک"_s}, // rule 1 comes before the word rules
        {u"ملک"_s, Kind::newFile, {}},
        {u"ملک تجاری"_s, Kind::none, {}},
        {u"متقاضی"_s, Kind::newRequest, {}},
        {u"فیلتر"_s, Kind::filter, {}},
        {u"جستجو"_s, Kind::searchDialog, {}},
        {u"کمد"_s, Kind::wardrobes, {}},
        {u"نقشه"_s, Kind::map, {}},
        {u"تلفن"_s, Kind::phoneBook, {}},
        {u"کد"_s, Kind::none, {}}, // the word needs its space
        {QString(), Kind::none, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const HomeCommand command = parseHomeCommand(c.text);
        EXPECT_EQ(command.kind, c.kind);
        EXPECT_EQ(command.code, c.code);
    }
}

TEST(HomeLists, TheRentDueWindowRunsFrom13To11MonthsBeforeNow)
{
    // The picture path in the expected text is built from this global directory. It is emptied
    // again at the end of the test.
    AppGlobals::setAssetsDirectory(u"/a"_s);
    // With a month of 2629743000 ms, 13 months before this moment is 1731656541000 and 11 months
    // before is 1736916027000, the two values in the expected filter.
    constexpr qint64 now = 1765843200000;
    const FileListArgs args = rentDueListArgs(now);
    // The whole text is compared, so a renamed key, a changed order or a changed default shows up
    // here as well.
    EXPECT_EQ(args.jsonText(),
              uR"({"filters":[{"key":"date","value":{"value_1":"1731656541000","value_2":"1736916027000"},"enabled":true}],)"
              uR"("channel_page":false,"page_title":"سررسید اجاره","remove_when_delete":false,"is_search":false,)"
              uR"("is_filtered":true,"lottie_animation":"/a/image/placeholder/dravonel_empty.webp",)"
              uR"("can_set_archive_date":true,"trade_type":10})"_s);
    // A file dated 12 months ago is inside, one of 10 months is not.
    const qint64 from = args.filters[0].value.value1->toLongLong();
    const qint64 to = args.filters[0].value.value2->toLongLong();
    // Twelve months back gives 1734286284000, between the two ends. Ten months back gives
    // 1739545770000, which is later than the upper end.
    const auto listed = [&](qint64 months) { qint64 d = now - months * kListMonthMillis; return d >= from && d <= to; };
    EXPECT_TRUE(listed(12));
    EXPECT_FALSE(listed(10));
    EXPECT_TRUE(listed(13) && listed(11)) << "both ends belong to the window";

    const FileListArgs search = quickSearchListArgs(u"ونک"_s, true);
    EXPECT_EQ(search.pageTitle, u"نتایج جستجو \"ونک\""_s);
    EXPECT_EQ(search.lottieAnimation, u"/a/image/placeholder/empty_search.webp"_s);
    EXPECT_EQ(quickSearchListArgs(u"ونک"_s, false).lottieAnimation, QString()) << "the wardrobe wall's search";
    AppGlobals::setAssetsDirectory(QString());
}

TEST(HomeNotice, TheCountStopsAt99Plus)
{
    // 99 is the last count written out in full, and 100 is the first to get the plus sign.
    const std::pair<int, QString> cases[] = {{1, u"1"_s}, {99, u"99"_s}, {100, u"99+"_s}, {5000, u"99+"_s}};
    for (const auto &[count, text] : cases)
        EXPECT_EQ(oldFilesCountText(count), text) << count;
}

TEST(WardrobeWallGeometry, ColumnsBySizeAndWidth)
{
    // For the normal size, 1000 and 1999 pixels both give 10 columns, so extra width in that range
    // makes the binders wider and adds none. Below that the count falls with the width, as 900
    // gives 9.
    const struct {
        double width;
        int listSize;
        int columns;
    } cases[] = {
        {1000, 0, 10}, {900, 0, 9}, {1999, 0, 10}, {1000, 1, 8}, {900, 1, 7}, {1000, 2, 6}, {800, 2, 5},
        {1000, 7, 10}, // any other size counts as normal
        {100, 2, 1},   // never fewer than one column
    };
    for (const auto &c : cases)
        EXPECT_EQ(wardrobeWallColumns(c.width, c.listSize), c.columns) << c.width << " size " << c.listSize;
}

TEST(WardrobeWallGeometry, SlotsFillTheViewAndOneRowMoreOrHoldEveryBinder)
{
    // The result is the larger of two needs: the rows in view plus one, and the binders rounded up
    // to whole rows. In the last case 500 / 220 shows 2 rows, so 3 rows of 10 give 30 slots even
    // without a binder.
    const struct {
        int columns;
        double height;
        double slotHeight;
        int binders;
        int slots;
    } cases[] = {
        {5, 899, 220, 23, 25},  // 4 whole rows seen: 5 rows of room, 23 fit in them
        {5, 1100, 220, 23, 30}, // 5 rows seen
        {5, 899, 220, 25, 25},  // as many binders as the view's slots: a whole row already
        {5, 899, 220, 26, 30},  // one more binder: up to a whole row
        {10, 500, 220, 0, 30},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wardrobeWallSlots(c.columns, c.height, c.slotHeight, c.binders), c.slots) << c.binders << " in " << c.height;
}

TEST(WardrobeWallGeometry, BackgroundByWardrobeType)
{
    // Several types share a picture. Types outside the known set, such as 0, 11, 14 or a negative
    // one, fall back to picture 1 and do not fail.
    const std::pair<qint64, int> cases[] = {{1, 2},  {2, 3},  {13, 3}, {3, 7},  {10, 7}, {12, 7}, {4, 5}, {7, 5},
                                            {5, 6},  {8, 6},  {6, 4},  {9, 4},  {0, 1},  {11, 1}, {-3, 1}, {14, 1}};
    for (const auto &[type, picture] : cases)
        EXPECT_EQ(wardrobeBackgroundAsset(type), u"shelves_back/img_back0"_s + QString::number(picture)) << type;
}

// ---- widgets

class HomeWidgetsTest : public ::testing::Test {
protected:
    test::TestClock clock;
};

TEST_F(HomeWidgetsTest, BadgesFrom1WithTheirWidthByDigits)
{
    // A missing count, zero and a negative count are treated alike: no badge, no text and a width
    // of zero. Otherwise the width steps from 18 to 20 to 30 for one, two and three digits.
    const struct {
        std::optional<int> count;
        bool shown;
        QString text;
        double width;
    } cases[] = {{std::nullopt, false, {}, 0}, {0, false, {}, 0}, {-2, false, {}, 0}, {1, true, u"1"_s, 18},
                 {42, true, u"42"_s, 20}, {100, true, u"100"_s, 30}};
    for (const auto &c : cases) {
        BadgeIconButton button(AppIcon::mdi(u"update"_s), c.count);
        // The badge position depends on this size: (100 - 42) / 2 = 29 across and (55 - 23) / 2 =
        // 16 down, the centre expected below.
        button.resize(100, 55);
        EXPECT_EQ(button.showsBadge(), c.shown);
        EXPECT_EQ(button.badgeText(), c.text);
        EXPECT_EQ(button.badgeRect().width(), c.width);
        if (c.shown) {
            EXPECT_EQ(button.badgeRect().height(), 18);
            // Centred in the button less 42 on the right and 23 below: left of and above the icon.
            EXPECT_EQ(button.badgeRect().center(), QPointF(29, 16));
        }
    }
}

TEST_F(HomeWidgetsTest, TheOldFilesNoticeSlidesInByItsSteps)
{
    // The repository inside the access rights refers to this store. It is declared before the
    // notice, so it is destroyed after it.
    auto hub = std::make_unique<LocalStore>();
    OldFilesNotice notice(100, AccessRights(std::nullopt, std::make_shared<UserRepository>(*hub)));
    notice.resize(OldFilesNotice::kWidth, OldFilesNotice::kHeight);
    notice.show();
    EXPECT_EQ(notice.countText(), u"99+"_s);
    EXPECT_EQ(notice.step(), 0);
    EXPECT_EQ(notice.offset(), -150);
    // Stops one millisecond short of the first step, so that the next single millisecond pins the
    // delay to exactly 3000.
    clock.advance(2999);
    EXPECT_EQ(notice.step(), 0);
    clock.advance(1);
    EXPECT_EQ(notice.step(), 1);
    // Goes 16 ms past the length of the move, so the offset is read at its end value and not on
    // the way.
    clock.advance(OldFilesNotice::kMoveMs + 16);
    EXPECT_EQ(notice.offset(), -40);
    // Takes off the time already spent since step 1, so that the two advances add up to exactly
    // 1500 ms.
    clock.advance(1500 - OldFilesNotice::kMoveMs - 16);
    EXPECT_EQ(notice.step(), 2);
    clock.advance(OldFilesNotice::kMoveMs + 16);
    EXPECT_EQ(notice.offset(), -70);

    // Slid out, the box shows its 50 pixels nearest the page: the count is written there.
    const QImage seen = notice.grab().toImage();
    // Counts pixels that are fully opaque and dark, which leaves out the pale box and the soft
    // edges of the digits. An offset alone would not show whether the text lies in the visible
    // part.
    int inked = 0;
    // The middle rows, inside the box's rounded end.
    for (int y = 12; y < 28; ++y) {
        for (int x = OldFilesNotice::kWidth - 45; x < OldFilesNotice::kWidth - 2; ++x) {
            const QColor pixel = seen.pixelColor(x, y);
            inked += pixel.alpha() == 255 && pixel.lightness() < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 20) << "the count is in view";
}

TEST_F(HomeWidgetsTest, ThePickerShowsThe48LooksAndReportsTheTappedOne)
{
    // A column takes at least 100 pixels and there are at most 12 of them: 1199 gives 11 and 1300
    // still gives 12. The cells fill whole rows, so 48 looks need 5 rows of 11, which is 55 cells,
    // or 7 rows of 7, which is 49.
    const struct {
        int width;
        int columns;
        int cells;
    } cases[] = {{1300, 12, 48}, {1200, 12, 48}, {1199, 11, 55}, {700, 7, 49}};
    for (const auto &c : cases) {
        std::vector<int> picked;
        BinderColorPicker picker([&](int look) { picked.push_back(look); });
        picker.resize(c.width, 600);
        const WallGrid grid = picker.grid();
        EXPECT_EQ(grid.columns, c.columns) << c.width;
        EXPECT_EQ(grid.slots, c.cells) << c.width;
        EXPECT_DOUBLE_EQ(grid.slotHeight, 2.2 * c.width / c.columns);
        // The first look stands at the start (right) edge, the last cell after 48 is empty.
        const double w = double(c.width) / c.columns;
        // Looks are counted from the right, so the middle of the rightmost cell is look 1 and the
        // leftmost cell of the first row has the number of columns.
        EXPECT_EQ(picker.lookAt({c.width - w / 2, grid.slotHeight / 2}), 1);
        EXPECT_EQ(picker.lookAt({w / 2, grid.slotHeight / 2}), c.columns);
        // For 700 pixels the last index is 48, in column 6 and row 6, so the point is x = 700 -
        // 6.5 * 100 = 50 and y = 6.5 * 220 = 1430. That is below the 600 pixels of the widget, so
        // the lookup has to follow the grid and not the visible area. Being the 49th cell, it has
        // no look.
        const int lastIndex = c.cells - 1;
        const double lastX = c.width - (lastIndex % c.columns + 0.5) * w;
        const double lastY = (lastIndex / c.columns + 0.5) * grid.slotHeight;
        EXPECT_EQ(picker.lookAt({lastX, lastY}), c.cells == 48 ? std::optional(48) : std::nullopt);
    }
}

} // namespace
} // namespace dv

namespace dv {
namespace {

// The main page over the shell's session with no server (every call fails at once), the
// other routes as probe pages.
class MainPageTest : public test::ShellTest {
protected:
    // Leaves the test on the home page with the door phase over. Sign-in and profile come before
    // the page is opened, because the page reads the account as it loads. The defaults give an
    // account holder with no access bits.
    void open(bool multiWindow, UserType type = UserType::user, qint64 access = 0, AgentType kind = AgentType::agent)
    {
        build(multiWindow, {u"splash"_s, u"login"_s, u"file"_s, u"file_list"_s, u"file_details"_s, u"chat_list"_s,
                            u"colleagues"_s, u"notes"_s, u"profile"_s, u"my_agency"_s, u"hashtag"_s, u"district"_s,
                            u"report"_s, u"settings"_s, u"sms_provider"_s, u"map"_s, u"shelves"_s, u"channel"_s,
                            u"contact_list"_s, u"filter"_s, u"dravonel"_s});
        // The real page is registered under "main", while the names in the list above get probe
        // pages. Its logout callback just counts, so that a test can tell whether a logout was
        // carried out.
        RoutePages::add(u"main", [this](const RouteRequest &request, QWidget *parent) {
            return buildMainPage(request, parent, [this](QWidget *) { ++logouts; });
        });
        user = signIn(type, access, kind);
        completeProfile();
        goToRoute(homeRouter()->currentPage(), u"main"_s);
        clock.advance(400);
        page = qobject_cast<MainPage *>(homeRouter()->currentPage());
        ASSERT_NE(page, nullptr);
        // The load fails without a server; the door phase follows.
        clock.advanceUntil([&] { return page->bloc()->state().status != MainStatus::open; }, 3000);
        // After the door the holder leads a new account holder to the profile and to a
        // first wardrobe: close those pages.
        for (int i = 0; i < 3; ++i) {
            // Gives the page a second per round to open something above itself. Going back is tied
            // to a depth above 1, so the home page itself is not popped.
            clock.advance(1000);
            if (homeRouter()->depth() > 1)
                homeRouter()->goBack();
        }
        clock.advance(400);
        ASSERT_EQ(topPath(), mainPath());
    }
    // A named account holder with a city and a wardrobe is not led to the profile and the
    // wardrobe editor after the door.
    void completeProfile()
    {
        // Runs after the sign-in, since it completes and saves the user that the sign-in returned.
        // The changed copy stays in the fixture for tests that edit the account further.
        auto users = ServiceLocator::get<UserRepository>(session->store());
        City city;
        city.title = u"تهران"_s;
        users->box<City>().put(city);
        user.fullName = u"مریم رضایی"_s;
        user.city.setTarget(city);
        users->save(user);
        // An agent gets a name and a city but no wardrobe. Tests that need one, such as the
        // binders test, have to sign in as an account holder.
        if (user.userType != UserType::user)
            return;
        Shelves shelf;
        shelf.title = u"کمد اصلی"_s;
        shelf.type = 2;
        shelf.user.setTarget(user);
        users->box<Shelves>().put(shelf);
    }
    QString mainPath() const { return u"/main"_s; }
    // The path of a route pushed above the home page.
    QString above(const QString &path) const { return AppGlobals::multiWindowMode() ? path : u"/main"_s + path; }
    // In multi-window mode the home page lives in the navigator of the "desktop" tab. In one
    // window the application widget itself is the router.
    RouteNavigator *homeRouter() const
    {
        if (AppGlobals::multiWindowMode())
            return RouteNavigator::of(tabs->tab(u"desktop"_s)->navigator());
        return qobject_cast<RouteNavigator *>(root->application());
    }
    HomeScreen *home() const { return page->home(); }
    // The route the home router shows on top, and its query arguments.
    QString topPath() const { return homeRouter()->path(); }
    QString topLocation() const { return homeRouter()->location(); }
    std::vector<QString> tabTitles() const
    {
        std::vector<QString> titles;
        for (DesktopTab *tab : tabs->tabs())
            titles.push_back(tab->title());
        return titles;
    }

    test::TestClock clock;
    // Set by open() for the shell it has just built, so after a TearDown() inside a loop it must
    // not be used until the next open().
    MainPage *page = nullptr;
    User user;
    int logouts = 0;
};

// Keeps the order of the menu, so comparing the codes also checks the sequence of the entries.
std::vector<int> codesOf(const std::vector<DrawerMenuEntry> &menu)
{
    std::vector<int> codes;
    for (const auto &entry : menu)
        codes.push_back(entry.code);
    return codes;
}

TEST_F(MainPageTest, TheDrawerOffersThePagesOfTheUsersRights)
{
    // Account holders and vice-managers get the full menu whatever their access bits. Agents and
    // secretaries get a shorter one, and for an agent the bit 1024 also removes code 9, which the
    // same bit leaves in place for the first two.
    const struct {
        const char *who;
        UserType type;
        AgentType kind;
        qint64 access;
        std::vector<int> codes;
        QString role;
    } cases[] = {
        {"account holder", UserType::user, AgentType::agent, 0, {0, 1, 2, 3, 15, 4, 5, 6, 7, 8, 9}, u"حساب شخصی"_s},
        {"holder with lockDevice", UserType::user, AgentType::agent, 1024, {0, 1, 2, 3, 15, 4, 5, 6, 7, 8, 9}, u"حساب شخصی"_s},
        {"vice-manager", UserType::agent, AgentType::viceManager, 0, {0, 1, 2, 3, 15, 4, 5, 6, 7, 8, 9}, u"معاون"_s},
        {"vice-manager with lockDevice", UserType::agent, AgentType::viceManager, 1024, {0, 1, 2, 3, 15, 4, 5, 6, 7, 8, 9}, u"معاون"_s},
        {"agent", UserType::agent, AgentType::agent, 2 | 32, {1, 4, 5, 6, 7, 8, 9}, u"مشاور"_s},
        {"secretary", UserType::agent, AgentType::secretary, 0, {1, 4, 5, 6, 7, 8, 9}, u"منشی"_s},
        {"agent bound to the device", UserType::agent, AgentType::agent, 1024 | 2, {1, 4, 5, 6, 7, 8}, u"مشاور"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.who);
        open(false, c.type, c.access, c.kind);
        home()->openDrawer();
        ASSERT_NE(home()->drawer(), nullptr);
        EXPECT_TRUE(home()->scaffold()->isDrawerOpen());
        EXPECT_EQ(codesOf(home()->drawer()->menu()), c.codes);
        // The SMS entry shows the icon of the tab it opens.
        for (const DrawerMenuEntry &entry : home()->drawer()->menu()) {
            if (entry.code == kDrawerSmsPanel) {
                EXPECT_EQ(std::optional(entry.icon), menuIcon(u"sms"_s));
            }
        }
        EXPECT_EQ(HomeDrawer::roleText(user), c.role);
        EXPECT_EQ(home()->drawer()->width(), HomeDrawer::kWidth);
        // Each row signs in as somebody else, so the shell is taken down before the next open()
        // builds another.
        TearDown();
    }
    EXPECT_EQ(HomeDrawer::roleText(std::nullopt), QString());
}

TEST_F(MainPageTest, DrawerEntriesOpenTheirRoutesAndCloseTheDrawerFirst)
{
    // Codes and routes are not one to one: my files, pinned and drafts lead to the same list route
    // and differ in the arguments they pass, so those rows also name the page title.
    const struct {
        int code;
        QString tab;
        QString path;
        QString title; // of the list, when it is one
    } cases[] = {
        {kDrawerProfile, u"مشخصات من"_s, u"/profile"_s, {}},
        {kDrawerMyAgency, u"بنگاه من"_s, u"/my_agency"_s, {}},
        {kDrawerHashtags, u"برچسب ها"_s, u"/hashtag"_s, {}},
        {kDrawerDistricts, u"محلات"_s, u"/district"_s, {}},
        {kDrawerMyFiles, u"فایلهای من"_s, u"/file_list"_s, u"فایل های من"_s},
        {kDrawerPinned, u"سنجاق شده ها"_s, u"/file_list"_s, u"فایل های سنجاق شده"_s},
        {kDrawerDrafts, u"پیش نویس ها"_s, u"/file_list"_s, u"پیش نویس"_s},
        {kDrawerReport, u"گزارش کار"_s, u"/report"_s, {}},
        {kDrawerSettings, u"تنظیمات"_s, u"/settings"_s, {}},
        {kDrawerSmsPanel, u"سامانه پیامکی"_s, u"/sms_provider"_s, {}},
    };
    open(true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        home()->openDrawer();
        home()->onDrawerMenu(c.code);
        // Checked before the clock moves: the drawer must already count as closed when the new tab
        // comes up.
        EXPECT_FALSE(home()->scaffold()->isDrawerOpen());
        clock.advance(400);
        DesktopTab *tab = tabs->currentTab();
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->title(), c.tab);
        RouteNavigator *router = RouteNavigator::of(tab->navigator());
        ASSERT_NE(router, nullptr);
        EXPECT_EQ(router->path(), c.path);
        if (!c.title.isEmpty()) {
            // The arguments travel as JSON inside the query of the location. They have to be fully
            // decoded first, or the percent escapes would stay in the text handed to the parser.
            const auto query = QUrlQuery(QUrl(router->location()).query()).queryItemValue(u"query"_s, QUrl::FullyDecoded);
            const auto args = FileListArgs::fromJsonText(query);
            ASSERT_TRUE(args);
            EXPECT_EQ(args->pageTitle, c.title);
            if (c.code == kDrawerMyFiles) {
                EXPECT_EQ(args->filters.at(0).value.value1, u"-1"_s) << "the holder's own files have no agent";
            }
        }
        // Returns to the home page's tab, so that the next entry again starts there and its new
        // tab is the one found as current.
        tabs->activateTab(u"desktop"_s);
        clock.advance(400);
    }
    // A code without an entry only closes the drawer.
    const size_t opened = tabs->tabs().size();
    home()->openDrawer();
    home()->onDrawerMenu(42);
    EXPECT_FALSE(home()->scaffold()->isDrawerOpen());
    clock.advance(400);
    EXPECT_EQ(tabs->tabs().size(), opened);
}

TEST_F(MainPageTest, InOneWindowAnEntryIsPushedAboveTheHomePage)
{
    open(false);
    home()->onDrawerMenu(kDrawerDrafts);
    clock.advance(400);
    EXPECT_EQ(topPath(), above(u"/file_list"_s));
    // Two levels, the home page and the list above it, show that the entry was pushed and did not
    // replace the page.
    EXPECT_EQ(homeRouter()->depth(), 2);
}

TEST_F(MainPageTest, InMultiWindowModeTheEntriesOpenTabsWithTheirTitles)
{
    open(true, UserType::agent, 0, AgentType::agent);
    // Three entries run without letting time pass in between. Their tabs must still appear in the
    // order of the calls.
    home()->onDrawerMenu(kDrawerDrafts);
    home()->onDrawerMenu(kDrawerMyFiles);
    home()->onDrawerMenu(kDrawerReport);
    clock.advance(400);
    const std::vector<QString> titles = tabTitles();
    // Makes sure that three titles can be taken from the end, with at least one tab before them.
    ASSERT_GE(titles.size(), 4u);
    EXPECT_EQ(std::vector<QString>(titles.end() - 3, titles.end()),
              (std::vector<QString>{u"پیش نویس ها"_s, u"فایلهای من"_s, u"گزارش کار"_s}));
    EXPECT_EQ(home()->quickBar(), nullptr) << "no quick bar in multi-window mode";
}

TEST_F(MainPageTest, InMultiWindowModeThePageBringsTheTaskbarOnceItsAccountIsKnown)
{
    // The splash leads here without a login: nothing else activates the tabs.
    open(true);
    EXPECT_TRUE(tabs->isActivated());
    // Hidden under the splash after a logout, the page leaves the taskbar down.
    tabs->deactivate();
    page->hide();
    page->bloc()->add(ReloadMainPage{});
    clock.advance(1000);
    EXPECT_FALSE(tabs->isActivated());
}

TEST_F(MainPageTest, TheChannelEntryOpensOnlyThroughTheIdentityCheckForAnUnverifiedUser)
{
    // Keeps the callbacks instead of calling them, so the test itself decides when the check has
    // succeeded and can look at the page before that.
    std::vector<std::function<void()>> pending;
    QWidget *asked = nullptr;
    // Clears the static check even when a failed assertion leaves the test early. The check refers
    // to local variables here, and since this guard is declared after them, it runs before they
    // are gone.
    const struct Unset {
        ~Unset() { HomeScreen::setIdentityCheck({}); }
    } unset;
    HomeScreen::setIdentityCheck([&](QWidget *context, std::function<void()> onVerified) {
        asked = context;
        pending.push_back(std::move(onVerified));
    });
    open(false);
    home()->onDrawerMenu(kDrawerChannel);
    clock.advance(400);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(asked, home());
    EXPECT_EQ(topPath(), mainPath()) << "nothing opens before the check succeeds";
    // Stands for a successful check: the channel opens from this callback, with no second tap on
    // the entry.
    pending[0]();
    clock.advance(400);
    EXPECT_EQ(topPath(), above(u"/channel"_s));
    homeRouter()->goBack();
    clock.advance(400);

    // A verified account (read from the store) goes straight through.
    user.identityVerified = true;
    ServiceLocator::get<UserRepository>(session->store())->save(user);
    home()->onDrawerMenu(kDrawerChannel);
    clock.advance(400);
    // Still the one question from before, so the verified account was not asked again.
    EXPECT_EQ(pending.size(), 1u);
    EXPECT_EQ(topPath(), above(u"/channel"_s));
    homeRouter()->goBack();
    clock.advance(400);

    // Without a check the channel stays closed to an unverified user.
    HomeScreen::setIdentityCheck({});
    user.identityVerified = false;
    ServiceLocator::get<UserRepository>(session->store())->save(user);
    home()->onDrawerMenu(kDrawerChannel);
    clock.advance(400);
    EXPECT_EQ(topPath(), mainPath());
}

TEST_F(MainPageTest, TheLogoutAsksFirstAndAddAccountOpensTheLoginAboveTheHomePage)
{
    open(false);
    home()->onDrawerMenu(kDrawerLogout);
    clock.advance(400);
    EXPECT_EQ(logouts, 0) << "nothing before the confirmation";
    auto sheets = root->findChildren<MessageSheetRoute *>();
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0]->sheet().title, u"آیا مطمئن هستید؟"_s);
    // The first button of the sheet is the one that confirms. The logout callback runs from this
    // click and not from the menu entry.
    sheets[0]->buttons().at(0)->click();
    clock.advance(400);
    EXPECT_EQ(logouts, 1);

    home()->addAccount();
    clock.advance(400);
    // The login has the bare path, without the "/main" in front that other pushed pages carry in
    // one window, although it too lies above the home page.
    EXPECT_EQ(topPath(), u"/login"_s);
    EXPECT_EQ(QUrlQuery(QUrl(topLocation()).query()).queryItemValue(u"add_account"_s), u"true"_s);
    EXPECT_EQ(homeRouter()->depth(), 2) << "the home page stays below";
}

TEST_F(MainPageTest, CommandsAndQuickActionsFollowTheRights)
{
    open(false, UserType::agent, 0, AgentType::agent);
    ASSERT_NE(home()->quickBar(), nullptr);
    // The list depends on the rights alone, so it can be compared without opening the bar. An
    // account holder has a further action between the second and the third of these.
    EXPECT_EQ(HomeScreen::quickActionTitles(page->bloc()->state().accessRights),
              (QStringList{u"ملک"_s, u"متقاضی"_s, u"جستجو"_s, u"نقشه"_s}))
        << "no wardrobe action for an agent";
    // An agent without the right to add is refused with the toast, and nothing opens.
    home()->runCommand(u"ملک"_s);
    clock.advance(400);
    EXPECT_EQ(topPath(), mainPath());
    // Both commands are recognised but refused. The path is checked once after the two, as either
    // of them opening a page would change it.
    home()->runCommand(u"کمد"_s);
    home()->runCommand(u"تلفن"_s);
    clock.advance(400);
    EXPECT_EQ(topPath(), mainPath()) << "wardrobes and the phone book are not his";
    // An unknown code says so.
    home()->runCommand(u"کد ۱۲۳"_s);
    clock.advance(400);
    EXPECT_EQ(topPath(), mainPath());
    // The map needs none of the rights missing here. It also shows that the refusals above came
    // from the rights and not from commands being ignored.
    home()->runCommand(u"نقشه"_s);
    clock.advance(400);
    EXPECT_EQ(topPath(), above(u"/map"_s));
}

TEST_F(MainPageTest, TheHolderOpensTheFormsAndTheWardrobes)
{
    open(true);
    // In multi-window mode these commands open tabs, so the check is on the tab title. The words
    // typed and the titles differ for the two forms, while filter and map use their own word.
    const std::pair<QString, QString> cases[] = {
        {u"ملک"_s, u"ثبت فایل ملکی"_s}, {u"متقاضی"_s, u"ثبت فایل متقاضی"_s}, {u"فیلتر"_s, u"فیلتر"_s}, {u"نقشه"_s, u"نقشه"_s},
    };
    for (const auto &[command, title] : cases) {
        SCOPED_TRACE(command.toStdString());
        home()->runCommand(command);
        clock.advance(400);
        ASSERT_NE(tabs->currentTab(), nullptr);
        EXPECT_EQ(tabs->currentTab()->title(), title);
        tabs->activateTab(u"desktop"_s);
        clock.advance(400);
    }
    // The wardrobes are always pushed.
    home()->runCommand(u"کمد"_s);
    clock.advance(400);
    EXPECT_EQ(topPath(), u"/shelves"_s);
}

TEST_F(MainPageTest, TheHolderSeesTheWardrobeActionInOneWindow)
{
    open(false);
    // The same call as for an agent, now with the wardrobe action in third place.
    EXPECT_EQ(HomeScreen::quickActionTitles(page->bloc()->state().accessRights),
              (QStringList{u"ملک"_s, u"متقاضی"_s, u"کمد"_s, u"جستجو"_s, u"نقشه"_s}));
    ASSERT_NE(home()->quickBar(), nullptr);
    home()->runCommand(u"تلفن"_s);
    clock.advance(400);
    EXPECT_EQ(topPath(), above(u"/contact_list"_s));
}

TEST_F(MainPageTest, TheQuickBarsTextRunsAsACommandOrElseIsSearched)
{
    struct Case {
        const char *typed;
        QString opens;
    };
    // The first three words are commands with a route of their own. The last matches no command,
    // so it falls through to the search and opens the file list.
    const Case cases[] = {
        {"تلفن", u"/contact_list"_s},
        {"نقشه", u"/map"_s},
        {"فیلتر", u"/filter"_s},
        {"ونک", u"/file_list"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        open(false);
        ASSERT_NE(home()->quickBar(), nullptr);
        // The field is part of the panel, so the bar is expanded and given time before the field
        // is fetched.
        home()->quickBar()->expand();
        clock.advance(400);
        QLineEdit *field = home()->quickBar()->panel()->searchField();
        // Each letter travels as the text of the event, under an unknown key, so what reaches the
        // field does not depend on a key code for Persian letters.
        for (const QChar letter : QString::fromUtf8(c.typed))
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(letter), Qt::NoModifier);
        QTest::keyClick(field, Qt::Key_Return);
        clock.advance(400);
        EXPECT_EQ(topPath().toStdString(), above(c.opens).toStdString());
        // Every case leaves another page on top, so the next one starts in a new shell.
        TearDown();
    }
}

TEST_F(MainPageTest, TheTopBarOpensItsPagesAndShowsTheCounts)
{
    open(true);
    // The conversation, rent, colleague and reminder buttons each open a tab. The drawer button is
    // tested apart, since it opens no tab and leaves the page in place.
    const std::pair<HomeTopBar::Button, QString> cases[] = {
        {HomeTopBar::Button::conversations, u"پیام ها"_s}, {HomeTopBar::Button::rentDue, u"سررسید اجاره"_s},
        {HomeTopBar::Button::colleagues, u"همکاران اطراف"_s}, {HomeTopBar::Button::reminders, u"یادداشت و وظایف"_s},
    };
    for (const auto &[button, title] : cases) {
        home()->topBar()->button(button)->click();
        clock.advance(400);
        ASSERT_NE(tabs->currentTab(), nullptr);
        EXPECT_EQ(tabs->currentTab()->title(), title);
        tabs->activateTab(u"desktop"_s);
        clock.advance(400);
    }
    home()->topBar()->button(HomeTopBar::Button::drawer)->click();
    EXPECT_TRUE(home()->scaffold()->isDrawerOpen());
    // The counts of the load failed: no badges.
    EXPECT_FALSE(home()->topBar()->button(HomeTopBar::Button::conversations)->showsBadge());
    EXPECT_EQ(home()->oldFilesNotice(), nullptr) << "no old files counted";
}

TEST_F(MainPageTest, TheBackKeyAsksBeforeLeavingAndThePageStays)
{
    open(false);
    // Starts as true, so that finding false later proves that willPop() has really answered.
    bool popped = true;
    // The page and the answer are passed as parameters and not captured: parameters live in the
    // coroutine's frame, while captures would go with the temporary lambda once this statement
    // ends, even if the coroutine is still waiting.
    [](MainPage *shown, bool &answer) -> QCoro::Task<> { answer = co_await shown->willPop(); }(page, popped);
    clock.advance(400);
    EXPECT_FALSE(popped);
    EXPECT_EQ(root->findChildren<ExitConfirmation *>().size(), 1);
}

TEST_F(MainPageTest, TheQuickBarOpensOverADimmedPageAndClosesWithoutLeavingIt)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        open(false);
        setDarkMode(dark);
        loadPaletteColors();
        // A fixed size keeps the bar's geometry and the pictures the same from run to run.
        root->resize(1600, 900);
        clock.advance(400);
        // The last argument is the colour expected in the check, and it changes with the theme.
        // The clock is handed over because the helper has to move time itself while the bar opens
        // and closes.
        test::expectQuickBarOpensAndCloses(home()->quickBar(), clock, 10, 20, QColor(dark ? 0x1A222D : 0x0D47A1));
        EXPECT_EQ(topPath(), mainPath());
        EXPECT_TRUE(root->findChildren<ExitConfirmation *>().isEmpty()) << "the back action stayed with the bar";

        home()->quickBar()->expand();
        clock.advance(400);
        test::saveScreen(root.get(), u"home_quick_bar"_s);
        TearDown();
    }
    // The theme is global, so it is set back to light for the tests that follow.
    setDarkMode(false);
    loadPaletteColors();
}

// Every place that offered the search by code before the dialog was there now opens it:
// the home page's quick bar and command, the launch action, and on the binders screen
// its quick bar and its command.
TEST_F(MainPageTest, EveryFormerCallerOfTheCodeSearchOpensTheDialog)
{
    open(false);
    // As the application's route table sets it.
    setFileCodeSearchDialog([](QWidget *context) { FileCodeSearchDialog::show(context); });
    // Takes the place of the probe page for this route. It has to come before the route is pushed,
    // or the cast to BindersScreen further down would give null.
    RoutePages::add(u"dravonel", &buildBindersPage);
    // Finds the cell by its accessible name. If no cell has that name nothing is clicked, and the
    // failure appears in the dialog check that follows.
    const auto tapSearch = [](QuickActionBar *bar) {
        ASSERT_NE(bar, nullptr);
        bar->expand();
        for (TapArea *cell : bar->panel()->findChildren<TapArea *>())
            if (cell->accessibleName() == u"جستجو")
                QTest::mouseClick(cell, Qt::LeftButton);
    };
    // Deletes the dialog after checking it, so that the next caller starts with no open route and
    // the count of one holds again. The trace names the caller in a failure.
    const auto expectDialog = [&](const char *caller) {
        SCOPED_TRACE(caller);
        clock.advance(400);
        const auto routes = ModalRoute::openRoutes(root.get());
        ASSERT_EQ(routes.size(), 1);
        auto *dialog = qobject_cast<AppDialog *>(routes[0]);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->titleText()->text(), u"جستجو"_s);
        EXPECT_TRUE(FileCodeSearchDialog::partsOf(dialog).field) << "the search dialog, not a message";
        delete dialog;
        clock.advance(400);
    };

    tapSearch(home()->quickBar());
    expectDialog("the home page's quick bar");
    // The bar was left expanded by the tap, so it is closed before the command runs on the page
    // itself.
    home()->quickBar()->collapse();
    home()->runCommand(u"جستجو"_s);
    expectDialog("the home page's command");
    runLaunchAction(home(), *page->bloc()->state().accessRights, u"start_search"_s);
    expectDialog("the launch action");

    // The wardrobe is the one completeProfile() stored for the account holder. The binders page is
    // opened with its id, so an empty list ends the test here.
    const auto shelves = ServiceLocator::get<UserRepository>(session->store())->box<Shelves>().getAll();
    ASSERT_FALSE(shelves.empty());
    pushRoute(home(), u"dravonel"_s, {{QString::fromUtf16(kRouteShelvesIdKey), QString::number(shelves.front().id)}});
    clock.advance(400);
    auto *binders = qobject_cast<BindersScreen *>(homeRouter()->currentPage());
    ASSERT_NE(binders, nullptr);
    tapSearch(binders->body()->quickBar());
    expectDialog("the binders screen's quick bar");
    EXPECT_TRUE(runBinderCommand(binders, u"جستجو"_s, page->bloc()->state().accessRights));
    expectDialog("the binders screen's command");
    // The page must be the same object as before, which shows that neither caller moved to another
    // route.
    EXPECT_EQ(homeRouter()->currentPage(), binders) << "the dialog opens over the page";
    // This fixture has no TearDown() of its own to clear the global hook, so the test does it.
    setFileCodeSearchDialog({});
}

TEST_F(MainPageTest, AnExpiredSignInGoesBackToTheSplash)
{
    open(false);
    // Nothing is called on the page: setting the global flag has to be enough for it to react.
    AppGlobals::setSessionExpired(true);
    clock.advance(400);
    // The flag is taken back once it has been acted on, so the same expiry does not lead to the
    // splash a second time.
    EXPECT_FALSE(AppGlobals::sessionExpired());
    EXPECT_EQ(topPath(), u"/"_s) << "the splash, pushed above the first page";
    EXPECT_EQ(homeRouter()->depth(), 2);
}

TEST_F(MainPageTest, TheAccessDialogListsTheAgentsAndAnswersWhatChanged)
{
    std::vector<User> agents(3);
    agents[0].serverId = u"a1"_s;
    agents[0].fullName = u"سارا"_s;
    agents[1].serverId = u"a2"_s;
    agents[1].fullName = u"علی"_s;
    agents[2].serverId = u"a3"_s;
    Shelves shelf;
    // Two of the three agents have access at the start, so the items show both states: the first
    // unselected, the other two selected.
    shelf.access = QStringList{u"a2"_s, u"a3"_s};
    QList<SelectableItem> items = MainPage::accessItems(agents, shelf);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].label, u"سارا"_s);
    EXPECT_FALSE(items[0].selected);
    EXPECT_TRUE(items[1].selected);
    EXPECT_EQ(items[2].label, QString()) << "an agent without a name";
    EXPECT_EQ(selectionChange(items), SelectionChange{}) << "no change, two empty lists";
    // The change is measured against the state in which the items were made. Selecting a1 puts it
    // in added, dropping a3 puts it in removed, and a2, still selected, appears in neither.
    items[0].selected = true;
    items[2].selected = false;
    const SelectionChange change = selectionChange(items);
    EXPECT_EQ(change.removed, QStringList{u"a3"_s});
    EXPECT_EQ(change.added, QStringList{u"a1"_s});
}

// Pictures of the home page, its drawer and the binder picker, light and dark.
TEST_F(MainPageTest, Pictures)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        open(false);
        // Here the theme changes after the page exists, so the clock is moved on before the
        // picture to let the page redraw in the new colours.
        setDarkMode(dark);
        loadPaletteColors();
        clock.advance(400);
        test::saveScreen(root.get(), u"home"_s);
        home()->openDrawer();
        clock.advance(400);
        test::saveScreen(root.get(), u"home_drawer"_s);
        // Above the logo: the drawer's own panel colour, not a window grey over it.
        const QImage drawn = home()->drawer()->grab().toImage();
        // Samples one pixel on the middle line, 8 pixels from the top, and compares it with the
        // palette that was just loaded, so the check holds in both themes.
        EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, 8), AppPalette::color(PaletteSlot::panel));
        home()->scaffold()->closeDrawer();

        // The picker has no parent and is not part of the page, so it is sized, shown and saved on
        // its own. The empty callback is enough, as nothing is tapped.
        BinderColorPicker picker([](int) {});
        picker.resize(1300, 700);
        picker.show();
        clock.advance(100);
        test::saveScreen(&picker, u"binder_picker"_s);
        TearDown();
    }
}

} // namespace
} // namespace dv
