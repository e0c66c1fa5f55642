/*
 * Checks the desktop shell's parts: menu icon and picture lookup, the tab buttons, the view that
 * shrinks a tab into its button, and the geometry and choices of the home wall. Buttons and views
 * are built on a tab and its DesktopTabsController; a click goes to the controller, which changes
 * the current or minimised state, and the view then animates to match. The assets directory, the
 * current tab and the appearance are global, so the fixture sets or restores them around a test.
 * Animations are stepped with a TestClock, so a test must advance it before it looks at an end
 * state.
 */
#include "KitTestEnvironment.h"
#include "TestClock.h"

#include "common/assets/AssetPictures.h"
#include "common/assets/HomeWall.h"
#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTabButton.h"
#include "common/desktop/DesktopTabView.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/desktop/MenuIconTable.h"
#include "common/dialogs/ModalRoute.h"
#include "common/routing/DesktopTabScope.h"

#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace dv {
namespace {

// Fixes the asset root so that picture paths can be compared as whole strings. The root and the
// appearance are global, so both are put back afterwards; otherwise a test that fails while in
// night mode would change the paths seen by the next one.
class DesktopKitTest : public ::testing::Test {
protected:
    void SetUp() override { AppGlobals::setAssetsDirectory(QStringLiteral("/assets")); }
    void TearDown() override
    {
        test::useAppearance(false);
        AppGlobals::setAssetsDirectory({});
    }

