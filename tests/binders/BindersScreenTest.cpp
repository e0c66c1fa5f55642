/*
 * Drives the complete wardrobe screen in a shown window and checks its geometry, dialogs, state
 * and requests. makeWardrobe() fills the store and the server and sets the wardrobe's id, so it
 * comes before open(), which builds the screen. Two kinds of time are at work: the test clock is
 * moved by hand to carry animations and rebuilds forward, while waitFor runs the event loop until
 * the server has been heard. The look, the colours and the window mode are global to the
 * application, so tests that change them put them back.
 */
#include "BindersFixture.h"
#include "QuickBarChecks.h"
#include "ScreenPictures.h"
#include "TestClock.h"

#include "binders/BinderDialogs.h"
#include "binders/BinderOnShelf.h"
#include "binders/BindersBloc.h"
#include "binders/BindersScreen.h"
#include "binders/WardrobeWall.h"
#include "common/controls/Buttons.h"
#include "common/controls/QuickActionBar.h"
#include "common/controls/ReorderableGrid.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ListDialogs.h"
#include "common/dialogs/ModalRoute.h"
#include "common/dialogs/Sheets.h"
#include "common/dialogs/TextInputDialog.h"
#include "common/frames/PageFrame.h"
#include "common/frames/PageHeaderBar.h"
#include "common/routing/DependencyScope.h"
#include "common/text/AppText.h"
#include "store/entities/Settings.h"
#include "sync/RealtimeService.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>

using namespace dv;
using namespace dv::test;
namespace json = boost::json;

namespace {

class BindersScreenTest : public BindersServerTest {
protected:
    // The wardrobe "s1": b1 (sale apartments, two rooms, open to the agent), b2 (named,
    // hidden from the agent), b3 (rent villas) and b4, whose hashtag is gone (broken).
    void SetUp() override
    {
        BindersServerTest::SetUp();
        setLook(false);
    }
    void TearDown() override
    {
        // The window is a member and outlives this function, but the session ends in the base
        // TearDown. Dialogs and the screen therefore have to be deleted here, while the session
        // they use still exists.
        for (auto *route : ModalRoute::openRoutes(&window))
            delete route;
        // Only lets go of the pointer. The screen is a child of the window and is deleted by the
        // loop below if it is still there.
        screen = nullptr;
        window.close();
        for (QWidget *child : window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            delete child;
        AppGlobals::setAppSettings(nullptr);
        BindersServerTest::TearDown();
    }
    void makeWardrobe(bool asAgent = false)
    {
        // Has to precede addFile, which needs the id of the saved owner.
        signIn(asAgent);
        // The filter wants trade 1 and exactly two rooms; the files added below have trade 2, so
        // this binder shows 0.
        addBinder(R"({"_id":"b1","trade_ref":1,"property_ref":50,"color":3,"access":["acc-agent"],
                      "filter":[{"key":"room","value":{"value_1":"2","value_2":"2"}}]})");
        addBinder(R"({"_id":"b2","name":"اجاره های فوری شمال شهر","trade_ref":2,"property_ref":50,"color":12,"access":[],"filter":[]})");
        addBinder(R"({"_id":"b3","trade_ref":2,"property_ref":51,"color":27,"access":["acc-agent"],"filter":[]})");
        // No hashtag "gone" is ever stored, and that is what makes this binder broken.
        addBinder(R"({"_id":"b4","trade_ref":1,"property_ref":50,"color":9,"access":["acc-agent"],
                      "filter":[{"key":"hashtag_ref","value":{"value_1":"gone"}}]})");
        shelf = addShelf("s1", "فروش", R"(["b1","b2","b3","b4"])");
        seedServer();
        // Both files have trade 2 and property 51 and so fall to b3 alone: count 2, of which one
        // is unseen by the owner.
        addFile(2, 51, {QStringLiteral("acc-owner")});
        addFile(2, 51);
    }
    static void setLook(bool drawn)
    {
        // A new settings object is installed for the whole application; largeFileItems chooses
        // between the two looks.
        auto settings = std::make_shared<Settings>();
        settings->largeFileItems = drawn;
        AppGlobals::setAppSettings(settings);
    }
    void open(QSize size = QSize(1000, 700), bool multiWindow = true)
    {
        // The mode and the session are provided before the screen is built, so that it finds them
        // in its constructor.
        AppGlobals::setMultiWindowMode(multiWindow);
        DependencyScope::provide(&window, session.get());
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(size);
        // No refresh notifier is passed. The window becomes the parent, which TearDown relies on
        // to delete the screen.
        screen = new BindersScreen(*session, shelf.id, nullptr, &window);
        screen->setGeometry(window.rect());
        screen->show();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Carries the opening past its animations, so that geometry and pictures are taken at
        // rest.
        clock.advance(300);
    }
    BindersBloc &bloc() { return screen->bloc(); }
    const BindersState &state() { return bloc().state(); }
    // Look the binder up again after a reload or a reorder, since the wall may have built new
    // widgets by then.
    BinderOnShelf *binderAt(int index) { return screen->body()->binders().at(size_t(index)); }
    QString headerTitle() { return screen->frame()->headerBar()->titleText()->text(); }
    static QAbstractButton *buttonNamed(QWidget *root, const QString &name)
    {
        for (auto *b : root->findChildren<QAbstractButton *>())
            if (b->accessibleName() == name && b->isVisibleTo(root))
                return b;
        return nullptr;
    }
    // Returns once the request has arrived. The answer may still be on its way, so a changed state
    // needs a wait of its own.
    bool serverSaw(const char *path, const char *method) { return waitFor([&] { return !requests(path, method).empty(); }); }

