// The wardrobe on the home wall: its pictures, its colours in the drawn look, the menu's
// entries by role, how many binders each look shows and the wallpaper picker's cards.
#include "binders/WallpaperPicker.h"
#include "binders/WardrobeFrame.h"
#include "binders/WardrobeLook.h"
#include "common/assets/AssetPictures.h"
#include "common/controls/Buttons.h"
#include "KitTestEnvironment.h"
#include "TestClock.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace dv {
namespace {

TEST(WardrobePictures, DesignsShareBodiesButNotDoorsOrBoards)
{
    struct Case {
        int type;
        const char *body;
        const char *door;
        const char *board;
    };
    // Designs 7 and 4 share body 04 and board 05 but differ in the door; 12 and 1 share body 01
    // and differ in door and board. Design 20 shows how a name is made: a 0 is put before the
    // number whatever its length, giving 020, and the board is the same as for design 0.
    const Case cases[] = {
        {7, "shelves/img_shelves04", "shelves/img_shelves04_door2", "shelf/img_shelf_05"},
        {4, "shelves/img_shelves04", "shelves/img_shelves04_door", "shelf/img_shelf_05"},
        {12, "shelves/img_shelves01", "shelves/img_shelves01_door2", "shelf/img_shelf_07"},
        {1, "shelves/img_shelves01", "shelves/img_shelves01_door", "shelf/img_shelf_02"},
        {0, "shelves/img_shelves00", "shelves/img_shelves00_door", "shelf/img_shelf_01"},
        {13, "shelves/img_shelves02", "shelves/img_shelves02_door2", "shelf/img_shelf_03"},
        {3, "shelves/img_shelves03", "shelves/img_shelves03_door", "shelf/img_shelf_07"},
        {20, "shelves/img_shelves020", "shelves/img_shelves020_door", "shelf/img_shelf_01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(shelfImageName(c.type), QString::fromLatin1(c.body));
        EXPECT_EQ(shelfDoorImageAsset(c.type), QString::fromLatin1(c.door));
        EXPECT_EQ(shelfBoardImageAsset(c.type), QString::fromLatin1(c.board));
    }
    EXPECT_EQ(shelfSignImageAsset(3), u"sign/img_sign_03"_s);
    EXPECT_EQ(shelfSignImageAsset(0), u"sign/img_sign_00"_s) << "a wardrobe without a colour";
}

TEST(WardrobeColors, TheBodyFollowsTheDesignAndTheTheme)
{
    struct Case {
        qint64 type;
        const char *light;
        const char *dark;
    };
    // Designs 7 to 10, 12 and 13 have body colours of their own. 0, 6, 11 and 14 all give one blue
    // pair, so 11 gets it although its neighbours 10 and 12 have their own entries.
    const Case cases[] = {
        {7, "#DCDCDC", "#7A7A7A"},  {8, "#B29C8F", "#4E433C"},  {9, "#3D3D3D", "#1E1E1E"},
        {10, "#C6BCA4", "#5B5649"}, {12, "#C6813F", "#4B2F14"}, {13, "#BFBFBF", "#5C5C5C"},
        {0, "#3C64A7", "#233451"},  {6, "#3C64A7", "#233451"},  {11, "#3C64A7", "#233451"},
        {14, "#3C64A7", "#233451"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // The colour is resolved after each switch, so one design has to answer with its light
        // value first and its dark value next.
        test::useAppearance(false);
        EXPECT_EQ(test::hex(shelfBodyColor(c.type).resolve()), QString::fromLatin1(c.light));
        test::useAppearance(true);
        EXPECT_EQ(test::hex(shelfBodyColor(c.type).resolve()), QString::fromLatin1(c.dark));
    }
    test::useAppearance(false);
}

// Reduces the entries to their codes in the order given, so that a comparison covers both which
// entries appear and where they stand.
std::vector<int> codesOf(const std::vector<WardrobeMenuEntry> &entries)
{
    std::vector<int> codes;
    for (const WardrobeMenuEntry &entry : entries)
        codes.push_back(entry.code);
    return codes;
}

TEST(WardrobeMenuEntries, ByRoleAndAgents)
{
    struct Case {
        bool manager;
        bool agents;
        std::vector<int> codes;
    };
    // Having agents matters to a manager only: without them code 2, the users' access, drops out
    // and the others keep their order. Anyone else gets 4 and 5 either way.
    const Case cases[] = {
        {true, true, {0, 1, 2, 3, 4, 5}},
        {true, false, {0, 1, 3, 4, 5}},
        {false, true, {4, 5}},
        {false, false, {4, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "manager " << c.manager << " agents " << c.agents);
        EXPECT_EQ(codesOf(wardrobeMenuEntries(c.manager, c.agents)), c.codes);
    }
    // The longest list is also compared in full, with labels and icon names, since the table above
    // looks at codes alone.
    const std::vector<WardrobeMenuEntry> all = wardrobeMenuEntries(true, true);
    const std::vector<WardrobeMenuEntry> expected = {
        {0, u"انتخاب دراونل ها"_s, u"viewWeek"_s}, {1, u"ویرایش"_s, u"pencil"_s},
        {2, u"دسترسی کاربران"_s, u"security"_s},  {3, u"حذف"_s, u"deleteEmpty"_s},
        {4, u"کاغذ دیواری"_s, u"wallpaper"_s},     {5, u"جابجایی"_s, u"arrowLeftRight"_s},
    };
    EXPECT_EQ(all, expected);
}

// Makes a wardrobe with the given number of real binders followed by two pseudo entries, the phone
// book and then the add slot. The list is thus two longer than the argument, and wardrobeOf(0)
// still has two entries. Colours start at 1 because 0 stands for a binder without a colour, which
// has a test of its own below.
ShelfViewModel wardrobeOf(int binders)
{
    ShelfViewModel shelf;
    shelf.shelf.id = 1;
    shelf.shelf.title = u"کمد اصلی"_s;
    shelf.shelf.type = 3;
    for (int i = 1; i <= binders; ++i) {
        Dravonel binder;
        binder.id = i;
        binder.tradeType = 1;
        binder.propertyType = 50;
        binder.color = i;
        shelf.binders.emplace_back(binder);
    }
    shelf.binders.push_back(BinderViewModel::pseudoEntry(BinderViewModel::kPhoneBookColor));
    shelf.binders.push_back(BinderViewModel::pseudoEntry(BinderViewModel::kAddBinderColor));
    return shelf;
}

TEST(WardrobeGrids, EachLookShowsItsMostBindersAndDropsThePseudoSlotsBeyond)
{
    struct Case {
        int binders;
        int pictures;
        int drawn;
    };
    // With few binders the phone-book and add slots follow them.
    const Case cases[] = {{20, 16, 12}, {16, 16, 12}, {5, 7, 7}, {0, 2, 2}};
    // The two pseudo slots count towards the limit. 16 binders make 18 entries, cut to 16 or 12,
    // so the slots fall away; 5 binders make 7, which fits both looks; with none, the two slots
    // are left.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.binders);
        const ShelfViewModel shelf = wardrobeOf(c.binders);
        WardrobeBinderGrid pictures(shelf, 300, false);
        EXPECT_EQ(pictures.tileCount(), c.pictures);
        WardrobeBinderGridAlt drawn(shelf, 300, false);
        EXPECT_EQ(drawn.tileCount(), c.drawn);
    }
}

TEST(WardrobeGrids, AWardrobeResizedWhileHiddenStillPaintsItsBinders)
{
    // The home tab's wall is rebuilt while another tab is in front; a picture taken of that
    // tab (its opening or shrinking) hands the hidden wardrobes their sizes with their
    // updates off for the moment. Their binders must paint once the home shows again.
    QWidget window;
    // The two children have the same size and lie on top of each other like tabs. They and the
    // frames made later are owned by their parents, so nothing is deleted by hand.
    window.resize(600, 800);
    auto *home = new QWidget(&window);
    home->setGeometry(window.rect());
    auto *front = new QWidget(&window);
    front->setGeometry(window.rect());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    home->hide();
    // Both frames are made and sized while home is already hidden, which is the state this test is
    // about.
    auto *pictures = new WardrobeFrame(wardrobeOf(3), {}, {}, false, home);
    auto *drawn = new WardrobeFrameAlt(wardrobeOf(3), {}, {}, false, home);
    pictures->setGeometry(0, 0, 280, 750);
    drawn->setGeometry(300, 0, 280, 750);
    (void)front->grab();
    // Events are handled once with home still hidden and again after it shows, so work put off at
    // either moment is done before the flags are read.
    QCoreApplication::processEvents();
    home->show();
    front->hide();
    QCoreApplication::processEvents();
    // The casts give both pointers one type, which the braced list needs.
    for (QWidget *frame : {static_cast<QWidget *>(pictures), static_cast<QWidget *>(drawn)}) {
        SCOPED_TRACE(frame->metaObject()->className());
        const auto children = frame->findChildren<QWidget *>();
        // With no children the loop below would pass without having checked anything.
        ASSERT_FALSE(children.isEmpty());
        for (QWidget *child : children)
            EXPECT_TRUE(child->updatesEnabled()) << child->metaObject()->className();
    }
}

TEST(WardrobeGrids, CellsRunFromTheRightInRowsOfFourAndThree)
{
    const ShelfViewModel shelf = wardrobeOf(20);
    WardrobeBinderGrid pictures(shelf, 300, true);
    // Four columns in 200 are 50 wide, and 2.5 times that gives the height of 125. Cell 0 starts
    // at x = 150, the right edge less one column, cell 3 ends the row at x = 0, and cell 4 is back
    // at 150 one row down.
    pictures.resize(200, 1000);
    // Qt holds back the resize event of a hidden widget until it is shown, and the geometry of a
    // real tile is read below.
    pictures.show();
    EXPECT_EQ(pictures.cellRect(0), QRectF(150, 0, 50, 125)) << "2.5 times as tall with tall binders";
    EXPECT_EQ(pictures.cellRect(4), QRectF(150, 125, 50, 125));
    EXPECT_EQ(pictures.tiles()[3]->geometry(), QRect(0, 0, 50, 125));
    WardrobeBinderGridAlt drawn(shelf, 300, false);
    // Two gaps of 6 leave 300 of the 312 for three columns of 100. Cell 0 therefore starts at 212,
    // and the second row at 240 + 10 = 250.
    drawn.resize(312, 2000);
    EXPECT_EQ(drawn.cellRect(0), QRectF(212, 0, 100, 240));
    EXPECT_EQ(drawn.cellRect(2), QRectF(0, 0, 100, 240)) << "6 between columns";
    EXPECT_EQ(drawn.cellRect(3), QRectF(212, 250, 100, 240)) << "10 between rows";
}

TEST(WardrobeGrids, ADrawnBinderWithoutAColourOpensNothing)
{
    ShelfViewModel shelf = wardrobeOf(0);
    Dravonel plain;
    plain.id = 9;
    plain.color = 0;
    // The colourless binder is put in front of the two pseudo slots, so the loop below tries to
    // open three tiles, this one first.
    shelf.binders.insert(shelf.binders.begin(), BinderViewModel(plain));
    WardrobeBinderGridAlt drawn(shelf, 300, false);
    // No session in reach either: a real binder would need one to build its list.
    for (int i = 0; i < drawn.tileCount(); ++i)
        drawn.openBinder(i);
    // There is no value to compare: getting here without a crash is the result.
    SUCCEED();
}

// Ids count from 1, so the card at index i has id i + 1. Every third id is type 2 and the rest are
// type 1, which makes index 2 the first card with colour dots.
std::vector<Wallpapers> wallpapers(int count)
{
    std::vector<Wallpapers> list;
    for (int i = 1; i <= count; ++i)
        list.push_back(Wallpapers{.id = i, .name = u"dots"_s, .type = i % 3 == 0 ? 2 : 1});
    return list;
}

TEST(WallpaperPickerCards, TheTintStartsAtThe18thAndColoursStayInTheirTable)
{
    test::TestClock clock;
    WallpaperPicker picker(wallpapers(20), 17, 9, {}, {}, 900);
    ASSERT_EQ(picker.cards().size(), 20u);
    EXPECT_FALSE(picker.cards()[16]->tinted()) << "the 17th";
    EXPECT_TRUE(picker.cards()[17]->tinted()) << "the 18th";
    EXPECT_TRUE(picker.cards()[19]->tinted());
    // 9 gives the same colour as 3 in the table below.
    EXPECT_EQ(test::hex(wallpaperColorOf(9)), u"#1565C0"_s) << "a stored colour outside 1..6";
    const char *expected[] = {"#AD1457", "#6A1B9A", "#1565C0", "#2E7D32", "#F9A825", "#EF6C00"};
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(test::hex(wallpaperColorOf(n)), QString::fromLatin1(expected[n - 1])) << n;
}

TEST(WallpaperPickerCards, TheChosenOneHasItsTickAndPatternsTheirColourDots)
{
    test::TestClock clock;
    std::vector<qint64> chosen;
    std::vector<qint64> colours;
    // Wallpaper 2 is the chosen one and 4 the stored colour. The two vectors record each call, so
    // the comparisons below also show that a callback ran exactly once.
    WallpaperPicker picker(
        wallpapers(6), 2, 4, [&](qint64 id) { chosen.push_back(id); }, [&](qint64 n) { colours.push_back(n); }, 900);
    EXPECT_TRUE(picker.cards()[1]->showsTick());
    EXPECT_FALSE(picker.cards()[0]->showsTick());
    EXPECT_TRUE(picker.cards()[0]->colorDots().empty()) << "type 1 takes no colour";
    ASSERT_EQ(picker.cards()[2]->colorDots().size(), 6u) << "type 2 does";
    // Dots are indexed from 0 and colours from 1, so index 3 is the stored colour 4.
    EXPECT_TRUE(picker.cards()[2]->colorDots()[3]->options().selected);

    // The dot at index 4 has to report colour 5. The dots are fetched from the card again
    // afterwards instead of being kept, since the tap redraws them.
    Q_EMIT picker.cards()[2]->colorDots()[4]->tapped();
    EXPECT_EQ(colours, std::vector<qint64>{5});
    EXPECT_TRUE(picker.cards()[2]->colorDots()[4]->options().selected) << "redrawn with the new colour";
    // The signal carries the id, and the card at index 4 has id 5. The tick must move there from
    // id 2, leaving a single chosen card.
    Q_EMIT picker.cards()[4]->wallpaperTapped(5);
    EXPECT_EQ(chosen, std::vector<qint64>{5});
    EXPECT_TRUE(picker.cards()[4]->showsTick());
    EXPECT_FALSE(picker.cards()[1]->showsTick());
}

TEST(WallpaperPickerCards, CardsRiseOneAfterAnother200MsAfterTheyAreShown)
{
    test::TestClock clock;
    WallpaperPicker picker(wallpapers(4), 1, 1, {}, {}, 900);
    picker.resize(900, 400);
    picker.show();
    EXPECT_EQ(picker.slideOffset(), WallpaperPicker::kStartOffset);
    EXPECT_EQ(picker.cards()[0]->slide(), 400);
    // 199 ms is just short of the delay, and the 2 ms that follow pass it at 201.
    clock.advance(199);
    EXPECT_EQ(picker.slideOffset(), 400);
    clock.advance(2);
    EXPECT_EQ(picker.slideOffset(), 0);
    // At 301 ms, about 100 into the rise, the first card is done and the fourth is still moving.
    // The last step reaches 451, past the 200 ms the fourth one needs.
    clock.advance(100);
    EXPECT_EQ(picker.cards()[0]->slide(), 0) << "the first in 50 ms";
    EXPECT_GT(picker.cards()[3]->slide(), 0) << "the fourth takes 200 ms";
    clock.advance(150);
    EXPECT_EQ(picker.cards()[3]->slide(), 0);
}

} // namespace
} // namespace dv