    test::TestClock clock;
};

TEST_F(DesktopKitTest, MenuIconsByKey)
{
    EXPECT_EQ(menuIcon(QStringLiteral("search")), AppIcon::mdi(QStringLiteral("magnify")));
    EXPECT_EQ(menuIcon(QStringLiteral("districts")), menuIcon(QStringLiteral("map")));
    EXPECT_EQ(menuIcon(QStringLiteral("settings")), AppIcon::mdi(QStringLiteral("applicationSettingsOutline")));
    // A message, not the crossed circle of the same code point in the material font.
    EXPECT_EQ(menuIcon(QStringLiteral("sms")), AppIcon::mdi(QStringLiteral("messageTextOutline")));
    EXPECT_EQ(menuIcon(QStringLiteral("oldFiles")), AppIcon::material(0xE314));
    EXPECT_EQ(menuIcon(QStringLiteral("profile")), AppIcon::material(0xE043));
    EXPECT_FALSE(menuIcon(QStringLiteral("unknown")).has_value());
    const char *keys[] = {"notePlus", "accountPlus", "wardrobe", "map", "filter", "search", "instagram", "edit",
                          "noteFile", "print", "attachment", "clipboardAccount", "rentDue", "notes", "colleagues",
                          "messages", "my_agency", "channel", "myFiles", "pinFiles", "hashtags", "districts",
                          "draftFiles", "report", "settings", "sms"};
    // A value in the optional proves only that the key is mapped, so the icon itself is checked as
    // well. The first check is an ASSERT because the next line dereferences the optional.
    for (const char *key : keys) {
        const auto icon = menuIcon(QString::fromLatin1(key));
        ASSERT_TRUE(icon.has_value()) << key;
        EXPECT_FALSE(icon->isNull()) << key; // the name exists in the bundled font
    }
}

TEST_F(DesktopKitTest, TabPicturesByKind)
{
    // Designs 0 and 7 both land on picture 3 while 2 keeps its own number, so 3 serves as the
    // fallback for a file design without a picture.
    EXPECT_EQ(tabPicture(QStringLiteral("file"), QStringLiteral("0")), u"/assets/image/file/img_file_preview_3_day.webp");
    EXPECT_EQ(tabPicture(QStringLiteral("file"), QStringLiteral("7")), u"/assets/image/file/img_file_preview_3_day.webp");
    EXPECT_EQ(tabPicture(QStringLiteral("file"), QStringLiteral("2")), u"/assets/image/file/img_file_preview_2_day.webp");
    test::useAppearance(true);
    // The same design now gives the night picture: the suffix follows the appearance at the moment
    // of the call.
    EXPECT_EQ(tabPicture(QStringLiteral("file"), QStringLiteral("2")),
              u"/assets/image/file/img_file_preview_2_night.webp");
    test::useAppearance(false);
    // The number is padded to two digits, 5 to 05, and 49 falls back to 01 instead of naming a
    // file img_dravonel_49.
    EXPECT_EQ(tabPicture(QStringLiteral("dravonel"), QStringLiteral("5")), u"/assets/image/dravonel/img_dravonel_05.webp");
    EXPECT_EQ(tabPicture(QStringLiteral("dravonel"), QStringLiteral("49")), u"/assets/image/dravonel/img_dravonel_01.webp");
    EXPECT_EQ(tabPicture(QStringLiteral("contact"), QStringLiteral("contact")),
              u"/assets/image/dravonel/img_contact_t.webp");
    EXPECT_EQ(tabPicture(QStringLiteral("image"), QStringLiteral("x")), u"/assets/image/shelves/img_shelves00.webp");
    EXPECT_TRUE(tabPicture(QStringLiteral("icon"), QStringLiteral("map")).isEmpty());
    // The mapping is not one plain offset: 7 to 9 lose 3 (7 gives 04), 10 gives 03, and 11 to 13
    // lose 11 (12 gives 01). The low designs 0 and 2 keep their own number.
    const std::pair<int, const char *> shelves[] = {{7, "04"}, {8, "05"}, {9, "06"}, {10, "03"}, {11, "00"},
                                                    {12, "01"}, {13, "02"}, {2, "02"}, {0, "00"}};
    for (const auto &[design, picture] : shelves)
        EXPECT_EQ(shelfImageAsset(design), u"/assets/image/shelves/img_shelves" + QString::fromLatin1(picture) + u".webp")
            << design;
}

// Adds a window with three buttons on one controller: two opened tabs and the home tab. The window
// is declared before the controller, so the controller is destroyed first and the buttons,
// children of the window, are deleted after it.
class TabButtonTest : public DesktopKitTest {
protected:
    void SetUp() override
    {
        DesktopKitTest::SetUp();
        window.resize(900, 600);
        // The opening order matters to the tests: it gives the ids map_1 and notes_2, puts map at
        // index 0 and notes at index 1, and leaves notes current because it was opened last.
        map = tabs.openRouteInNewTab(QStringLiteral("map"), QStringLiteral("نقشه"), QStringLiteral("/map"),
                                     QStringLiteral("icon"), QStringLiteral("map"));
        notes = tabs.openRouteInNewTab(QStringLiteral("notes"), QStringLiteral("یادداشت و وظایف"),
                                       QStringLiteral("/notes"), QStringLiteral("icon"), QStringLiteral("notes"));
        mapButton = new DesktopTabButton(map, &tabs, &window);
        notesButton = new DesktopTabButton(notes, &tabs, &window);
        homeButton = new DesktopTabButton(tabs.tab(QStringLiteral("desktop")), &tabs, &window);
        notesButton->move(140, 0);
        homeButton->move(280, 0);
        window.show();
        // A fatal failure here makes gtest skip the test body, but TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        // A menu that a test leaves open is deleted here, while the window and the controller it
        // works on are still alive.
        for (auto *route : ModalRoute::openRoutes(&window))
            delete route;
        DesktopKitTest::TearDown();
    }
    QWidget window;
    DesktopTabsController tabs;
    DesktopTab *map = nullptr;
    DesktopTab *notes = nullptr;
    DesktopTabButton *mapButton = nullptr;
    DesktopTabButton *notesButton = nullptr;
    DesktopTabButton *homeButton = nullptr;
};

// Walks one button through its three answers to a left click: a tab that is not current becomes
// current, a current one is minimised, and a minimised one is restored.
TEST_F(TabButtonTest, ClickShowsThenMinimisesThenRestores)
{
    EXPECT_EQ(tabs.currentId(), u"notes_2");
    EXPECT_TRUE(notesButton->isHighlighted());
    EXPECT_FALSE(mapButton->isHighlighted());
    // The top byte is the alpha: 0xB3 is 179 of 255, about 70% white for an inactive title, and
    // 0x4D is 77 of 255, about 30% for its icon.
    EXPECT_EQ(mapButton->titleColor().rgba(), 0xB3FFFFFFu);
    EXPECT_EQ(mapButton->iconColor().rgba(), 0x4DFFFFFFu);
    QTest::mouseClick(mapButton, Qt::LeftButton);
    EXPECT_EQ(tabs.currentId(), u"map_1");
    EXPECT_EQ(AppGlobals::currentDesktopTab(), map);
    QTest::mouseClick(mapButton, Qt::LeftButton);
    EXPECT_TRUE(map->isMinimized());
    // The target comes from the tab's index and the window's height, not from where the button
    // stands. This button is at the top of the window, yet y is 600 - 22.5 = 577.5.
    EXPECT_EQ(map->targetPoint(), QPointF(66, 600 - 22.5));
    EXPECT_FALSE(mapButton->isHighlighted()); // current but minimised: drawn as inactive
    QTest::mouseClick(mapButton, Qt::LeftButton);
    EXPECT_FALSE(map->isMinimized());
    EXPECT_TRUE(mapButton->isHighlighted());
    // Index 1 lies one step of 131 further: 131 + 66 = 197. The button's own middle would be 140 +
    // 70 = 210, which shows again that its real position is not used.
    EXPECT_EQ(notesButton->centrePoint(), QPointF(131 + 66, 600 - 22.5));
}

TEST_F(TabButtonTest, TheHomeTabDoesNotMinimise)
{
    tabs.resetToDesktopTab();
    auto *home = tabs.tab(QStringLiteral("desktop"));
    auto *button = new DesktopTabButton(home, &tabs, &window);
    // A child created after its parent was shown starts hidden, so it has to be shown before it is
    // clicked.
    button->show();
    // Home is already current, which is the state in which a click minimises another tab.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(home->isMinimized());
    EXPECT_EQ(tabs.currentId(), u"desktop");
}

TEST_F(TabButtonTest, MiddleClickClosesAndRightClickOffersClosing)
{
    // Notes was current, so closing it leads to the home tab and not to the neighbouring map tab.
    QTest::mouseClick(notesButton, Qt::MiddleButton);
    EXPECT_EQ(tabs.tab(QStringLiteral("notes_2")), nullptr);
    EXPECT_EQ(tabs.currentId(), u"desktop");

    QTest::mouseClick(mapButton, Qt::RightButton);
    auto *menu = ModalRoute::topmost(&window);
    ASSERT_NE(menu, nullptr);
    // The menu is measured only when its opening has finished; 2000 is the limit of the wait, not
    // its length.
    ASSERT_TRUE(clock.advanceUntil([&] { return menu->progress() >= 1; }, 2000));
    EXPECT_EQ(menu->content()->size(), QSize(130, 50));
    // The menu stands over its tab by index, with a step of 132 and a margin of 1, so index 0
    // gives x = 1.
    EXPECT_EQ(menu->content()->x(), 0 * 132 + 1);
    // QRect::bottom() is y + height - 1, hence the added 1. The menu's lower edge lies at 555, 45
    // above the bottom of the window.
    EXPECT_EQ(menu->content()->geometry().bottom() + 1, 600 - 45);
    // Dismissed: the tab stays.
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(clock.advanceUntil([&] { return ModalRoute::openRoutes(&window).isEmpty(); }, 2000));
    // The extra 400 ms leave room for a delayed close to show itself before the tab is checked.
    clock.advance(400);
    EXPECT_NE(tabs.tab(QStringLiteral("map_1")), nullptr);

    mapButton->openMenu();
    menu = ModalRoute::topmost(&window);
    ASSERT_TRUE(clock.advanceUntil([&] { return menu->progress() >= 1; }, 2000));
    auto *tile = qobject_cast<QAbstractButton *>(menu->content());
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->accessibleName(), u"بستن پنجره");
    QTest::mouseClick(tile, Qt::LeftButton);
    // The tab may go some time after the click, so the test waits for it to disappear instead of
    // checking at once.
    EXPECT_TRUE(clock.advanceUntil([&] { return tabs.tab(QStringLiteral("map_1")) == nullptr; }, 2000));
}