    test::TestClock clock;
    QWidget window;
    // Becomes null when the screen is deleted, which lets a test delete it and open another, or
    // ask whether it is still alive.
    QPointer<BindersScreen> screen;
    Shelves shelf;
};

TEST_F(BindersScreenTest, TheWardrobesBindersThenThePhoneBookAndTheAddSlotInBothLooks)
{
    makeWardrobe();
    for (const bool dark : {false, true}) {
        // The palette is loaded after the mode is set, since it is the mode that decides the
        // colours.
        setDarkMode(dark);
        loadPaletteColors();
        for (const bool drawn : {false, true}) {
            setLook(drawn);
            open();
            EXPECT_EQ(headerTitle(), u"کمد فروش");
            const auto &binders = screen->body()->binders();
            ASSERT_EQ(binders.size(), 6u);
            // The cell positions below rest on this width: ten columns of 100.
            ASSERT_EQ(screen->body()->width(), 1000);
            EXPECT_EQ(binders[4]->binder().binder().color, BinderViewModel::kPhoneBookColor);
            EXPECT_EQ(binders[5]->binder().binder().color, BinderViewModel::kAddBinderColor);
            EXPECT_TRUE(binders[3]->isBroken());
            EXPECT_EQ(binders[2]->countText(), u"2");
            // The badge marks unseen files: b3 has one, while b1 further down has none and its
            // rectangle is empty.
            EXPECT_FALSE(binders[2]->badgeRect().isEmpty()) << "one file the owner has not seen";
            EXPECT_EQ(binders[0]->countText(), u"0");
            EXPECT_TRUE(binders[0]->badgeRect().isEmpty());
            EXPECT_EQ(binders[4]->countText(), QString()) << "pseudo entries show no count";
            // Ten columns of 100 from the right edge.
            EXPECT_EQ(binders[0]->geometry(), QRect(900, 0, 100, 220));
            EXPECT_EQ(binders[1]->geometry(), QRect(800, 0, 100, 220));
            // The drawn look takes a larger label, 21 with an inset of 10, against 12 with an
            // inset of 15.
            EXPECT_EQ(binders[0]->labelMetrics().size, drawn ? 21 : 12);
            EXPECT_EQ(binders[0]->labelMetrics().inset, drawn ? 10 : 15);
            saveScreen(screen, drawn ? u"binders_screen_drawn"_qs : u"binders_screen"_qs);
            // The next round opens a new screen in the same window, so this one has to go first.
            delete screen;
        }
    }
    setDarkMode(false);
    loadPaletteColors();
}

