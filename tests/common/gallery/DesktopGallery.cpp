/*
 * Builds the gallery pages for the desktop shell: tab buttons, a tab's menu, a tab view while it
 * shrinks, the home wall, the door curtain and the bars. The pages with tabs take them from one
 * helper, which fills a real controller owned by the widget passed in. Two pages also register a
 * function that acts on the built page, and it finds its widgets again by object name or type.
 * Pages that show pictures first point the app at the generated asset folder.
 */
#include "FakeAssets.h"
#include "GalleryRegistry.h"

#include "common/assets/HomeWall.h"
#include "common/controls/Indicators.h"
#include "common/controls/NightModeToggle.h"
#include "common/controls/QuickActionBar.h"
#include "common/desktop/DesktopTabButton.h"
#include "common/desktop/DesktopTabView.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/desktop/DesktopTopBar.h"
#include "common/text/AppText.h"
#include "common/theme/ThemeChange.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace dv;

namespace {
// Opens five tabs beside the home tab. Ids join the route and the opening number, as in
// file_list_1 and dravonel_2, and the pages below look tabs up by these ids, so changing a route
// or the order here breaks them.
DesktopTabsController *sampleTabs(QObject *owner)
{
    auto *tabs = new DesktopTabsController(owner);
    tabs->openRouteInNewTab(QStringLiteral("file_list"), QStringLiteral("فایلهای من"), QStringLiteral("/file_list"),
                            QStringLiteral("icon"), QStringLiteral("myFiles"));
    tabs->openRouteInNewTab(QStringLiteral("dravonel"), QStringLiteral("دراونل فروش آپارتمان های شمال شهر"),
                            QStringLiteral("/dravonel"), QStringLiteral("dravonel"), QStringLiteral("5"));
    tabs->openRouteInNewTab(QStringLiteral("file_details"), QStringLiteral("جستجوی 1024"),
                            QStringLiteral("/file_details"), QStringLiteral("file"), QStringLiteral("1"));
    tabs->openRouteInNewTab(QStringLiteral("sms_provider"), QStringLiteral("سامانه پیامکی"),
                            QStringLiteral("/sms_provider"), QStringLiteral("icon"), QStringLiteral("sms"));
    tabs->openRouteInNewTab(QStringLiteral("contact_list"), QStringLiteral("دفترچه تلفن"),
                            QStringLiteral("/contact_list"), QStringLiteral("contact"), QStringLiteral("contact"));
    // Opening a tab makes it current, so without this the last one, contact_list, would be the
    // active tab.
    tabs->activateTab(QStringLiteral("file_list_1"));
    return tabs;
}
} // namespace

DV_GALLERY_PAGE(desktopTabButtons, 900, 70)
{
    gallery::useFakeAssets();
    // The page itself is right to left like every page; the bar inside keeps its own direction.
    auto *page = new QWidget;
    auto *pageRow = new QHBoxLayout(page);
    pageRow->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QWidget(page);
    pageRow->addWidget(bar);
    fillBackground(bar, PaletteSlot::header);
    auto *tabs = sampleTabs(bar);
    // The bottom bar lists its tabs from the left edge, as their centre points count.
    bar->setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(bar);
    // No side margin and no spacing, so the buttons follow one another directly from the left
    // edge. Tab centres are counted that way, and a gap would shift each later button further from
    // its centre point.
    row->setContentsMargins(0, 10, 0, 10);
    row->setSpacing(0);
    for (auto *tab : tabs->tabs()) {
        // The home tab is in the controller's list too, but gets no button in the bar.
        if (!tab->isDesktop())
            row->addWidget(new DesktopTabButton(tab, tabs, bar));
    }
    // Takes up the spare width, so the buttons stay together at the left instead of spreading out.
    row->addStretch();
    return page;
}

static const gallery::Registrar tabMenuPage(gallery::GalleryPage{
    QStringLiteral("desktopTabMenu"), QSize(600, 260),
    [] {
        auto *page = new QWidget;
        auto *tabs = sampleTabs(page);
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        // The stretch comes before the bar and so pushes it to the bottom edge of the page.
        column->addStretch();
        auto *bar = new QWidget(page);
        fillBackground(bar, PaletteSlot::header);
        bar->setLayoutDirection(Qt::LeftToRight);
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        for (auto *tab : tabs->tabs()) {
            if (!tab->isDesktop()) {
                auto *button = new DesktopTabButton(tab, tabs, bar);
                // The function given after the builder finds the button by this name, dravonel_2,
                // and opens its menu. It uses the result directly, so the name must exist on the
                // page.
                button->setObjectName(tab->id());
                row->addWidget(button);
            }
        }
        row->addStretch();
        column->addWidget(bar);
        return page;
    },
    [](QWidget *page) { page->findChild<DesktopTabButton *>(QStringLiteral("dravonel_2"))->openMenu(); }, 500});

