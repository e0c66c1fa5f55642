#pragma once

#include "TestClock.h"

#include "common/controls/Buttons.h"
#include "common/controls/QuickActionBar.h"
#include "common/theme/AppPalette.h"
#include "common/theme/Motion.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <cstdlib>

namespace dv::test {

// Whether two colours differ by at most `slack` in each channel (antialiasing, blending).
inline bool closeColours(QColor a, QColor b, int slack = 2)
{
    return std::abs(a.red() - b.red()) <= slack && std::abs(a.green() - b.green()) <= slack
        && std::abs(a.blue() - b.blue()) <= slack;
}

// The quick bar as its owner placed it: collapsed, the round button `sideInset` from the
// right edge and `bottomInset` above the bottom of the page; a tap opens it over the
// motion's ease-in-out curve into a 130-high box of the panel colour (`boxColour`, given
// as the literal colour of the theme) with straight corners, at least 360 wide, over a
// dimmed page. Escape, a tap on the dimmed area and the mouse's back button each close
// it again. The caller checks that the page stayed.
inline void expectQuickBarOpensAndCloses(QuickActionBar *bar, TestClock &clock, int sideInset, int bottomInset,
                                         QColor boxColour)
{
    ASSERT_NE(bar, nullptr);
    QWidget *page = bar->parentWidget();
    ASSERT_NE(page, nullptr);
    const auto expectPlaced = [&](QSize size) {
        EXPECT_EQ(bar->size(), size);
        EXPECT_EQ(bar->geometry().right(), page->width() - sideInset - 1);
        EXPECT_EQ(bar->geometry().bottom(), page->height() - bottomInset - 1);
    };
    expectPlaced(QSize(60, 60));
    EXPECT_EQ(bar->cornerRadius(), 30);
    EXPECT_FALSE(bar->dimmedArea()->isVisible());
    const QImage closed = page->grab().toImage();
    const QRect button = bar->geometry();
    EXPECT_FALSE(closeColours(closed.pixelColor(button.topLeft()), boxColour)) << "a circle leaves the corner free";
    EXPECT_TRUE(closeColours(closed.pixelColor(button.center().x(), button.top() + 4), boxColour));

    const QPoint away(page->width() / 2, page->height() / 2);
    const auto open = [&] {
        QTest::mouseClick(bar->button(), Qt::LeftButton);
        EXPECT_TRUE(bar->isExpanded());
    };
    open();
    // Ease-in-out: slow at first, half way at half time.
    clock.advance(75);
    EXPECT_NEAR(bar->openness(), easeInOutCurve().valueForProgress(0.25), 0.02);
    EXPECT_LT(bar->openness(), 0.2);
    clock.advance(75);
    EXPECT_NEAR(bar->openness(), 0.5, 0.02);
    clock.advance(200);
    EXPECT_EQ(bar->openness(), 1.0);
    EXPECT_EQ(bar->cornerRadius(), 0);
    expectPlaced(QSize(360, 130));
    EXPECT_TRUE(bar->panel()->isVisible());
    EXPECT_FALSE(bar->button()->isVisible()) << "the panel takes the button's place";

    QWidget *dim = bar->dimmedArea();
    EXPECT_TRUE(dim->isVisible());
    EXPECT_EQ(dim->geometry(), page->rect());
    EXPECT_LT(page->children().indexOf(dim), page->children().indexOf(bar)) << "under the bar";
    const QImage opened = page->grab().toImage();
    const QRect box = bar->geometry();
    EXPECT_TRUE(closeColours(opened.pixelColor(box.topLeft()), boxColour)) << "straight corners";
    EXPECT_TRUE(closeColours(opened.pixelColor(box.topRight()), boxColour));
    const QColor before = closed.pixelColor(away);
    const QColor after = opened.pixelColor(away);
    const double keep = 1.0 - 0x8A / 255.0;
    EXPECT_TRUE(closeColours(after, QColor(int(before.red() * keep), int(before.green() * keep), int(before.blue() * keep)), 3))
        << "the page behind is dimmed";

    const auto expectClosed = [&](const char *how) {
        SCOPED_TRACE(how);
        EXPECT_FALSE(bar->isExpanded());
        clock.advance(300);
        EXPECT_EQ(bar->openness(), 0.0);
        EXPECT_FALSE(dim->isVisible());
        EXPECT_TRUE(bar->button()->isVisible());
        expectPlaced(QSize(60, 60));
    };
    QTest::keyClick(bar->panel()->searchField(), Qt::Key_Escape);
    expectClosed("Escape");

    open();
    clock.advance(300);
    QTest::mouseClick(dim, Qt::LeftButton, {}, away);
    expectClosed("a tap on the dimmed area");

    open();
    clock.advance(300);
    QTest::mousePress(bar->panel(), Qt::BackButton, {}, QPoint(5, 5));
    QTest::mouseRelease(bar->panel(), Qt::BackButton, {}, QPoint(5, 5));
    expectClosed("the mouse's back button");
}

} // namespace dv::test
