/*
 * Checks how a binder tile picks its picture, sizes its label and takes input, how a label is cut
 * into lines, and saves pictures of the tiles in both themes. Which look a tile has comes from the
 * application-wide settings, so the tests call setLook() before they build the tiles concerned.
 * Tiles get hub() as well as the binder, since a criterion that names a record missing from the
 * store makes the binder broken.
 */
#include "RepositoryFixture.h"
#include "ScreenPictures.h"
#include "TestHelpers.h"

#include "binders/BinderLabel.h"
#include "binders/BinderTile.h"
#include "common/desktop/AppGlobals.h"
#include "common/text/AppFont.h"
#include "repositories/BinderRepository.h"
#include "store/entities/Settings.h"

#include <QtWidgets/QHBoxLayout>

#include <gtest/gtest.h>

using namespace dv;
using namespace dv::test;

namespace {

class BinderTileTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        signIn(owner);
        setLook(false);
    }
    void TearDown() override
    {
        // The settings are global and would otherwise carry this test's look into the next one.
        AppGlobals::setAppSettings(nullptr);
        RepositoryTest::TearDown();
    }
    // Installs a new settings object at each call; largeFileItems is the flag that selects the
    // drawn look.
    static void setLook(bool drawn)
    {
        auto settings = std::make_shared<Settings>();
        settings->largeFileItems = drawn;
        AppGlobals::setAppSettings(settings);
    }
    BinderViewModel binder(const std::string &json)
    {
        return BinderViewModel(repo<BinderRepository>()->upsertFromJson(parseObject(json)));
    }
};