TEST_F(TabButtonTest, ButtonShape)
{
    EXPECT_EQ(mapButton->size(), QSize(140, 48));
    EXPECT_TRUE(mapButton->toolTip().contains(u"نقشه"));
    // A title from outside that looks like markup is shown as written.
    auto *named = tabs.openRouteInNewTab(QStringLiteral("dravonel"), QStringLiteral("<b>فروش</b>"),
                                         QStringLiteral("/dravonel"), QStringLiteral("dravonel"), QStringLiteral("3"));
    DesktopTabButton button(named, &tabs);
    // Qt would read tags in a tool tip as rich text, so the title has to arrive escaped.
    EXPECT_TRUE(button.toolTip().contains(u"&lt;b&gt;فروش&lt;/b&gt;"));
}

// The view's value runs from 1, full size, to 0, gone into the button, in 300 ms. At 150 ms the
// test asks only for something in between, so it does not depend on the easing curve.
TEST_F(DesktopKitTest, TabViewShrinksIntoItsButtonAndGrowsBack)
{
    QWidget window;
    window.resize(800, 500);
    DesktopTabsController tabs;
    auto *tab = tabs.openRouteInNewTab(QStringLiteral("map"), QStringLiteral("نقشه"), QStringLiteral("/map"),
                                       QStringLiteral("icon"), QStringLiteral("map"));
    auto *pages = new QWidget;
    auto *view = new DesktopTabView(tab, pages, &tabs, &window);
    view->setGeometry(0, 0, 800, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(DesktopTabScope::tabOf(pages), tab);
    EXPECT_EQ(view->value(), 1);
    tabs.minimizeTab(tab->id(), QPointF(66, 477.5));
    EXPECT_EQ(view->zoomCentre(), QPointF(66, 477.5));
    clock.advance(150);
    EXPECT_GT(view->value(), 0);
    EXPECT_LT(view->value(), 1);
    clock.advance(150);
    EXPECT_EQ(view->value(), 0);
    // isVisibleTo tells whether the page is hidden up to this window, whatever the state of the
    // window on the screen.
    EXPECT_FALSE(pages->isVisibleTo(&window));
    // Shrunk away, it leaves the home tab current (else the window shows nothing).
    EXPECT_EQ(tabs.currentId(), QStringLiteral("desktop"));
    EXPECT_EQ(AppGlobals::currentDesktopTab(), tabs.tab(QStringLiteral("desktop")));
    tabs.activateTab(tab->id());
    clock.advance(300);
    EXPECT_EQ(view->value(), 1);
    EXPECT_TRUE(pages->isVisibleTo(&window));
}

TEST_F(DesktopKitTest, ATabRestoredWhileItShrinksStaysCurrent)
{
    QWidget window;
    window.resize(800, 500);
    DesktopTabsController tabs;
    auto *tab = tabs.openRouteInNewTab(QStringLiteral("map"), QStringLiteral("نقشه"), QStringLiteral("/map"),
                                       QStringLiteral("icon"), QStringLiteral("map"));
    auto *view = new DesktopTabView(tab, new QWidget, &tabs, &window);
    view->setGeometry(0, 0, 800, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    tabs.minimizeTab(tab->id(), QPointF(66, 477.5));
    // The tab is activated halfway through its shrinking. The 300 ms that follow reach past the
    // moment the shrinking would have ended and handed the current place to home.
    clock.advance(150);
    tabs.activateTab(tab->id());
    clock.advance(300);
    EXPECT_EQ(view->value(), 1);
    EXPECT_EQ(tabs.currentId(), tab->id());
}

TEST_F(DesktopKitTest, TabViewWithoutABoxZoomsAboutItsCorner)
{
    DesktopTabsController tabs;
    auto *tab = tabs.openRouteInNewTab(QStringLiteral("map"), QStringLiteral("نقشه"), QStringLiteral("/map"),
                                       QStringLiteral("icon"), QStringLiteral("map"));
    DesktopTabView view(tab, new QWidget, &tabs);
    view.resize(0, 0);
    tab->setTargetPoint(QPointF(300, 300));
    // With a size of 0 by 0 the centre stays at the corner, whatever target point the tab has.
    EXPECT_EQ(view.zoomCentre(), QPointF(0, 0));
}

// The arguments are height, width and number of wardrobes. A height of 655 leaves a wall of 600;
// two tiles of 300 fill it, and 1280 / 300 = 4.27 is rounded up to 5 columns, which makes 10
// tiles.
TEST_F(DesktopKitTest, WallGeometry)
{
    const auto empty = HomeWallGeometry::of(655, 1280, 0);
    EXPECT_EQ(empty.wallHeight, 600);
    EXPECT_EQ(empty.wallWidth, 1280); // exactly the window without wardrobes
    EXPECT_TRUE(empty.fits);
    EXPECT_EQ(empty.tileRows, 2);
    EXPECT_EQ(empty.tileSide, 300);
    EXPECT_EQ(empty.tileCount, 2 * 5);
    const auto many = HomeWallGeometry::of(655, 1280, 10);
    // Each wardrobe takes 0.388 * 600 = 232.8, so ten need 2328 and the wall becomes wider than
    // the window's 1280.
    EXPECT_NEAR(many.wardrobeWidth, 0.388 * 600, 1e-9);
    EXPECT_NEAR(many.wallWidth, 0.388 * 600 * 10, 1e-9);
    for (double h : {100.0, 400.0, 900.0, 2000.0})
        EXPECT_TRUE(HomeWallGeometry::of(h, 800, 3).fits) << h;
}

TEST_F(DesktopKitTest, WallpaperColourAndChoice)
{
    EXPECT_EQ(HomeWall::wallpaperTint(9), QColor(0x15, 0x65, 0xC0));
    EXPECT_EQ(HomeWall::wallpaperTint(1), QColor(0xAD, 0x14, 0x57));
    EXPECT_EQ(HomeWall::wallpaperTint(6), QColor(0xEF, 0x6C, 0x00));
    HomeWallData data;
    // Two entries share the id 17 and "c" is chosen: it is the later one in the list and also has
    // the greater third number. An id that is not in the list, such as 40 below, gives nullptr and
    // no default.
    data.wallpapers = {{17, QStringLiteral("a"), 0}, {18, QStringLiteral("b"), 2}, {17, QStringLiteral("c"), 1}};
    data.wallpaper = 17;
    EXPECT_EQ(HomeWall::chosenWallpaper(data)->name, u"c");
    data.wallpaper = 40;
    EXPECT_EQ(HomeWall::chosenWallpaper(data), nullptr);
}

TEST_F(DesktopKitTest, WallBackdropMovesWithTheWardrobes)
{
    HomeWallData data;
    data.wardrobeCount = 8;
    QList<std::tuple<int, double, double, bool>> built;
    // The wall gets its wardrobes from this callback, which records what it was asked for and
    // hands back an empty widget under the given parent.
    HomeWall wall(data, [&](int index, double width, double height, bool fits, QWidget *parent) {
        built.append({index, width, height, fits});
        return new QWidget(parent);
    });
    wall.resize(900, 655);
    wall.show();
    ASSERT_FALSE(built.isEmpty());
    const auto &[index, width, height, fits] = built.last();
    EXPECT_EQ(index, 7);
    EXPECT_NEAR(width, 0.388 * 600, 1e-9);
    EXPECT_EQ(height, 600);
    EXPECT_TRUE(fits);
    EXPECT_EQ(wall.items().size(), 8);
    // Eight wardrobes take 8 * 232.8 = 1862.4 in a window of 900, so there is enough to scroll for
    // 250 to be a valid position. The parent of the items moves left by the same amount.
    wall.wardrobesScrollBar()->setValue(250);
    EXPECT_EQ(wall.wallOffset(), 250);
    EXPECT_EQ(wall.items().first()->parentWidget()->x(), -250);
}

} // namespace
} // namespace dv
