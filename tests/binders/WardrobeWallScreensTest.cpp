// The home wall's wardrobes with their frames and menus, built as the app builds them, over
// stand-in pictures: both looks, the menu of a manager, the wallpaper picker, light and dark.
#include "BindersFixture.h"

#include "KitTestEnvironment.h"
#include "ScreenPictures.h"
#include "StandInAssets.h"
#include "binders/WallpaperPicker.h"
#include "binders/WardrobeFrame.h"
#include "binders/WardrobeMenu.h"
#include "common/assets/HomeWall.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ModalRoute.h"
#include "common/dialogs/Routes.h"
#include "common/frames/PageScaffold.h"
#include "common/routing/DependencyScope.h"
#include "home/HomeWallItem.h"
#include "home/MainPageBloc.h"
#include "store/entities/Settings.h"

#include <QtCore/QPointer>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {
namespace {

// Builds a real HomeWall over a real MainPageBloc for an agency with two wardrobes. A test sets
// the appearance and the look first and then calls openWall(), which makes the bloc, waits for its
// entries, and builds the host and the wall from them. To open the wall again within one test,
// wall and bloc are reset first, in that order.
class WardrobeWallScreensTest : public test::BindersServerTest {
protected:
    void SetUp() override
    {
        BindersServerTest::SetUp();
        signIn();
        for (int i = 1; i <= 20; ++i) {
            // The trade runs through 1 to 4 (binder 3 gets 4, binder 4 gets 1), and the colours
            // are the even numbers from 2 to 40.
            addBinder("{\"_id\":\"b" + std::to_string(i) + "\",\"trade_ref\":" + std::to_string(1 + i % 4)
                      + ",\"property_ref\":50,\"color\":" + std::to_string(i * 2) + ",\"access\":[],\"filter\":[]}");
        }
        // Twenty binders are more than either look can show, so the tile counts checked below are
        // the limits of the looks. The second wardrobe repeats b3 and b5, which the first one
        // holds as well.
        addShelf("s1", "کمد فروش آپارتمان های شمال شهر", R"(["b1","b2","b3","b4","b5","b6","b7","b8","b9","b10","b11","b12","b13","b14","b15","b16","b17","b18","b19","b20"])");
        addShelf("s2", "اجاره", R"(["b3","b5"])");
        seedServer();
        auto shelves = repo<ShelfRepository>();
        // Three designs and sign colours.
        int n = 0;
        // The loop variable is a copy, so the new design and sign colour reach the store through
        // put() alone. The first shelf gets design 7 with colour 3, a later one design 12 with
        // colour 6.
        for (Shelves shelf : shelves->visibleShelves()) {
            shelf.type = n == 0 ? 7 : 12;
            shelf.bannerColor = n == 0 ? 3 : 6;
            shelves->put(shelf);
            ++n;
        }
        WardrobeMenu::registerWithHomeWall();
    }
    void TearDown() override
    {
        // The wardrobe parts are static state of HomeWallItem and would outlast this fixture, so
        // they are emptied. Then the wall goes before the host it sits on, and the bloc after the
        // items that refer to it.
        HomeWallItem::setWardrobeParts({});
        wall.reset();
        host.reset();
        bloc.reset();
        BindersServerTest::TearDown();
    }
    void openWall()
    {
        // Navigation, launch actions and errors are stubbed to do nothing, and the clock is a
        // fixed instant, so what the bloc derives from the time is the same on each run.
        MainPageActions actions;
        actions.hasContext = [] { return false; };
        actions.pushPage = [](QString, RouteArguments) -> QCoro::Task<> { co_return; };
        actions.runLaunchAction = [](const AccessRights &, const QString &) {};
        actions.showError = [](const QString &) {};
        actions.now = [] { return qint64(1700000000000); };
        bloc = std::make_unique<MainPageBloc>(*session, false, nullptr, actions);
        // wallEntries stays empty until the bloc has loaded the shelves, and the wall below is
        // built from its size.
        ASSERT_TRUE(waitFor([&] { return bloc->state().wallEntries.has_value(); }));
        host = std::make_unique<QWidget>();
        // The tiles read their labels from the session's store, as on the home page.
        DependencyScope::provide(host.get(), session.get());
        // The number of wardrobes is read here, when the wall is built. The callback makes the
        // item for an index and gives null where the bloc has no entry. Items take the bloc by
        // reference, so the bloc must outlive the wall.
        wall = std::make_unique<HomeWall>(
            HomeWallData{.wardrobeCount = int(bloc->state().wallEntries->size())},
            [this](int index, double, double, bool fits, QWidget *parent) -> QWidget * {
                const ShelfViewModel *entry = bloc->state().entryAt(index);
                return entry ? new HomeWallItem(*bloc, index, *entry, fits, parent) : nullptr;
            }, host.get());
        // The host has no layout, so the wall does not follow its size and is given the same one
        // by hand.
        host->resize(1200, 800);
        wall->resize(1200, 800);
        host->show();
        ASSERT_TRUE(test::waitForAssetPictures());
    }
    QList<HomeWallItem *> items() const { return wall->findChildren<HomeWallItem *>(); }
    void setDrawnLook(bool drawn)
    {
        // Works on a copy of the current settings, or on defaults when there are none, so the
        // other settings keep their values and the object already shared is not changed. The
        // largeFileItems flag is what selects the drawn look.
        auto settings = std::make_shared<Settings>(AppGlobals::appSettings() ? *AppGlobals::appSettings() : Settings{});
        settings->largeFileItems = drawn;
        AppGlobals::setAppSettings(settings);
    }

