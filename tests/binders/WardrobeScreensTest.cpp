/*
 * Drives the wardrobe form and the wardrobe order dialog as real widgets on a test clock and saves
 * pictures of them in light and dark. Two table tests first pin the scale and the door preview of
 * the designs. For the form, open() builds a host widget, provides the session on it and puts the
 * page inside; the query string decides which form appears. The tests act through widgets, signals
 * or the bloc, advance the clock so that animations and delayed work can run, and then read the
 * result. Page and host are shared fixture state, and the page has to be destroyed before its
 * host.
 */
#include "BindersFixture.h"
#include "KitTestEnvironment.h"
#include "ScreenPictures.h"
#include "TestClock.h"

#include "binders/ShelvesBloc.h"
#include "binders/WardrobeFormScreen.h"
#include "binders/WardrobeReorderDialog.h"
#include "common/controls/CheckRows.h"
#include "common/controls/ReorderableGrid.h"
#include "common/controls/TextFields.h"
#include "common/controls/WardrobeDesignCarousel.h"
#include "common/dialogs/AppDialog.h"
#include "common/routing/DependencyScope.h"
#include "repositories/ShelfRepository.h"
#include "services/wardrobes/ShelfService.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>

#include <gtest/gtest.h>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

TEST(WardrobeDesignPages, TheScaleFollowsTheDistanceFromTheChosenDesign)
{
    struct Case {
        qint64 distance;
        double scale;
    };
    // The distance is signed but the sign makes no difference: 1 and -1 both give 0.85. From 3 on
    // the scale stops falling, so 13 gives the same 0.65 as 3.
    for (const Case &c : {Case{0, 1.0}, Case{1, 0.85}, Case{-1, 0.85}, Case{2, 0.75}, Case{-2, 0.75}, Case{3, 0.65},
                          Case{13, 0.65}}) {
        EXPECT_DOUBLE_EQ(wardrobeDesignPageScale(c.distance), c.scale) << c.distance;
    }
}

TEST(WardrobeDesignPages, EachDesignHasItsDoorPreview)
{
    struct Case {
        qint64 design;
        const char *picture;
    };
    // Up to design 6 the picture carries the design's own number. From 7 on it does not: 7 to 9
    // take pictures 04 to 06, 10 takes 03, and 11 to 13 take 00 to 02, with the door2 preview in
    // place of the door one.
    const Case cases[] = {
        {0, "shelves/img_shelves00_door_preview"},  {3, "shelves/img_shelves03_door_preview"},
        {6, "shelves/img_shelves06_door_preview"},  {7, "shelves/img_shelves04_door2_preview"},
        {8, "shelves/img_shelves05_door2_preview"}, {9, "shelves/img_shelves06_door2_preview"},
        {10, "shelves/img_shelves03_door2_preview"}, {11, "shelves/img_shelves00_door2_preview"},
        {12, "shelves/img_shelves01_door2_preview"}, {13, "shelves/img_shelves02_door2_preview"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shelfDoorPreviewAsset(c.design), QString::fromLatin1(c.picture)) << c.design;
}

// The pages of route "shelves" as the user sees them, light and dark.
class WardrobeScreensTest : public BindersServerTest {
protected:
    void SetUp() override
    {
        BindersServerTest::SetUp();
        signIn();
        // The order test counts on this shelf: together with the three it adds itself, the grid
        // must hold four rows.
        addShelf("s-1", "فروش", "[]");
        seedServer();
    }
    void TearDown() override
    {
        // The page was built with the host as its parent. If the host went first it would delete
        // the page as its child, and the unique_ptr would then delete it again.
        page.reset();
        host.reset();
        BindersServerTest::TearDown();
    }
    void open(const std::string &query, QSize size = QSize(1000, 820))
    {
        // A test may call open() several times. The old page has to go here, because the next line
        // destroys the old host.
        page.reset();
        host = std::make_unique<QWidget>();
        host->setLayoutDirection(Qt::RightToLeft);
        // The session is provided before the page is built, so it is already in place when the
        // page's widgets are made.
        DependencyScope::provide(host.get(), session.get());
        host->resize(size);
        WardrobeFormScreen::Options options;
        options.toast = [this](const QString &text, bool) { toasts << text; };
        options.refresh = [] {};
        page = std::make_unique<WardrobeFormScreen>(session->apiSession(), hub(), QString::fromStdString(query), options,
                                                    host.get());
        page->resize(size);
        host->show();
        clock.advance(600);
    }

    TestClock clock;
    // Declared before page, so that member destruction, which runs in reverse, would also take the
    // page down first.
    std::unique_ptr<QWidget> host;
    std::unique_ptr<WardrobeFormScreen> page;
    QStringList toasts;
};

TEST_F(WardrobeScreensTest, TheFormsLightAndDark)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        useAppearance(dark);
        // The first wardrobe of an agency without agents: one page with the welcome line.
        repo<UserRepository>()->removeById<User>(ObjectId(agent.id));
        // The stored user is gone, so its id is cleared too. The signIn() further down has to
        // stay, since the last form of the round expects a user row again.
        agent.id = 0;
        open(R"({"first_shelves":true})");
        ASSERT_TRUE(page->formPage());
        WardrobeNameStep *step = page->formPage()->nameStep();
        EXPECT_TRUE(step->firstText()->isVisibleTo(page.get()));
        step->nameField()->setText(u"کمد فروش"_s);
        // The colour goes in through the bloc and is read back from the row, which tests the way
        // from state to widget.
        page->bloc().add(ShelfColorChanged{4});
        clock.advance(400);
        EXPECT_EQ(step->colorRow()->chosen(), 4);
        // Nothing has moved the carousel yet, so page 3 is where a new wardrobe starts.
        EXPECT_EQ(step->carousel()->shownPage(), 3);
        saveScreen(host.get(), u"wardrobe_form_first"_s);

        // An edit moved to design 5 shows no welcome line.
        signIn();
        open(R"({"shelves_id":1})");
        ASSERT_TRUE(page->formPage());
        // Here the way is the reverse: the carousel is moved and the bloc's type has to follow.
        page->formPage()->nameStep()->carousel()->goToPage(5);
        clock.advance(600);
        EXPECT_EQ(page->bloc().state().type, 5);
        EXPECT_FALSE(page->formPage()->nameStep()->firstText()->isVisibleTo(page.get()));
        // With design 5 chosen, 5 is drawn at 1.0, 4 and 6 at 0.85, 3 and 7 at 0.75, and those
        // further away at 0.65.
        for (WardrobeDesignPage *design : page->formPage()->nameStep()->designPages())
            EXPECT_DOUBLE_EQ(design->shownScale(), wardrobeDesignPageScale(design->design() - 5));
        saveScreen(host.get(), u"wardrobe_form_edit"_s);

        // A new wardrobe of an agency with agents: two steps.
        open("{}", QSize(1400, 820));
        NewWardrobeDialog *form = page->twoStepForm();
        ASSERT_TRUE(form);
        saveScreen(host.get(), u"wardrobe_form_step0"_s);
        page->bloc().state().nameController->setText(u"کمد مشترک"_s);
        form->press();
        clock.advance(400);
        ASSERT_EQ(form->step(), 1);
        // Stops the test unless there is exactly one row, because the next line takes row 0
        // without looking.
        ASSERT_EQ(form->accessStep()->userRows().size(), 1u);
        form->accessStep()->userRows()[0]->change(true);
        clock.advance(100);
        EXPECT_TRUE(page->bloc().state().users[0]->marked);
        saveScreen(host.get(), u"wardrobe_form_step1"_s);
    }
    // The appearance outlives the test, so light is put back for the ones that follow.
    useAppearance(false);
}

