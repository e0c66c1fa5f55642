/*
 * Checks the card that opens over the map page for a marker, first through its static functions
 * for place, scale and title, then as a live widget on a shown page. The widget tests open the
 * card with a marker rectangle, move the test clock through the fade and look at its rows, opacity
 * and visibility. Closing has two paths: the button ends the card at once and reports the file's
 * id, while a tap beside the card fades it out and reports nothing.
 */
#include "KitTestEnvironment.h"
#include "TestClock.h"
#include "TestHelpers.h"

#include "common/controls/Buttons.h"
#include "common/text/AppText.h"
#include "map/MapFileCard.h"

#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <cmath>

using namespace dv;
using namespace dv::test;

namespace {

// The amounts are ready-made text, and the two differ so that a row showing the wrong one is
// noticed. The id 42 is what the open button has to report.
MapFileItem item(qint64 trade, qint64 property)
{
    MapFileItem item;
    item.fileId = 42;
    item.tradeType = trade;
    item.propertyType = property;
    item.ownerName = u8("رضا کریمی");
    item.firstAmount = u8("1,500,000");
    item.secondAmount = u8("25,000,000");
    item.colour = markerColourOfTrade(trade);
    return item;
}

TEST(MapFileCardPlacement, AboveTheMarkerWhereThereIsRoomElseBelowAndNeverPastTheLeftEdge)
{
    struct Case {
        const char *name;
        QRectF marker;
        bool rent;
        QPointF corner;
    };
    // Above means 170 px over the marker's top for a sale and 200 px for a rent; below means 55 px
    // under that top, which is 5 px under a 50 px marker. At top 190 a sale gets 190 - 170 = 20
    // and fits, while a rent would get -10 and goes to 190 + 55 = 245. The left is never less than
    // 5: 100 - 202.5 becomes 5, and 208 - 202.5 = 5.5 stays.
    const Case cases[] = {
        // 250 - 0.95 * 50 = 202.5 to the left of the marker's left edge.
        {"sale with room above", {600, 400, 50, 50}, false, {397.5, 230}},
        {"rent goes 30 px higher", {600, 400, 50, 50}, true, {397.5, 200}},
        {"sale just fitting above", {600, 190, 50, 50}, false, {397.5, 20}},
        {"rent not fitting at the same place", {600, 190, 50, 50}, true, {397.5, 245}},
        {"sale at 175: 5 px above is not room", {600, 175, 50, 50}, false, {397.5, 230}},
        {"near the top", {600, 100, 50, 50}, false, {397.5, 155}},
        {"near the left edge", {100, 400, 50, 50}, false, {5, 230}},
        {"just past the left margin", {208, 400, 50, 50}, false, {5.5, 230}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QPointF corner = MapFileCard::placement(c.marker, c.rent);
        EXPECT_NEAR(corner.x(), c.corner.x(), 1e-9);
        EXPECT_NEAR(corner.y(), c.corner.y(), 1e-9);
    }
}

TEST(MapFileCardEntrance, TheSecondStepScalesTheFirstAndBothEaseInAndOut)
{
    struct Case {
        int ms;
        // The product of two steps: the first runs from 0.8 to 1.05 in 90 ms, the second from 1.05
        // to 0.95 in the next 90. At 45 ms that is 0.925 * 1.05, and from 180 ms on it stays at
        // 0.9975.
        double scale;
    };
    // Until the second step starts it holds 1.05.
    const Case cases[] = {
        {0, 0.8 * 1.05},  {45, 0.925 * 1.05},  {90, 1.05 * 1.05},
        {135, 1.05 * 1.0}, {180, 1.05 * 0.95}, {400, 1.05 * 0.95},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ms);
        // The middle of an ease-in-out is half way.
        EXPECT_NEAR(MapFileCard::scaleAt(c.ms), c.scale, 1e-6);
    }
    // The first step only grows, the second only shrinks.
    for (int ms = 1; ms <= 2 * MapFileCard::kScaleStepMs; ++ms) {
        // Equal neighbours are allowed because an eased curve is almost flat at its ends. The
        // shared millisecond still belongs to the growing step.
        if (ms <= MapFileCard::kScaleStepMs)
            EXPECT_GE(MapFileCard::scaleAt(ms), MapFileCard::scaleAt(ms - 1)) << ms;
        else
            EXPECT_LE(MapFileCard::scaleAt(ms), MapFileCard::scaleAt(ms - 1)) << ms;
    }
}

TEST(MapFileCardTitle, TheTradeABlankAndThePropertyType)
{
    struct Case {
        qint64 trade;
        qint64 property;
        const char *title;
    };
    // Property types 49 and 69 have no name here, so the title ends with the blank after the
    // trade.
    const Case cases[] = {
        {1, 50, "فروش آپارتمان"},  {2, 68, "اجاره سوئیت"}, {6, 53, "متقاضی اجاره زمین"},
        {1, 49, "فروش "},          {1, 69, "فروش "},       {10, 50, "بایگانی اجاره آپارتمان"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(MapFileCard::titleOf(item(c.trade, c.property)), u8(c.title));
    }
}

class MapFileCardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        page.setLayoutDirection(Qt::RightToLeft);
        page.resize(900, 700);
        page.show();
        // A failure here leaves SetUp with the card still null, and gtest then skips the test
        // body. The page has to be on screen because the tests ask whether child widgets are
        // visible.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        card = new MapFileCard(&page, [this](qint64 id) { opened.push_back(id); });
        icon = QPixmap(50, 50);
        icon.fill(Qt::red);
    }

    TestClock clock;
    QWidget page;
    MapFileCard *card = nullptr;
    QPixmap icon;
    std::vector<qint64> opened;
};