TEST_F(BindersScreenTest, TheSizeButtonCyclesNormalLargeExtraLargeAndIsStoredAtOnce)
{
    makeWardrobe();
    open();
    // The columns after each click at a width of 1000. The screen starts with ten, so the third
    // click closes the circle.
    const int columns[] = {8, 6, 10};
    for (const int expected : columns) {
        QTest::mouseClick(screen->sizeButton(), Qt::LeftButton);
        clock.advance(50);
        EXPECT_EQ(screen->body()->grid().columns, expected);
    }
    // Three clicks lead back to size 0, and the fourth one below stores size 1 for the next
    // screen.
    EXPECT_EQ(state().listSize, 0);
    QTest::mouseClick(screen->sizeButton(), Qt::LeftButton);
    clock.advance(50);
    delete screen;
    open();
    EXPECT_EQ(state().listSize, 1) << "a new screen opens with the last size";
    EXPECT_EQ(screen->body()->grid().columns, 8);
}

TEST_F(BindersScreenTest, ColourModeShowsThePickerAChoiceRecoloursAndTheCheckLeaves)
{
    makeWardrobe();
    open();
    // Hands the action to the binder directly, as if it had been chosen in its menu.
    binderAt(0)->onAction(BinderActionCode::changeColor);
    clock.advance(250);
    ASSERT_NE(screen->colorPicker(), nullptr);
    EXPECT_EQ(headerTitle(), u"انتخاب رنگ دراونل");
    saveScreen(screen, u"binders_color"_qs);
    // The check leaves without a change.
    QTest::mouseClick(screen->modeButton(), Qt::LeftButton);
    clock.advance(250);
    EXPECT_EQ(screen->colorPicker(), nullptr);
    EXPECT_EQ(state().status, DravonelStatus::normal);
    // Leaving the mode by the check must not send the old colour again.
    EXPECT_TRUE(requests("dravonel/b1", "PUT").empty());

    binderAt(0)->onAction(BinderActionCode::changeColor);
    clock.advance(250);
    BinderColorPicker *picker = screen->colorPicker();
    ASSERT_NE(picker, nullptr);
    // Look 20 stands in the tenth column of the second row at 1000 wide (ten to a row... or twelve at 1200).
    const WallGrid g = picker->grid();
    // Looks are counted from 1 and slots from 0, so slot 19 is look 20.
    const QRectF cell = g.slotRect(19);
    // The slot rectangle is measured from the left while the wall runs from the right, so x is
    // mirrored: a centre at 950 in a width of 1000 becomes 50.
    const QPoint at(int(picker->width() - cell.center().x()), int(cell.center().y()));
    ASSERT_EQ(picker->lookAt(at), 20);
    // The click goes to the child that covers the picker and takes its mouse input, not to the
    // picker itself.
    QTest::mouseClick(picker->findChild<QWidget *>(u"ShelfSlotNumbersLayer"_qs), Qt::LeftButton, {}, at);
    ASSERT_TRUE(serverSaw("dravonel/b1", "PUT"));
    EXPECT_EQ(bodyOf(requests("dravonel/b1", "PUT").front()), R"({"color":20,"name":""})");
    // The request has been seen, but the mode ends only when the answer is in.
    ASSERT_TRUE(waitFor([&] { return state().status == DravonelStatus::normal; }));
    clock.advance(250);
    EXPECT_EQ(binderAt(0)->binder().binder().color, 20);
}