    test::StandInAssets assets;
    std::unique_ptr<MainPageBloc> bloc;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<HomeWall> wall;
};

TEST_F(WardrobeWallScreensTest, TheWallDrawsEachLookAndTheManagersMenu)
{
    for (const bool dark : {false, true}) {
        for (const bool drawn : {false, true}) {
            SCOPED_TRACE(testing::Message() << (dark ? "dark" : "light") << (drawn ? " drawn" : " pictures"));
            test::useAppearance(dark);
            setDrawnLook(drawn);
            openWall();
            const QList<HomeWallItem *> shown = items();
            ASSERT_EQ(shown.size(), 2);
            // The list from findChildren is not relied on to follow the order on the wall, so the
            // first wardrobe is found by its index.
            HomeWallItem *first = shown[0]->index() == 0 ? shown[0] : shown[1];
            ASSERT_NE(first->frame(), nullptr);
            // Each look has its own frame class and its own limit. Of the same 20 binders the
            // drawn look shows 12 and the picture look 16.
            if (drawn) {
                auto *frame = qobject_cast<WardrobeFrameAlt *>(first->frame());
                ASSERT_NE(frame, nullptr);
                EXPECT_EQ(frame->grid()->tileCount(), 12);
            } else {
                auto *frame = qobject_cast<WardrobeFrame *>(first->frame());
                ASSERT_NE(frame, nullptr);
                EXPECT_EQ(frame->grid()->tileCount(), 16);
            }
            const QString look = drawn ? u"drawn"_s : u"pictures"_s;
            test::saveScreen(wall.get(), u"wardrobe_home_wall_"_s + look);

            first->openActionMenu();
            auto *menu = qobject_cast<WardrobeMenu *>(first->menu());
            ASSERT_NE(menu, nullptr);
            EXPECT_TRUE(menu->isOpen());
            EXPECT_EQ(menu->entries().size(), 6u) << "a manager of an agency with an agent";
            // The menu slides up, and a picture taken before it rests at kOpenBottom would catch
            // it on the way.
            ASSERT_TRUE(waitFor([&] { return menu->bottomNow() == WardrobeMenu::kOpenBottom; }));
            test::saveScreen(wall.get(), u"wardrobe_menu_"_s + look);
            // Another wardrobe's menu closes the first.
            HomeWallItem *second = shown[0] == first ? shown[1] : shown[0];
            second->openActionMenu();
            EXPECT_FALSE(menu->isOpen());
            second->refresh();
            // openWall() replaces the bloc before the wall, so a wall left standing would for a
            // moment refer to a destroyed bloc.
            wall.reset();
            bloc.reset();
        }
    }
    setDrawnLook(false);
    test::useAppearance(false);
}

TEST_F(WardrobeWallScreensTest, AnEntryClosesTheMenuBeforeItsSheetOpens)
{
    openWall();
    HomeWallItem *first = items()[0]->index() == 0 ? items()[0] : items()[1];
    first->openActionMenu();
    auto *menu = qobject_cast<WardrobeMenu *>(first->menu());
    ASSERT_NE(menu, nullptr);
    // Runs the remove entry directly, without a tap. By the time it returns, the menu and the item
    // must both report closed, and the sheet must be the topmost route of the window.
    menu->runEntry(WardrobeMenuCode::remove);
    EXPECT_FALSE(menu->isOpen());
    EXPECT_FALSE(first->isMenuOpen());
    ModalRoute *sheet = ModalRoute::topmost(wall->window());
    ASSERT_NE(sheet, nullptr);
    sheet->close();
}

TEST_F(WardrobeWallScreensTest, ThePickersCardsRestAboveTheTaskbar)
{
    std::vector<Wallpapers> list{Wallpapers{.id = 1, .name = u"brick"_s, .type = 1},
                                 Wallpapers{.id = 2, .name = u"dots"_s, .type = 2}};
    // With the taskbar (multi-window) its band stays free; without, the cards reach the bottom.
    for (const bool taskbar : {true, false}) {
        SCOPED_TRACE(taskbar);
        AppGlobals::setMultiWindowMode(taskbar);
        openWall();
        // The route is deleted some time after it closes. The QPointer turns null at that moment,
        // which is what the wait at the end of the round looks for.
        const QPointer<SheetRoute> route = WallpaperPicker::open(wall.get(), list, 1, 3, {}, {});
        auto *picker = qobject_cast<WallpaperPicker *>(route->content());
        ASSERT_NE(picker, nullptr);
        // The positions are final when the sheet is fully in and every card has slid to 0.
        // Measured earlier, the cards would still be too low.
        ASSERT_TRUE(waitFor([&] {
            return route->progress() == 1 && std::all_of(picker->cards().begin(), picker->cards().end(),
                                                         [](const WallpaperCard *card) { return card->slide() == 0; });
        }));
        const int free = taskbar ? PageScaffold::kTabBarRoom : 0;
        for (const WallpaperCard *card : picker->cards()) {
            // Card positions are mapped to the host, because the sheet lies over the window.
            // Without the taskbar the lower edge must be at 800, the full height of the host; with
            // it, kTabBarRoom higher up.
            const int bottom = card->mapTo(host.get(), QPoint(0, card->height())).y();
            EXPECT_EQ(bottom, host->height() - free);
        }
        route->close();
        ASSERT_TRUE(waitFor([&] { return route.isNull(); }));
        wall.reset();
        bloc.reset();
    }
    // This mode is global as well and goes back to true for the tests that follow.
    AppGlobals::setMultiWindowMode(true);
}

TEST_F(WardrobeWallScreensTest, ThePickerOverTheWallInBothThemes)
{
    // Odd ids become type 1 and even ids type 2, so the two kinds of card alternate along the row.
    std::vector<Wallpapers> list;
    for (int i = 1; i <= 20; ++i)
        list.push_back(Wallpapers{.id = i, .name = i % 2 ? u"brick"_s : u"dots"_s, .type = i % 2 ? 1 : 2});
    for (const bool dark : {false, true}) {
        test::useAppearance(dark);
        openWall();
        const QPointer<SheetRoute> route = WallpaperPicker::open(wall.get(), list, 2, 3, {}, {});
        auto *picker = qobject_cast<WallpaperPicker *>(route->content());
        ASSERT_NE(picker, nullptr);
        // Drawn once the sheet is up and the cards have risen to their places.
        ASSERT_TRUE(waitFor([&] {
            // slideOffset() is where the cards are heading and changes at once, while slide() is
            // where a card is now. Before the delay is over both still hold the start value, so
            // the two are checked together.
            return route->progress() == 1 && picker->slideOffset() == 0 &&
                   std::all_of(picker->cards().begin(), picker->cards().end(),
                               [](const WallpaperCard *card) { return card->slide() == 0; });
        }));
        ASSERT_TRUE(test::waitForAssetPictures());
        // The sheet stands over the window, not inside the wall.
        test::saveScreen(host.get(), u"wardrobe_wallpapers"_s);
        route->close();
        ASSERT_TRUE(waitFor([&] { return route.isNull(); })) << "the sheet leaves and goes away";
        wall.reset();
        bloc.reset();
    }
    test::useAppearance(false);
}

} // namespace
} // namespace dv
