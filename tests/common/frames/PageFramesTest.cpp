/*
 * Tests the widgets that surround a page: the scaffold with its badges and drawer, the header bar
 * with its buttons, the page frame, the back button and the tab buttons. Most tests use a shared
 * fixture that shows a window, provides a session on it and registers a fake navigator as the
 * root. Session changes reach the pages through the event registry, and timed effects are driven
 * by a test clock. The multi-window flag is global and is read when widgets are made, so tests set
 * it before they build them.
 */
#include "common/controls/Buttons.h"
#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/frames/AppBackButton.h"
#include "common/frames/PageFrame.h"
#include "common/frames/PageScaffold.h"
#include "common/frames/ScreenBinding.h"
#include "common/frames/SessionEvents.h"
#include "common/frames/TabWindowButtons.h"
#include "common/icons/IconView.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/DesktopTabScope.h"
#include "common/routing/StatusBarStyle.h"
#include "common/state/Equality.h"
#include "common/state/PageEventRegistry.h"
#include "common/state/ScreenStatuses.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"

#include "FakeNavigator.h"
#include "QtPrinters.h"
#include "TestClock.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

using namespace dv;
using namespace Qt::StringLiterals;

// The two flags are what a scaffold reads when it is made, while the registry carries later
// changes. Publishing an event does not alter the flags, so a test that opens a page in the middle
// of a state must set the flag itself.
class FakeSession : public QObject, public SessionEvents {
    Q_OBJECT
public:
    bool isRealtimeConnected() const override { return connected; }
    bool isStoreWorkUnderWay() const override { return storeWork; }
    PageEventRegistry &pageEvents() override { return registry; }
    bool connected = true;
    bool storeWork = false;
    PageEventRegistry registry;
};

// The application's root navigator with the session provided above it.
class Frames : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests start in single-window mode and turn the other mode on where they need it.
        AppGlobals::setMultiWindowMode(false);
        AppGlobals::setRootNavigator(&root);
        DependencyScope::provide(&window, &session);
        root.setParent(&window);
        window.resize(800, 600);
        window.show();
    }
    void TearDown() override
    {
        // The global pointer refers to a member of this fixture, so it is cleared before the
        // fixture is destroyed. The mode is put back to true for the tests that follow.
        AppGlobals::setRootNavigator(nullptr);
        AppGlobals::setMultiWindowMode(true);
    }

    // Makes a shown scaffold of 800 by 600 that belongs to the root navigator. The events are
    // processed before it returns so that the layout is done and geometry can be compared at once.
    PageScaffold *scaffold(QWidget *body = nullptr)
    {
        PageScaffold::Options options;
        options.body = body ? body : new QWidget;
        auto *page = new PageScaffold(options, &root);
        page->resize(800, 600);
        page->show();
        QApplication::processEvents();
        return page;
    }

    void publishOnline(bool online) { session.registry.publish(u"online_changed"_s, online); }
    void publishStoreWork(bool underWay) { session.registry.publish(u"store_work_changed"_s, underWay); }

    test::TestClock clock;
    // The order of these members matters because they are destroyed from last to first. The root
    // goes first, taking its pages with it while the session's registry still exists, and detaches
    // itself from the window. Were the window destroyed first, it would try to delete the root,
    // which is a member and not a heap object.
    QWidget window;
    FakeSession session;
    FakeNavigator root;
};

TEST_F(Frames, TheBodyLeavesRoomForTheTabBarInMultiWindowMode)
{
    PageScaffold *off = scaffold();
    EXPECT_EQ(off->body()->geometry(), QRect(0, 0, 800, 600));
    // QRect::bottom() is top plus height minus one, so one is added to get the real edge. The slot
    // ends at 590 in a page 600 high.
    EXPECT_EQ(off->badgeSlot().bottom() + 1, 600 - 10);
    EXPECT_EQ(off->badgeSlot().left(), 0);

    AppGlobals::setMultiWindowMode(true);
    PageScaffold *on = scaffold();
    // The tab bar takes 45 pixels, so the body ends at 555, and the badge slot moves up to end at
    // 540.
    EXPECT_EQ(on->body()->geometry(), QRect(0, 0, 800, 600 - 45));
    EXPECT_EQ(on->badgeSlot().bottom() + 1, 600 - 60);
}