TEST_F(BindersScreenTest, TheReorderLayerDragsABinderToTheFrontAndTheConfirmButtonEndsIt)
{
    makeWardrobe();
    open();
    binderAt(0)->onAction(BinderActionCode::move);
    clock.advance(50);
    EXPECT_EQ(headerTitle(), u"جابجایی دراونل ها");
    ReorderableGrid *grid = screen->body()->reorderLayer();
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(screen->body()->confirmButton(), nullptr);
    // Across the middle 700 of the 1000 wide wall, 15 above its bottom.
    EXPECT_EQ(screen->body()->confirmButton()->geometry(), QRect(150, screen->body()->height() - 15 - 45, 700, 45));
    // During the reorder the binders let the mouse through, so that the press reaches the grid
    // lying over them.
    EXPECT_TRUE(binderAt(2)->inputs().inReorderLayer);
    EXPECT_TRUE(binderAt(2)->testAttribute(Qt::WA_TransparentForMouseEvents));

    // Cell 2 holds b3 and cell 0 is the front.
    const QPoint from = grid->cellRect(2).center();
    const QPoint to = grid->cellRect(0).center();
    QTest::mousePress(grid, Qt::LeftButton, {}, from);
    // The way is covered in four quarters with a clock step after each, so the grid follows a drag
    // and not a single jump.
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(grid, from + (to - from) * step / 4);
        clock.advance(16);
    }
    clock.advance(200);
    // The lifted copy has finished growing to 1.1 of its size by now.
    EXPECT_DOUBLE_EQ(grid->proxyScaleNow(), 1.1);
    saveScreen(screen, u"binders_reorder"_qs);
    QTest::mouseRelease(grid, Qt::LeftButton, {}, to);
    // The state is waited for first; the clock is then moved so that the wall shows the new order
    // before it is checked.
    ASSERT_TRUE(waitFor([&] { return state().binders.front().binder().serverId == u"b3"; }));
    EXPECT_EQ(state().status, DravonelStatus::reorder);
    clock.advance(250);
    EXPECT_EQ(screen->body()->binders().front()->binder().binder().serverId, u"b3");

    // A drop on the add slot is refused: nothing moves.
    grid = screen->body()->reorderLayer();
    ASSERT_NE(grid, nullptr);
    const QPoint first = grid->cellRect(0).center();
    QTest::mousePress(grid, Qt::LeftButton, {}, first);
    for (int step = 1; step <= 4; ++step) {
        // The four binders take the cells 0 to 3 and the phone book 4, so cell 5 is the add slot.
        QTest::mouseMove(grid, first + (grid->cellRect(5).center() - first) * step / 4);
        clock.advance(16);
    }
    QTest::mouseRelease(grid, Qt::LeftButton, {}, grid->cellRect(5).center());
    clock.advance(250);
    // b3 is still in front, so the refused drop has left the earlier move as it was.
    EXPECT_EQ(state().binders.front().binder().serverId, u"b3");

    QTest::mouseClick(screen->body()->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return state().status == DravonelStatus::normal; }));
    clock.advance(50);
    EXPECT_EQ(screen->body()->reorderLayer(), nullptr);
    EXPECT_EQ(headerTitle(), u"کمد فروش");
}

TEST_F(BindersScreenTest, TheQuickActionBarStandsOnTheWallOnlyOutsideTheMultiWindowMode)
{
    makeWardrobe();
    for (const bool multiWindow : {true, false}) {
        SCOPED_TRACE(multiWindow ? "multi-window" : "single window");
        open(QSize(1000, 700), multiWindow);
        QuickActionBar *bar = screen->body()->quickBar();
        // The bar exists exactly when the window is single.
        EXPECT_EQ(bar != nullptr, !multiWindow);
        if (bar) {
            EXPECT_FALSE(bar->panel()->findChildren<QWidget *>().isEmpty()) << "its four actions";
            const QRect placed = bar->geometry();
            // QRect::right() is the last pixel inside the rectangle, hence the extra 1: in a width
            // of 1000 the bar ends at pixel 989.
            EXPECT_EQ(placed.right(), screen->body()->width() - 10 - 1) << "10 from the start (right) edge";
            EXPECT_EQ(placed.bottom(), screen->body()->height() - 10 - 1);
        }
        delete screen;
    }
    // The mode is global, so it is set back for the tests that follow.
    AppGlobals::setMultiWindowMode(true);
}