TEST_F(MapFileCardTest, RentShowsDepositAndRentOthersTheWholeAmountAllInToman)
{
    struct Case {
        qint64 trade;
        QStringList rows;
    };
    // Trades 2 and 6 take the first amount as deposit and the second as rent; the others show the
    // second amount alone. Trade 10 belongs to the others although its title speaks of rent.
    const Case cases[] = {
        {2, {u8("مالک : رضا کریمی"), u8("مبلغ رهن : 1,500,000 تومان"), u8("مبلغ اجاره : 25,000,000 تومان")}},
        {6, {u8("مالک : رضا کریمی"), u8("مبلغ رهن : 1,500,000 تومان"), u8("مبلغ اجاره : 25,000,000 تومان")}},
        {1, {u8("مالک : رضا کریمی"), u8("مبلغ کل : 25,000,000 تومان")}},
        {3, {u8("مالک : رضا کریمی"), u8("مبلغ کل : 25,000,000 تومان")}},
        {5, {u8("مالک : رضا کریمی"), u8("مبلغ کل : 25,000,000 تومان")}},
        {10, {u8("مالک : رضا کریمی"), u8("مبلغ کل : 25,000,000 تومان")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.trade);
        card->open(item(c.trade, 50), QRectF(600, 400, 50, 50), icon);
        EXPECT_EQ(card->rowTexts(), c.rows);
        card->dismiss();
        // The fade-out has to end before the card counts as closed, and the next case opens the
        // same card again.
        clock.advance(MapFileCard::kFadeMs + 20);
        EXPECT_FALSE(card->isOpen());
    }
    // No customer and no amount: the labels, the blank and the currency only.
    MapFileItem bare = item(5, 50);
    bare.ownerName.clear();
    bare.secondAmount.clear();
    card->open(bare, QRectF(600, 400, 50, 50), icon);
    // The blanks around the missing amount both stay, so two of them stand before the currency.
    EXPECT_EQ(card->rowTexts(), (QStringList{u8("مالک : "), u8("مبلغ کل :  تومان")}));
}

TEST_F(MapFileCardTest, ItFadesInOverThePageWithTheCardAtItsPlace)
{
    card->open(item(1, 50), QRectF(600, 400, 50, 50), icon);
    EXPECT_TRUE(card->isOpen());
    EXPECT_EQ(card->geometry(), page.rect());
    // The placement gives x = 397.5, which rounds to the whole pixel 398.
    EXPECT_EQ(card->card()->pos(), QPoint(398, 230));
    EXPECT_DOUBLE_EQ(card->opacity(), 0);
    clock.advance(128);
    // The tolerance leaves room for an animation that moves in ticks and not at each millisecond.
    EXPECT_NEAR(card->opacity(), 0.5, 0.08);
    // While it fades in, the card is a picture; afterwards the card itself.
    EXPECT_FALSE(card->card()->isVisible());
    clock.advance(MapFileCard::kFadeMs);
    EXPECT_DOUBLE_EQ(card->opacity(), 1);
    EXPECT_TRUE(card->card()->isVisible());
    // It keeps covering the page as the page grows.
    page.resize(1000, 760);
    EXPECT_EQ(card->geometry(), page.rect());
}

TEST_F(MapFileCardTest, TheButtonClosesAtOnceAndOpensTheFile)
{
    card->open(item(2, 50), QRectF(600, 400, 50, 50), icon);
    clock.advance(MapFileCard::kFadeMs + 20);
    ASSERT_TRUE(card->openButton()->isVisible());
    EXPECT_EQ(card->openButton()->labelText()->text(), MapFileCard::kOpenLabel.toString());
    QTest::mouseClick(card->openButton(), Qt::LeftButton);
    // No clock step between the click and this check: the button closes without a fade. The wait
    // further down shows that nothing is opened a second time afterwards.
    EXPECT_FALSE(card->isOpen());
    EXPECT_EQ(opened, std::vector<qint64>{42});
    clock.advance(MapFileCard::kFadeMs + 20);
    EXPECT_FALSE(card->isOpen());
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(MapFileCardTest, ATapOnTheDarkenedPageFadesItOutOpeningNothing)
{
    card->open(item(1, 50), QRectF(600, 400, 50, 50), icon);
    clock.advance(MapFileCard::kFadeMs + 20);
    // A tap on the card itself keeps it.
    QTest::mouseClick(card->card(), Qt::LeftButton, {}, QPoint(20, 20));
    // Longer than a whole fade, so a fade-out wrongly started by the tap would have ended by now.
    clock.advance(MapFileCard::kFadeMs + 20);
    EXPECT_TRUE(card->isOpen());
    // QTest sends the click to the covering widget itself, at a point left of and below the card.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(50, 650));
    // 60 ms before the end the card is still open but mostly faded; 80 ms more pass the end by 20.
    clock.advance(MapFileCard::kFadeMs - 60);
    EXPECT_TRUE(card->isOpen());
    EXPECT_LT(card->opacity(), 0.5);
    clock.advance(80);
    EXPECT_FALSE(card->isOpen());
    EXPECT_TRUE(opened.empty());
    // A tap while it fades in turns it back from where it is.
    card->open(item(1, 50), QRectF(600, 400, 50, 50), icon);
    clock.advance(96);
    const double reached = card->opacity();
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(50, 650));
    clock.advance(16);
    EXPECT_LT(card->opacity(), reached);
    // 112 ms after the tap the card is gone, though it had faded in for only 96: the way back
    // starts from the opacity reached and not from full.
    clock.advance(96);
    EXPECT_FALSE(card->isOpen());
}

} // namespace