TEST_F(Frames, TheDrawerIsShownWholeAndEndsAboveTheTabBar)
{
    for (const bool multiWindow : {false, true}) {
        SCOPED_TRACE(multiWindow ? "desktop" : "one window");
        AppGlobals::setMultiWindowMode(multiWindow);
        // The drawer has a fixed width of 350 and must lie fully inside the page, from x 450 to
        // 800. Its height is 600 without the tab bar and 555 with it.
        auto *drawer = new QWidget;
        drawer->setFixedWidth(350);
        PageScaffold::Options options;
        options.body = new QWidget;
        options.drawer = drawer;
        auto *page = new PageScaffold(options, &root);
        page->resize(800, 600);
        page->show();
        page->openDrawer();
        QApplication::processEvents();
        EXPECT_EQ(drawer->geometry(), QRect(800 - 350, 0, 350, multiWindow ? 600 - 45 : 600)) << "its right edge in view";
        // Each round removes its page so that the next one is built afresh under the other mode.
        delete page;
    }
}

TEST_F(Frames, TheBadgeComesAfterTheDelayAndGoesAtOnce)
{
    PageScaffold *page = scaffold();
    EXPECT_TRUE(page->isOnline());
    EXPECT_FALSE(page->showsOfflineBadge());
    publishOnline(false);
    EXPECT_FALSE(page->isOnline());
    // The online state changes at once but the badge waits for the delay, so the two are checked
    // apart.
    EXPECT_FALSE(page->showsOfflineBadge());
    // Stopping one millisecond short and then adding one pins the delay to its exact value.
    clock.advance(PageScaffold::kBadgeDelayMs - 1);
    EXPECT_FALSE(page->showsOfflineBadge());
    clock.advance(1);
    EXPECT_TRUE(page->showsOfflineBadge());
    publishOnline(true);
    EXPECT_TRUE(page->isOnline());
    EXPECT_FALSE(page->showsOfflineBadge());
}

TEST_F(Frames, AQuickDropAndReturnLeavesNoBadge)
{
    PageScaffold *page = scaffold();
    publishOnline(false);
    publishOnline(true);
    // The clock goes well past the delay to show that the return cancelled the pending badge and
    // did not merely hide it for a moment.
    clock.advance(PageScaffold::kBadgeDelayMs + 100);
    EXPECT_FALSE(page->showsOfflineBadge());
}

TEST_F(Frames, AScaffoldMadeWhileOfflineShowsTheBadgeAtOnce)
{
    // The flag is set before the scaffold is made and nothing is published, so the badge must come
    // from the state read at creation, without the delay.
    session.connected = false;
    PageScaffold *page = scaffold();
    EXPECT_TRUE(page->showsOfflineBadge());
}