TEST_F(BindersScreenTest, TheQuickBarOpensOverADimmedWallAndClosesWithoutLeavingIt)
{
    makeWardrobe();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        setDarkMode(dark);
        loadPaletteColors();
        open(QSize(1600, 900), false);
        test::expectQuickBarOpensAndCloses(screen->body()->quickBar(), clock, 10, 10, QColor(dark ? 0x1A222D : 0x0D47A1));
        // The pointer turns null on deletion, so this shows that closing the bar did not take the
        // screen with it.
        EXPECT_FALSE(screen.isNull()) << "the screen stays";
        EXPECT_EQ(headerTitle(), u"کمد فروش");
        // Opened once more for the picture, since the check above leaves the bar closed.
        screen->body()->quickBar()->expand();
        clock.advance(300);
        saveScreen(&window, u"binders_quick_bar"_qs);
        delete screen;
    }
    setDarkMode(false);
    loadPaletteColors();
    AppGlobals::setMultiWindowMode(true);
}

TEST_F(BindersScreenTest, APopoverBesideTheBinderTheBackActionClosesItAndAnEntryRunsIt)
{
    makeWardrobe();
    open();
    BinderOnShelf *first = binderAt(0); // at the right edge: the menu opens to its left
    first->showPopover();
    BinderPopover *popover = first->popover();
    ASSERT_TRUE(popover->isShown());
    // Mapped into the window, the coordinates in which the menu places itself.
    const QRect binder(first->mapTo(&window, QPoint(0, 0)), first->size());
    // The first binder starts at 900, so the menu starts at 695.
    EXPECT_EQ(popover->menuRect().left(), binder.left() - 205);
    EXPECT_EQ(popover->entries().size(), 6u) << "move, delete, colour, rename, access, remove";
    clock.advance(300);
    EXPECT_DOUBLE_EQ(popover->fade(), 1);
    // The two factors multiply to 0.9975, the size at which the menu comes to rest.
    EXPECT_NEAR(popover->menuScale(), 1.05 * 0.95, 1e-9);
    saveScreen(&window, u"binder_popover"_qs);

    bool leave = true;
    // willPop answers whether the screen may be left. An open popover uses up the first request,
    // so the answer is false and the menu closes.
    leave = QCoro::waitFor(screen->willPop());
    EXPECT_FALSE(leave) << "the back action closed the popover";
    EXPECT_FALSE(popover->isShown());
    leave = QCoro::waitFor(screen->willPop());
    EXPECT_TRUE(leave) << "a second back action leaves the screen";

    // A binder at the left has room on its right.
    BinderOnShelf *left = binderAt(5);
    EXPECT_EQ(left->x(), 400);
    left->showPopover();
    ASSERT_TRUE(left->popover()->isShown());
    // To the right of the slot: 400 plus its width of 100 and a gap of 5 gives 505.
    EXPECT_EQ(left->popover()->menuRect().left(), left->mapTo(&window, QPoint(0, 0)).x() + 100 + 5);
    EXPECT_EQ(left->popover()->entries().size(), 2u) << "add an existing binder, create a new one";
    left->popover()->remove();

    first->showPopover();
    clock.advance(300);
    // Counted from 0, so 2 is the colour entry, after move and delete.
    const QRectF colour = first->popover()->entryRect(2);
    // The overlay receives the click, so the entry's centre is given in its coordinates.
    QTest::mouseClick(first->popover()->overlay(), Qt::LeftButton, {}, colour.center().toPoint());
    ASSERT_TRUE(waitFor([&] { return state().status == DravonelStatus::color; }));
}

