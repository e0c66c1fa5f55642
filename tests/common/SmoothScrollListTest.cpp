#include "TestClock.h"

#include "common/controls/SmoothScrollList.h"

#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace dv {
namespace {

// A 300-high list over 2000 pixels of content, with the districts page's settings.
class SmoothScrollListTest : public ::testing::Test {
protected:
    SmoothScrollListTest()
    {
        content->setFixedSize(200, 2000);
        list.setWidget(content);
        list.resize(220, 300);
        list.show();
        test::TestClock::settle();
    }

    int value() const { return list.verticalScrollBar()->value(); }
    // One wheel event over the list: notches of 120, or touchpad pixels.
    void wheel(int angle, QPoint pixels = {})
    {
        const QPointF at(50, 50);
        QWheelEvent event(at, list.viewport()->mapToGlobal(at), pixels, QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(list.viewport(), &event);
    }

    test::TestClock clock;
    SmoothScrollList list{SmoothScrollSettings{3.0, 400, SmoothScrollSettings::cubic(0.35, 0.91, 0.33, 0.97), 80}};
    QWidget *content = new QWidget;
};

// A notch down moves 80 × 3 pixels over 400 ms, most of the way early (the curve starts
// steep); notches during a scroll add to its end; the ends of the content stop it.
TEST_F(SmoothScrollListTest, WheelNotchesScrollAlongTheCurve)
{
    wheel(-120);
    EXPECT_EQ(value(), 0) << "nothing jumps";
    EXPECT_EQ(list.target(), 240);
    clock.advance(100);
    EXPECT_GT(value(), 120) << "past half at a quarter of the time";
    EXPECT_LT(value(), 240);
    clock.advance(300);
    EXPECT_EQ(value(), 240);
    EXPECT_FALSE(list.isScrolling());

    wheel(-120);
    clock.advance(100);
    wheel(-240);
    EXPECT_EQ(list.target(), 240 + 240 + 480);
    clock.advance(400);
    EXPECT_EQ(value(), 960);

    struct Case {
        const char *name;
        int angle;
        int expected;
    };
    const int bottom = list.verticalScrollBar()->maximum();
    const Case cases[] = {
        {"up", 120, 720},
        {"half a notch up", 60, 600},
        {"far down stops at the end", -120 * 20, bottom},
        {"further down stays", -120, bottom},
        {"far up stops at the top", 120 * 20, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        wheel(c.angle);
        clock.advance(400);
        EXPECT_EQ(value(), c.expected);
    }
}

// A touchpad's pixels move the list as they come, and stop a running scroll.
TEST_F(SmoothScrollListTest, TouchpadPixelsScrollAtOnce)
{
    wheel(-120);
    clock.advance(100);
    const int during = value();
    wheel(-30, QPoint(0, -30));
    EXPECT_FALSE(list.isScrolling());
    EXPECT_GT(value(), during);
    const int after = value();
    clock.advance(400);
    EXPECT_EQ(value(), after);
}

} // namespace
} // namespace dv