// The store work's badge sits in the second slot of the row, comes only for work that lasts
// past the delay, goes at once, and is there from the start on a page opened meanwhile; it
// leaves the offline badge to the connection.
TEST_F(Frames, TheStoreWorkBadgeShowsOnlyWorkThatLasts)
{
    PageScaffold *page = scaffold();
    EXPECT_EQ(page->storeWorkSlot(), page->badgeSlot().translated(PageScaffold::kBadgeSize + 24, 0));
    struct Step {
        const char *name;
        // An empty value publishes nothing and only lets time pass; true or false reports the
        // start or end of work before the clock moves.
        std::optional<bool> publish;
        int advanceMs;
        bool shown;
    };
    // The rows run on one page and build on each other, so their order matters. In the short bit
    // of work, 10 ms pass, the work ends, and a whole delay then goes by without a badge, which
    // shows that the old timer was dropped.
    const Step steps[] = {
        {"work begins", true, 0, false},
        {"just before the delay", std::nullopt, PageScaffold::kBadgeDelayMs - 1, false},
        {"at the delay", std::nullopt, 1, true},
        {"work ends", false, 0, false},
        {"a short bit of work", true, 10, false},
        {"ended before the delay", false, PageScaffold::kBadgeDelayMs, false},
        {"work again", true, PageScaffold::kBadgeDelayMs, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        if (step.publish)
            publishStoreWork(*step.publish);
        clock.advance(step.advanceMs);
        EXPECT_EQ(page->showsStoreWorkBadge(), step.shown);
        EXPECT_FALSE(page->showsOfflineBadge());
    }

    // Only the flag is set here, so the new page has to read it at creation. The first page still
    // shows its badge from the last row above.
    session.storeWork = true;
    EXPECT_TRUE(scaffold()->showsStoreWorkBadge()) << "a page opened while the work runs";
    // The event reaches the first page too, and its badge goes without any time passing.
    publishStoreWork(false);
    EXPECT_FALSE(page->showsStoreWorkBadge());
}

TEST_F(Frames, EachScaffoldSubscribesUnderItsOwnKeyAndLeavesWhenRemoved)
{
    PageScaffold *first = scaffold();
    PageScaffold *second = scaffold();
    ASSERT_FALSE(first->ownerKey().isEmpty());
    EXPECT_NE(first->ownerKey(), second->ownerKey());
    // The key is copied because the scaffold that holds it is deleted on the next line.
    const QString key = first->ownerKey();
    delete first;
    EXPECT_FALSE(session.registry.hasOwner(key));
    publishOnline(false);
    // The second scaffold still gets the event, so removing the first took away only the first
    // one's subscription.
    EXPECT_FALSE(second->isOnline());
}

TEST_F(Frames, WithoutASessionThereIsNoBadgeLogic)
{
    // The page still hangs below the window that provides the session, yet it gets no key. The
    // scaffold therefore looks for its session from the root navigator, not from its own parents.
    AppGlobals::setRootNavigator(nullptr);
    PageScaffold *page = scaffold();
    EXPECT_TRUE(page->ownerKey().isEmpty());
    EXPECT_FALSE(session.registry.hasEvent(u"online_changed"_s));
    // Deleting a scaffold that has no subscription must work as well.
    delete page;
}

TEST_F(Frames, TheStatusColourIsAppliedAtCreationAndWhenItChanges)
{
    // The last applied style is shared by the whole process, so a value left by an earlier test is
    // cleared first.
    SystemChrome::reset();
    PageScaffold *page = scaffold();
    EXPECT_EQ(SystemChrome::lastApplied(), (StatusBarStyle{AppPalette::header(), true}));
    int applied = 0;
    QObject::connect(&SystemChrome::instance(), &SystemChrome::styleApplied, page, [&] { ++applied; });
    // Setting no colour must not apply a style again, so the counter stays at zero.
    page->setStatusColor(std::nullopt);
    EXPECT_EQ(applied, 0);
    page->setStatusColor(ThemeColor(QColor(Qt::white)));
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(SystemChrome::lastApplied(), (StatusBarStyle{QColor(Qt::white), !isDarkMode()}));
}

TEST_F(Frames, AnActionTurnedOffIsDisabledOrAbsent)
{
    PageHeaderBar::Options options;
    options.title = u"t"_s;
    options.showAction = true;
    // The same options give two results: in single-window mode the button exists but is disabled,
    // and in multi-window mode it is not created at all.
    options.actionEnabled = false;
    options.actionIcon = AppIcon::mdi(u"filter"_s);
    PageHeaderBar off(options);
    ASSERT_NE(off.actionButton(), nullptr);
    EXPECT_FALSE(off.actionButton()->isEnabled());
    EXPECT_EQ(off.closeTabButton(), nullptr);

    AppGlobals::setMultiWindowMode(true);
    PageHeaderBar on(options);
    EXPECT_EQ(on.actionButton(), nullptr);
    ASSERT_NE(on.closeTabButton(), nullptr);
    ASSERT_NE(on.minimizeTabButton(), nullptr);
}

TEST_F(Frames, TheTabButtonsComeFirstOnTheRight)
{
    AppGlobals::setMultiWindowMode(true);
    PageHeaderBar::Options options;
    options.title = u"t"_s;
    options.showAction = true;
    PageHeaderBar bar(options);
    int actions = 0;
    QObject::connect(&bar, &PageHeaderBar::actionTapped, [&] { ++actions; });
    bar.resize(600, PageHeaderBar::kHeight);
    bar.show();
    // Close, minimise and action make three. The list starts at the right edge, so index 0 is the
    // close button and has the largest x.
    ASSERT_EQ(bar.rightButtons().size(), 3);
    QTest::mouseClick(bar.actionButton(), Qt::LeftButton);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(bar.rightButtons()[0], bar.closeTabButton());
    EXPECT_GT(bar.closeTabButton()->geometry().left(), bar.minimizeTabButton()->geometry().left());
    EXPECT_GT(bar.minimizeTabButton()->geometry().left(), bar.actionButton()->geometry().left());
}

TEST_F(Frames, ATitleIconSitsAtTheTitlesStartSideAndTheTwoStayCentred)
{
    AppGlobals::setMultiWindowMode(false);
    PageHeaderBar::Options options;
    // The title is in a right-to-left script, so its start side is the right and the icon belongs
    // there.
    options.title = u"مشخصات من"_s;
    PageHeaderBar plain(options);
    EXPECT_EQ(plain.titleIcon(), nullptr);

    options.titleIcon = AppIcon::mdi(u"account"_s);
    PageHeaderBar bar(options);
    bar.resize(600, PageHeaderBar::kHeight);
    bar.show();
    ASSERT_NE(bar.titleIcon(), nullptr);
    EXPECT_EQ(bar.titleIcon()->icon(), *options.titleIcon);
    EXPECT_EQ(bar.titleIcon()->color(), QColor(0xFF, 0xFF, 0xFF));
    const QRect icon = bar.titleIcon()->geometry();
    const QRect title = bar.titleText()->geometry();
    EXPECT_GT(icon.left(), title.right()) << "right of the text in a right-to-left bar";
    // For a centred pair the free space on both sides is equal, so its left and right edges add up
    // to the bar's width. A pair from 200 to 400 in a bar of 600 gives 600; two pixels are allowed
    // for rounding.
    EXPECT_LE(std::abs((title.left() + icon.right()) - bar.width()), 2) << "the pair is centred";
    EXPECT_NEAR(icon.center().y(), PageHeaderBar::kHeight / 2, 1);
}

TEST_F(Frames, TabButtonsCloseAndMinimiseTheirOwnTab)
{
    AppGlobals::setMultiWindowMode(true);
    DesktopTabsController tabs;
    DependencyScope::provide(&window, &tabs);
    DesktopTab *tab = tabs.openRouteInNewTab(u"notes"_s, u"t"_s, u"/notes"_s, u"icon"_s, u"notes"_s);
    // The bar learns which tab it belongs to from this scope, and finds the controller that is
    // provided on the window above it.
    auto *scope = new DesktopTabScope(tab, &window);
    PageHeaderBar::Options options;
    options.title = u"t"_s;
    auto *bar = new PageHeaderBar(options, scope);
    QTest::mouseClick(bar->minimizeTabButton(), Qt::LeftButton);
    EXPECT_TRUE(tab->isMinimized());
    QTest::mouseClick(bar->closeTabButton(), Qt::LeftButton);
    // The id is the route name with a running number, and a null result means that the tab is
    // closed.
    EXPECT_EQ(tabs.tab(u"notes_1"_s), nullptr);
    EXPECT_TRUE(tabs.currentTab()->isDesktop());

    // Outside a tab, a pushed page's buttons do nothing.
    PageHeaderBar outside(options);
    QTest::mouseClick(outside.closeTabButton(), Qt::LeftButton);
    QTest::mouseClick(outside.minimizeTabButton(), Qt::LeftButton);
    // The desktop's own tab is the only one left, and the clicks outside a tab have not closed it.
    EXPECT_EQ(tabs.tabs().size(), 1u);
}

TEST_F(Frames, ALongTitleIsCutAfterTwoLinesAndShownWholeOnATap)
{
    PageHeaderBar::Options options;
    options.title = u"یک عنوان بسیار بسیار طولانی برای صفحه که در دو خط جا نمی شود و باید با سه نقطه کوتاه شود تا دکمه ها را نپوشاند"_s;
    auto *bar = new PageHeaderBar(options, &window);
    bar->resize(360, PageHeaderBar::kHeight);
    bar->show();
    QApplication::processEvents();
    EXPECT_LE(bar->titleText()->lineCount(), 2);
    EXPECT_TRUE(bar->titleText()->isElided());
    QTest::mouseClick(bar->titleText(), Qt::LeftButton);
    EXPECT_EQ(bar->titleHintCount(), 1);
    // The first hint starts at 0 and the second at 1000. At kTitleHintMs only the first has run
    // out, and 1000 ms later the second follows.
    clock.advance(1000);
    QTest::mouseClick(bar->titleText(), Qt::LeftButton);
    EXPECT_EQ(bar->titleHintCount(), 2);
    // Each hint lives three seconds from its own tap.
    clock.advance(PageHeaderBar::kTitleHintMs - 1000);
    EXPECT_EQ(bar->titleHintCount(), 1);
    clock.advance(1000);
    EXPECT_EQ(bar->titleHintCount(), 0);
}

TEST_F(Frames, TheBackButtonShowsOnlyWhenTheNavigatorCanGoBack)
{
    PageHeaderBar::Options options;
    options.title = u"t"_s;
    auto *bar = new PageHeaderBar(options, &root);
    window.show();
    bar->refreshBackButton();
    EXPECT_FALSE(bar->backButton()->isVisibleTo(bar));

    // The task is not awaited. A QCoro task starts running when it is called, so the location is
    // on the stack by the time push returns, and the coroutine stays suspended until the page
    // closes.
    root.push(u"/details"_s);
    bar->refreshBackButton();
    EXPECT_TRUE(bar->backButton()->isVisibleTo(bar));
    // By default it closes the current route, and says so.
    int backs = 0;
    QObject::connect(bar, &PageHeaderBar::backTapped, [&] { ++backs; });
    QTest::mouseClick(bar->backButton(), Qt::LeftButton);
    EXPECT_EQ(root.stack, QStringList{u"/"_s});
    EXPECT_EQ(backs, 1);
}

TEST_F(Frames, APageThatHandlesBackItselfKeepsTheRoute)
{
    int backs = 0;
    PageHeaderBar::Options options;
    options.title = u"t"_s;
    // With this off, a tap only sends the signal, and the page decides what to do with its route.
    options.backClosesRoute = false;
    auto *bar = new PageHeaderBar(options, &root);
    QObject::connect(bar, &PageHeaderBar::backTapped, [&] { ++backs; });
    root.push(u"/details"_s);
    window.show();
    bar->refreshBackButton();
    QTest::mouseClick(bar->backButton(), Qt::LeftButton);
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(root.stack.size(), 2);
}

TEST_F(Frames, PageFrameStacksHeaderBodyAndBottom)
{
    PageFrame::Options options;
    options.header.title = u"t"_s;
    options.body = new QWidget;
    auto *bottom = new QWidget;
    bottom->setFixedSize(200, 40);
    options.bottom = {bottom};
    PageFrame frame(options);
    frame.resize(500, 400);
    frame.show();
    QApplication::processEvents();
    // The header takes 50 pixels at the top and the bottom widget 40 at the end, so in a height of
    // 400 the body runs from 50 to 360. The bottom widget is 200 wide and is centred at 250.
    EXPECT_EQ(frame.headerBar()->geometry(), QRect(0, 0, 500, 50));
    EXPECT_EQ(frame.body()->geometry().top(), 50);
    EXPECT_EQ(frame.body()->geometry().bottom() + 1, 400 - 40);
    EXPECT_NEAR(bottom->geometry().center().x(), 250, 1);
}

TEST_F(Frames, APageFrameOfATabKeepsItsBottomAboveTheTaskbar)
{
    // Where the frame stands: a desktop tab with or without a scaffold, or a page outside
    // the tabs; and whether the desktop is on.
    struct Case {
        const char *where;
        bool multiWindow;
        bool inTab;
        bool inScaffold;
        // The edge just below the body, in a frame 400 high. Only a frame that is in a tab, in
        // multi-window mode and not in a scaffold gives up 45 pixels and ends at 355. In a
        // scaffold that room is already kept, and taking it again would leave a gap.
        int bodyBottom;
    };
    const Case cases[] = {
        {"a tab's page of its own", true, true, false, 400 - 45},
        {"inside a scaffold, which keeps the room", true, true, true, 400},
        {"outside the tabs", true, false, false, 400},
        {"without the desktop", false, true, false, 400},
    };
    AppGlobals::setMultiWindowMode(true);
    DesktopTabsController tabs;
    DesktopTab *tab = tabs.openRouteInNewTab(u"tags"_s, u"t"_s, u"/tags"_s, u"icon"_s, u"tags"_s);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        AppGlobals::setMultiWindowMode(c.multiWindow);
        // The host is new in each round and owns the scope, the scaffold and the frame, while the
        // tab and its controller are shared by the rounds.
        QWidget host;
        QWidget *parent = &host;
        if (c.inTab)
            parent = new DesktopTabScope(tab, parent);
        if (c.inScaffold)
            parent = new PageScaffold({.body = new QWidget}, parent);
        PageFrame::Options options;
        options.header.title = u"t"_s;
        options.body = new QWidget;
        auto *frame = new PageFrame(options, parent);
        // The size is set directly, so the height is 400 whatever the parent is and only the
        // frame's own reserve can change the result.
        frame->resize(500, 400);
        host.show();
        QApplication::processEvents();
        EXPECT_EQ(frame->body()->geometry().bottom() + 1, c.bodyBottom);
    }
}