TEST_F(BindersScreenTest, AnAgentMayOnlyMoveHisBinders)
{
    makeWardrobe(true);
    open();
    const auto &binders = screen->body()->binders();
    ASSERT_EQ(binders.size(), 3u) << "b1 and b3, b4; b2 is hidden from him, no pseudo entries";
    for (BinderOnShelf *binder : binders) {
        // b4 is broken for the agent too and has no menu to compare.
        if (binder->isBroken())
            continue;
        ASSERT_EQ(binder->sheet().entries.size(), 1u);
        EXPECT_EQ(binder->sheet().entries.front().code, BinderActionCode::move);
    }
    // Even with a single entry the menu opens.
    binders[0]->showPopover();
    EXPECT_TRUE(binders[0]->popover()->isShown());
    binders[0]->popover()->remove();
}

TEST_F(BindersScreenTest, RenameSendsTheTypedNameAndTheAccessDialogOnlyTheChange)
{
    makeWardrobe();
    open();
    binderAt(2)->onAction(BinderActionCode::rename);
    ModalRoute *dialog = ModalRoute::topmost(&window);
    ASSERT_NE(dialog, nullptr);
    clock.advance(300);
    saveScreen(&window, u"binder_rename_dialog"_qs);
    auto *field = dialog->findChild<QLineEdit *>();
    ASSERT_NE(field, nullptr);
    // b3 has no name of its own, so the field starts empty and does not offer the title shown on
    // the binder.
    EXPECT_EQ(field->text(), QString());
    field->insert(QStringLiteral("دو خوابه ها"));
    QTest::mouseClick(buttonNamed(dialog, QStringLiteral("ثبت")), Qt::LeftButton);
    ASSERT_TRUE(serverSaw("dravonel/b3", "PUT"));
    // The unchanged colour 27 goes along with the new name.
    EXPECT_EQ(bodyOf(requests("dravonel/b3", "PUT").front()), R"({"color":27,"name":"دو خوابه ها"})");
    ASSERT_TRUE(waitFor([&] { return state().binders[2].binder().name == QStringLiteral("دو خوابه ها"); }));
    EXPECT_EQ(state().binders[2].binder().count, 2) << "the counts stay";
    clock.advance(400);
    // Removes what is left of the dialog, so that topmost() below can only find the next one.
    for (auto *route : ModalRoute::openRoutes(&window))
        delete route;

    // The agent may see b1; taking him off sends only that.
    binderAt(0)->onAction(BinderActionCode::access);
    dialog = ModalRoute::topmost(&window);
    ASSERT_NE(dialog, nullptr);
    clock.advance(300);
    saveScreen(&window, u"binder_access_dialog"_qs);
    // Built a second time by hand with two known users, so that the entries and their order are
    // fixed. The agent's box is ticked because b1's access list names him; the owner's is not.
    std::shared_ptr<CheckListDialog> list = binderAccessDialog(hub(), state().binders.front(),
                                                               {agent, owner}, {});
    ASSERT_EQ(list->entries.size(), 2);
    EXPECT_TRUE(list->entries[0].selected);
    EXPECT_FALSE(list->entries[1].selected);
    EXPECT_FALSE(list->showSelectAll);
    EXPECT_TRUE(list->title.startsWith(u"دسترسی کاربران دراونل "));
    for (auto *route : ModalRoute::openRoutes(&window))
        delete route;

    BinderAccessChange seen;
    // This time with a callback, which records what would be sent.
    list = binderAccessDialog(hub(), state().binders.front(), {agent, owner},
                              [&](const BinderAccessChange &change) { seen = change; });
    // Both boxes are flipped, and the change reports the difference from the access list: the
    // agent as removed and the owner as added.
    list->entries[0].selected = false;
    list->entries[1].selected = true;
    list->onConfirm();
    EXPECT_EQ(seen.removed, QStringList{QStringLiteral("acc-agent")});
    EXPECT_EQ(seen.added, QStringList{QStringLiteral("acc-owner")});
}