// Codes 1 to 48 have numbered pictures, padded to two digits, so 7 gives 07. Codes outside them,
// such as 49 and -5, fall back to 01, except for 0, -2000 and -3000, which have pictures of their
// own.
TEST_F(BinderTileTest, PictureOfTheSlotCodeAndTheBrokenPictureForCodeZeroOrABrokenCriterion)
{
    struct Case {
        qint64 code;
        const char *picture;
    };
    const Case cases[] = {{7, "dravonel/img_dravonel_07"}, {48, "dravonel/img_dravonel_48"},
                          {49, "dravonel/img_dravonel_01"}, {-5, "dravonel/img_dravonel_01"},
                          {0, "dravonel/img_dravonel_broken"}, {-2000, "dravonel/img_contact_t"},
                          {-3000, "dravonel/img_dravonel_add"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        BinderTile tile(hub(), BinderViewModel::pseudoEntry(c.code), true);
        EXPECT_EQ(tile.pictureName(), QString::fromLatin1(c.picture));
    }
    // A hashtag the store does not hold breaks the binder.
    BinderTile broken(hub(), binder(R"({"_id":"b1","trade_ref":1,"property_ref":50,"color":7,
        "filter":[{"key":"hashtag_ref","value":{"value_1":"gone"}}]})"), true);
    EXPECT_TRUE(broken.isBroken());
    // Colour 7 has a picture, but the broken criterion takes precedence over it.
    EXPECT_EQ(broken.pictureName(), u"dravonel/img_dravonel_broken");
    DrawnBinderTile drawn(hub(), broken.binder());
    EXPECT_TRUE(drawn.isBroken());
}

TEST_F(BinderTileTest, LabelSizeFollowsTheLookAndTheDrawnTileFitsItsSquareDesign)
{
    BinderTile pictures(hub(), binder(R"({"_id":"b1","trade_ref":1,"property_ref":50,"color":3})"), true);
    pictures.resize(100, 220);
    EXPECT_DOUBLE_EQ(pictures.labelSize(), 11);
    setLook(true);
    BinderTile drawn(hub(), pictures.binder(), true);
    drawn.resize(100, 220);
    EXPECT_TRUE(drawn.drawnLook());
    EXPECT_DOUBLE_EQ(drawn.labelSize(), 21);

    DrawnBinderTile square(hub(), pictures.binder());
    square.resize(100, 220);
    // The square takes the shorter side, 100, and the spare height is split evenly: (220 - 100) /
    // 2 = 60 above it.
    EXPECT_EQ(square.designRect(), QRectF(0, 60, 100, 100)) << "fitted, centred";
}

TEST_F(BinderTileTest, ReadOnlyTilesTakeNoInputOthersReportTapsAndLongPresses)
{
    BinderTile wall(hub(), binder(R"({"_id":"b1","trade_ref":1,"property_ref":50,"color":3})"), true);
    // The third constructor argument makes a tile read-only: mouse events then pass through it to
    // the widget beneath.
    EXPECT_TRUE(wall.testAttribute(Qt::WA_TransparentForMouseEvents));
    BinderTile select(hub(), wall.binder(), false);
    EXPECT_FALSE(select.testAttribute(Qt::WA_TransparentForMouseEvents));
}

// Text that fits is returned unchanged on as many lines as it needs, here one, and an empty text
// gives no line at all, not an empty one.
TEST(ElidedLines, TheLastLineEndsInAnEllipsisWhenTheTextGoesOn)
{
    const QFont font = appFont(12);
    const QString longText = QString::fromUtf8("آپارتمان فروش شمال شهر با پارکینگ و انباری و آسانسور در ونک و پونک");
    const QStringList two = elidedLines(longText, font, 60, 2);
    ASSERT_EQ(two.size(), 2);
    EXPECT_TRUE(two.last().endsWith(QChar(0x2026)));
    EXPECT_EQ(elidedLines(QString::fromUtf8("فروش"), font, 60, 2), QStringList{QString::fromUtf8("فروش")});
    EXPECT_TRUE(elidedLines(QString(), font, 60, 2).isEmpty());
}

TEST_F(BinderTileTest, TilesOfBothLooks)
{
    const BinderViewModel named = binder(R"({"_id":"b1","name":"فایل های فوری ونک","trade_ref":1,"property_ref":50,"color":5})");
    const BinderViewModel plain = binder(R"({"_id":"b2","trade_ref":2,"property_ref":51,"color":12})");
    const BinderViewModel filtered = binder(R"({"_id":"b3","trade_ref":1,"property_ref":50,"color":30,
        "filter":[{"key":"room","value":{"value_1":"2","value_2":"3"}}]})");
    BinderViewModel ticked = plain;
    {
        // The tick is set on a copy of the entity, which is then wrapped again, so plain itself
        // stays unticked for the same row.
        Dravonel entity = ticked.binder();
        entity.selectedForShelf = true;
        ticked = BinderViewModel(entity);
    }
    for (const bool dark : {false, true}) {
        setDarkMode(dark);
        // Must follow setDarkMode(), as the colours are loaded for the mode in force.
        loadPaletteColors();
        for (const bool drawn : {false, true}) {
            setLook(drawn);
            // The wall is the parent of the layout and the tiles, so they are deleted with it at
            // the end of each pass.
            QWidget wall;
            wall.setLayoutDirection(Qt::RightToLeft);
            wall.setAutoFillBackground(true);
            auto *row = new QHBoxLayout(&wall);
            for (const BinderViewModel &b : {named, plain, filtered, ticked, BinderViewModel::pseudoEntry(-3000),
                                             BinderViewModel::pseudoEntry(-2000)}) {
                auto *tile = new BinderTile(hub(), b, true, &wall);
                tile->setFixedSize(100, 220);
                row->addWidget(tile);
            }
            for (const BinderViewModel &b : {named, filtered, ticked}) {
                auto *tile = new DrawnBinderTile(hub(), b, &wall);
                // Keeps the proportions of the larger tiles: 60 to 132 is the same as 100 to 220.
                tile->setFixedSize(60, 132);
                row->addWidget(tile);
            }
            wall.resize(900, 240);
            saveScreen(&wall, drawn ? u"binder_tiles_drawn"_qs : u"binder_tiles"_qs);
        }
    }
    // Mode and palette are shared by the whole process, so the light ones are put back for later
    // tests.
    setDarkMode(false);
    loadPaletteColors();
}

} // namespace