TEST(BackButton, LabelOrCross)
{
    // The same widget draws either a label or a cross. The cross has no label text and must ask
    // for less width.
    AppBackButton labelled(PaletteSlot::accent, true);
    EXPECT_EQ(labelled.labelText(), u"بازگشت"_s);
    AppBackButton cross;
    EXPECT_TRUE(cross.labelText().isEmpty());
    EXPECT_LT(cross.sizeHint().width(), labelled.sizeHint().width());
    int taps = 0;
    QObject::connect(&cross, &TapArea::tapped, [&] { ++taps; });
    QTest::mouseClick(&cross, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

TEST(TabWindowButtonsTest, NothingWithoutMultiWindowMode)
{
    // The flag is read in the constructor, so the group made before the switch stays empty and
    // asks for no space.
    AppGlobals::setMultiWindowMode(false);
    TabWindowButtons off;
    EXPECT_EQ(off.closeButton(), nullptr);
    EXPECT_EQ(off.sizeHint(), QSize(0, 0));
    AppGlobals::setMultiWindowMode(true);
    TabWindowButtons on;
    EXPECT_NE(on.closeButton(), nullptr);
    EXPECT_NE(on.minimizeButton(), nullptr);
}

// The binder creation page: its body follows the holder and leaves on close.
struct CreateState : FieldEquality<CreateState> {
    StateIdentity identity;
    DravonelCreateStatus status = DravonelCreateStatus::open;
    // These fields are what FieldEquality compares, so a new field has to be added here to count
    // as a change.
    auto equalityFields() const { return std::tie(identity, status); }
};
struct SetStatus {
    DravonelCreateStatus status;
};
class CreateBloc : public Bloc<CreateState> {
public:
    CreateBloc() : Bloc(CreateState()) { on(&CreateBloc::onStatus); }

private:
    // Copies the current state and replaces only the status, so the identity is carried over as
    // the copy gives it. The handler does not suspend itself.
    QCoro::Task<> onStatus(SetStatus event)
    {
        CreateState next = state();
        next.status = event.status;
        publish(next);
        co_return;
    }
};

TEST_F(Frames, APageLeavesItsRouteWhenItsStateSaysClose)
{
    CreateBloc bloc;
    root.push(u"/main/dravonel_create"_s);
    auto *page = new QWidget(&root);
    QList<DravonelCreateStatus> drawn;
    // The first callback tells whether a state means leaving, the second draws the others. The
    // current state is drawn as soon as the page follows the bloc, which is where the leading open
    // comes from.
    followScreenState<CreateState>(
        bloc, page, [](const CreateState &s) { return s.status == DravonelCreateStatus::close; },
        [&](const CreateState &s) { drawn.append(s.status); });
    bloc.add(SetStatus{DravonelCreateStatus::normal});
    bloc.add(SetStatus{DravonelCreateStatus::normal});
    bloc.add(SetStatus{DravonelCreateStatus::close});
    // Two equal statuses in a row are both drawn, and close is not drawn because it makes the page
    // leave its route.
    EXPECT_EQ(drawn, (QList<DravonelCreateStatus>{DravonelCreateStatus::open, DravonelCreateStatus::normal,
                                                 DravonelCreateStatus::normal}));
    EXPECT_EQ(root.stack, QStringList{u"/"_s});
}

} // namespace

#include "PageFramesTest.moc"