TEST_F(BindersScreenTest, DeleteAsksFirstRemoveDoesNotAndABrokenBinderOffersItsDeletion)
{
    makeWardrobe();
    open();
    // Six entries become five: b1, b2, b4, the phone book and the add slot.
    binderAt(2)->onAction(BinderActionCode::removeFromShelf);
    ASSERT_TRUE(serverSaw("dravonel/shelf/s1/b3", "DELETE"));
    ASSERT_TRUE(waitFor([&] { return state().binders.size() == 5; }));
    EXPECT_EQ(ModalRoute::topmost(&window), nullptr) << "no question before a removal";

    binderAt(0)->onAction(BinderActionCode::deleteBinder);
    // The cast gives null for any other kind of dialog, so the next line also checks that a
    // message sheet was opened.
    auto *sheet = qobject_cast<MessageSheetRoute *>(ModalRoute::topmost(&window));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->sheet().title, u"آیا مطمئن هستید؟");
    // The question alone sends nothing; the request follows the sheet's first action.
    EXPECT_TRUE(requests("dravonel/b1", "DELETE").empty());
    clock.advance(400);
    saveScreen(&window, u"binder_delete_sheet"_qs);
    sheet->sheet().firstAction();
    ASSERT_TRUE(serverSaw("dravonel/b1", "DELETE"));
    for (auto *route : ModalRoute::openRoutes(&window))
        delete route;
    // b2, b4 and the two pseudo entries remain. The clock is then moved so that the wall has
    // caught up before binderAt(1) is read.
    ASSERT_TRUE(waitFor([&] { return state().binders.size() == 4; }));
    clock.advance(50);

    // b4 now stands second; a tap on it asks to delete it.
    BinderOnShelf *broken = binderAt(1);
    ASSERT_TRUE(broken->isBroken());
    EXPECT_EQ(broken->popover(), nullptr) << "a broken binder has no popover";
    // With no menu to open, the tap leads straight to the sheet that offers the deletion.
    QTest::mouseClick(broken, Qt::LeftButton);
    sheet = qobject_cast<MessageSheetRoute *>(ModalRoute::topmost(&window));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->sheet().title, u"دراونل خراب شده است!");
    sheet->sheet().firstAction();
    EXPECT_TRUE(serverSaw("dravonel/b4", "DELETE"));
}

TEST_F(BindersScreenTest, ARemoteChangeReloadsTheScreen)
{
    makeWardrobe();
    // Puts the session's own service in place of the fake channel, as the event has to come from
    // the server.
    session->attachRealtime(&session->realtime());
    session->reconnectRealtime();
    ASSERT_TRUE(waitFor([&] { return session->realtime().isJoined(); }));
    open();
    ASSERT_EQ(screen->body()->binders().size(), 6u);
    ASSERT_TRUE(server.emit(json::parse(R"({"event":"dravonel_notify",
        "content":{"type":"edit","data":{"_id":"b1","color":30,"name":"از راه دور"}}})")));
    ASSERT_TRUE(waitFor([&] {
        // The event needs the running event loop and the wall needs the test clock, so the clock
        // is moved on within each poll.
        clock.advance(16);
        const auto &binders = screen->body()->binders();
        // The emptiness check comes first because front() must not be called on an empty list.
        return !binders.empty() && binders.front()->binder().binder().color == 30;
    }));
    EXPECT_EQ(screen->body()->binders().front()->binder().binder().name, QStringLiteral("از راه دور"));
}

TEST(BinderCommands, RunOnlyWhatTheyName)
{
    // A bare widget with no session provided: each of the three texts has to be turned down
    // without one. The first is a command word with nothing after its space, the last is no
    // command.
    QWidget context;
    EXPECT_FALSE(runBinderCommand(&context, QStringLiteral("ملک "), std::nullopt));
    EXPECT_FALSE(runBinderCommand(&context, QStringLiteral("تلفن"), std::nullopt)) << "without the phone-book right";
    EXPECT_FALSE(runBinderCommand(&context, QStringLiteral("سلام"), std::nullopt));
}

} // namespace