// The builder shows the first tab's view at full size; the function after it then minimises that
// tab through the controller, which sets the view shrinking.
static const gallery::Registrar tabViewPage(gallery::GalleryPage{
    QStringLiteral("desktopTabViewMinimising"), QSize(800, 500),
    [] {
        auto *page = new QWidget;
        auto *tabs = sampleTabs(page);
        // This is the tab that the helper made current.
        auto *tab = tabs->tab(QStringLiteral("file_list_1"));
        auto *pages = new QWidget;
        fillBackground(pages, PaletteSlot::fieldBackground);
        auto *inner = new QVBoxLayout(pages);
        AppTextOptions big;
        big.size = 26;
        big.color = PaletteSlot::accent;
        inner->addWidget(centeredAppText(PaletteSlot::accent, QStringLiteral("فایلهای من"), big, pages));
        auto *view = new DesktopTabView(tab, pages, tabs, page);
        view->setObjectName(QStringLiteral("view"));
        // The page has no layout, so the view gets its place by hand, and the size must repeat the
        // page size of 800 by 500.
        view->setGeometry(0, 0, 800, 500);
        return page;
    },
    [](QWidget *page) {
        auto *view = page->findChild<DesktopTabView *>(QStringLiteral("view"));
        // Caught half way through shrinking toward its button (position 0).
        auto *tabs = page->findChild<DesktopTabsController *>();
        // The controller was created with the page as its parent, which is why a search by type
        // finds it. The target's height is 500 - 22.5 = 477.5, so it has to follow the page height
        // if that changes.
        tabs->minimizeTab(QStringLiteral("file_list_1"), QPointF(66, 500 - 22.5));
        (void)view;
    },
    150});

DV_GALLERY_PAGE(homeWall, 1100, 620)
{
    gallery::useFakeAssets();
    HomeWallData data;
    data.wardrobeCount = 4;
    // The names match the pictures brick and dots that the fake assets write to their wallpaper
    // folder; the wallpaper field below picks an entry by its first number, here brick.
    data.wallpapers = {{17, QStringLiteral("brick"), 0}, {18, QStringLiteral("dots"), 2}};
    data.wallpaper = 17;
    // Stands in for the real wardrobe: a plain block, coloured by odd or even index so that
    // neighbours can be told apart.
    return new HomeWall(data, [](int index, double width, double height, bool, QWidget *parent) -> QWidget * {
        auto *item = new QWidget(parent);
        auto *column = new QVBoxLayout(item);
        column->setContentsMargins(14, 0, 14, 0);
        auto *body = new QWidget(item);
        fillBackground(body, index % 2 ? PaletteSlot::wardrobeColor8 : PaletteSlot::wardrobeColor11);
        // 28 is the left and right margin of 14 together, so the block fills exactly what the
        // column leaves: a width of 200 gives 172. Its height is four fifths of the item, and the
        // stretch below takes the rest.
        body->setFixedSize(static_cast<int>(width) - 28, static_cast<int>(height * 0.8));
        column->addWidget(body);
        column->addStretch();
        return item;
    });
}

DV_GALLERY_PAGE(homeWallTinted, 900, 500)
{
    gallery::useFakeAssets();
    HomeWallData data;
    // With no wardrobes there is nothing to build, so the wall is given no item builder. The page
    // is left to the dots wallpaper and its chosen colour.
    data.wardrobeCount = 0;
    data.wallpapers = {{17, QStringLiteral("brick"), 0}, {18, QStringLiteral("dots"), 2}};
    data.wallpaper = 18;
    data.wallpaperColor = 4;
    return new HomeWall(data, {});
}

DV_GALLERY_PAGE(doorCurtain, 700, 420)
{
    gallery::useFakeAssets();
    auto *page = new QWidget;
    // Owned by the page, so the pointer is not needed. Unlike the curtain sample among the
    // indicators, this page sets the fake assets first.
    new DoorCurtain(true, page);
    return page;
}

// The shell's own pieces: the bottom bar with its tabs and search kind, the quick
// action bar closed and open, and the day and night switch.
DV_GALLERY_PAGE(shellBars, 900, 330)
{
    // Comes before the widgets, so that pictures they read while being built are already there.
    gallery::useFakeAssets();
    auto *page = new gallery::SampleSheet(2);
    // Both bars share one header-coloured holder without a layout and are placed by hand. The open
    // one covers x from 10 to 330 and the closed one starts at 340, so they do not overlap.
    auto *holder = new QWidget;
    fillBackground(holder, PaletteSlot::header);
    holder->setFixedSize(420, 130);
    auto *closed = new QuickActionBar({}, holder);
    closed->setGeometry(340, 5, 70, 60);
    QList<QuickAction> actions{
        {QStringLiteral("ثبت فایل ملکی"), AppIcon::mdi(QStringLiteral("notePlus"))},
        {QStringLiteral("نقشه"), AppIcon::mdi(QStringLiteral("map"))},
        {QStringLiteral("دفترچه تلفن"), AppIcon::mdi(QStringLiteral("contacts"))},
    };
    auto *open = new QuickActionBar(actions, holder);
    open->expand();
    open->setGeometry(10, 5, 320, 120);
    page->add(QStringLiteral("QuickActionBar closed / open"), holder);

    auto *switches = new QWidget;
    auto *row = new QHBoxLayout(switches);
    row->addWidget(new NightModeToggle(false));
    row->addWidget(new NightModeToggle(true));
    row->addStretch();
    page->add(QStringLiteral("NightModeToggle day / night"), switches);

    // The sheet owns the controller, not the bar, so the tabs last as long as the page.
    auto *bar = new DesktopTopBar(sampleTabs(page));
    bar->setFixedWidth(880);
    bar->setSearchKind(QStringLiteral("کد"));
    page->add(QStringLiteral("DesktopTopBar, search kind کد"), bar);
    return page;
}
