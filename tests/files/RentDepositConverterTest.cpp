#include "widgets/details/RentDepositConverter.h"
#include "services/files/FileViewModel.h"

#include <gtest/gtest.h>

using namespace dv;

TEST(RentDepositConverterTest, TheThumbMovesTheAmountsBetweenTheTwoPairs)
{
    RentDepositConversion converter(100000000, 2000000, 200000000, 1000000);
    // Until the thumb moves the first pair is shown, the thumb at the left end.
    EXPECT_EQ(converter.deposit(), 100000000);
    EXPECT_EQ(converter.rent(), 2000000);
    converter.layout(390);
    ASSERT_EQ(converter.maximum(), 240);

    // A press on the track outside the thumb starts nothing.
    EXPECT_FALSE(converter.press(200, 20));
    converter.move(300);
    EXPECT_EQ(converter.offset(), 0);

    ASSERT_TRUE(converter.press(10, 20));
    struct Case {
        double x;
        double offset;
        qint64 deposit;
        qint64 rent;
    };
    const Case cases[] = {
        {10, 0, 200000000, 1000000},       // the left end: the second pair
        {10 + 240, 240, 100000000, 2000000},  // the right end: the first pair
        {10 + 1000, 240, 100000000, 2000000}, // past the end the thumb stops there
        {10 + 120, 120, 150000000, 1500000},  // p = 50
        {-500, 0, 200000000, 1000000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        converter.move(c.x);
        EXPECT_EQ(converter.offset(), c.offset);
        EXPECT_EQ(converter.deposit(), c.deposit);
        EXPECT_EQ(converter.rent(), c.rent);
    }
    converter.release();
    EXPECT_FALSE(converter.isDragging());
}

TEST(RentDepositConverterTest, APanelWithoutTravelShowsTheFirstPair)
{
    for (const double width : {150.0, 100.0, 0.0, 89.0}) {
        SCOPED_TRACE(width);
        RentDepositConversion converter(100000000, 2000000, 200000000, 1000000);
        converter.layout(width);
        EXPECT_EQ(converter.maximum(), 0);
        ASSERT_TRUE(converter.press(5, 5));
        converter.move(80);
        EXPECT_EQ(converter.deposit(), 100000000);
        EXPECT_EQ(converter.rent(), 2000000);
    }
    // A travel that rounds to nothing above its 60 px lead is no scale either.
    EXPECT_EQ(RentDepositConversion::percentAt(0, 0.4), 100);
}

TEST(RentDepositConverterTest, OnlyConvertibleRentOffersWithFourPricesHaveIt)
{
    const auto file = [](qint64 trade, bool convertible, bool fourPrices) {
        File f;
        f.tradeType = trade;
        f.price1 = 1;
        f.price2 = 2;
        f.price3 = 3;
        if (fourPrices)
            f.price4 = 4;
        if (convertible)
            f.toggles = QStringList{QStringLiteral("condition.722")};
        return FileViewModel(f);
    };
    EXPECT_TRUE(RentDepositConversion::appliesTo(file(2, true, true)));
    EXPECT_FALSE(RentDepositConversion::appliesTo(file(10, true, true)));
    EXPECT_FALSE(RentDepositConversion::appliesTo(file(2, false, true)));
    EXPECT_FALSE(RentDepositConversion::appliesTo(file(2, true, false)));
    EXPECT_FALSE(RentDepositConversion::appliesTo(file(1, true, true)));
}