TEST_F(WardrobeScreensTest, TheOrderDialogLightAndDarkAndADropRewritesThePlaces)
{
    addShelf("s-2", "اجاره و رهن", "[]");
    addShelf("s-3", "پیش‌فروش", "[]");
    addShelf("s-4", "مشارکت در ساخت", "[]");
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        useAppearance(dark);
        host = std::make_unique<QWidget>();
        host->setLayoutDirection(Qt::RightToLeft);
        host->resize(1000, 700);
        host->show();
        ShelfService shelves(session->apiSession(), hub());
        auto model = std::make_shared<WardrobeReorderDialog>(shelves.loadShelvesWithBinders(), shelves);
        AppDialog *dialog = WardrobeReorderDialog::show(model, host.get());
        clock.advance(400);
        auto *grid = dialog->findChild<ReorderableGrid *>();
        ASSERT_TRUE(grid);
        ASSERT_EQ(grid->count(), 4);
        EXPECT_EQ(dialog->titleText()->text(), WardrobeReorderDialog::kTitle.toString());
        auto *scroll = dialog->findChild<QScrollArea *>(u"wardrobe_order"_s);
        ASSERT_TRUE(scroll);
        EXPECT_EQ(scroll->height(), 4 * WardrobeReorderDialog::kRowHeight);
        saveScreen(host.get(), u"wardrobe_order"_s);
        // The last row dropped at the top: the dialog and the store take the new order.
        QWidget *last = grid->cellAt(3);
        // Emitting the signal by hand stands in for dragging row 3 to row 0. The cell noted above
        // must be the very widget now on top, so cells are moved and not rebuilt.
        Q_EMIT grid->moved(3, 0);
        clock.advance(400);
        EXPECT_EQ(grid->cellAt(0), last);
        EXPECT_EQ(model->entries().front().shelf.serverId, u"s-4"_s);
        QStringList wall;
        // The shelves are loaded again through the service, which shows that the new order reached
        // the store and not just the dialog's own list.
        for (const ShelfViewModel &entry : shelves.loadShelvesWithBinders())
            wall << entry.shelf.serverId.value_or(QString());
        EXPECT_EQ(wall.first(), u"s-4"_s);
        saveScreen(host.get(), u"wardrobe_order_moved"_s);
        // Put back for the next appearance.
        Q_EMIT grid->moved(0, 3);
        // The service and the model are locals of this round, so the dialog is closed and the host
        // dropped while both still exist.
        dialog->close();
        clock.advance(400);
        host.reset();
    }
    useAppearance(false);
}

} // namespace
