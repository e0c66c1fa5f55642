/*
 * Checks timers, coroutine sleeps and Qt animations against a clock that moves when a test
 * advances it, and once against real time. The tests on simulated time create the TestClock first,
 * then the timer, sleep or animation, and step the clock to just before and then onto the due
 * moment. The last test creates no TestClock and waits in the event loop instead.
 */
#include "TestClock.h"

#include "common/clock/KitSleep.h"
#include "common/clock/KitTimer.h"

#include <QtCore/QVariantAnimation>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace dv {
namespace {

TEST(KitTimer, FiresAtItsMomentOnTheTestClock)
{
    test::TestClock clock;
    QStringList fired;
    QObject context;
    KitTimer::singleShot(300, &context, [&] { fired.append(QStringLiteral("300")); });
    KitTimer::singleShot(100, &context, [&] { fired.append(QStringLiteral("100")); });
    KitTimer::singleShot(100, &context, [&] { fired.append(QStringLiteral("100 later")); });
    clock.advance(99);
    EXPECT_TRUE(fired.isEmpty());
    clock.advance(1);
    // Two at one moment fire in the order they were made.
    EXPECT_EQ(fired, (QStringList{QStringLiteral("100"), QStringLiteral("100 later")}));
    // 99 + 1 + 200 puts the clock exactly on 300, the due moment of the timer that was made first.
    clock.advance(200);
    EXPECT_EQ(fired.size(), 3);
    EXPECT_EQ(clock.now(), 300);
}

TEST(KitTimer, RepeatsUntilStoppedAndSkipsAGoneContext)
{
    test::TestClock clock;
    int ticks = 0;
    KitTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &KitTimer::timeout, [&] {
        // A listener may stop the timer it hears.
        if (++ticks == 3)
            timer.stop();
    });
    timer.start();
    EXPECT_TRUE(timer.isActive());
    // 1000 ms has room for twenty ticks of 50 ms, so a count of 3 shows that a stop from inside
    // the slot also ends the ticks still ahead in the same advance.
    clock.advance(1000);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer.isActive());

    bool ran = false;
    auto context = std::make_unique<QObject>();
    KitTimer::singleShot(10, context.get(), [&] { ran = true; });
    // The context dies before its 10 ms are up, and the advance to 20 passes that moment, so a
    // callback not tied to the context would run here.
    context.reset();
    clock.advance(20);
    EXPECT_FALSE(ran);

    // A zero interval fires once a step, not endlessly within one.
    KitTimer spinning;
    int spins = 0;
    QObject::connect(&spinning, &KitTimer::timeout, [&] { ++spins; });
    spinning.start(0);
    // Firing again at once without a limit would keep this call from returning. The upper bound of
    // 4 leaves room for one firing more than the three frames.
    clock.advance(test::TestClock::kFrameMs * 3);
    EXPECT_GE(spins, 1);
    EXPECT_LE(spins, 4);
}

// The coroutine keeps a copy of the pointer, not of the flag, so the caller's bool must live until
// the sleep has ended.
QCoro::Task<> sleepThenMark(std::chrono::milliseconds duration, bool *woke)
{
    co_await kitSleep(duration);
    *woke = true;
}

TEST(KitTimer, KitSleepWakesWithTheClock)
{
    test::TestClock clock;
    bool woke = false;
    // A QCoro task runs at once up to its first suspension, so the 200 ms count from this line.
    auto sleeping = sleepThenMark(std::chrono::milliseconds(200), &woke);
    clock.advance(199);
    EXPECT_FALSE(woke);
    clock.advance(1);
    EXPECT_TRUE(woke);
}

TEST(KitTimer, AnimationsMoveOnlyWithTheClock)
{
    test::TestClock clock;
    QVariantAnimation slide;
    slide.setDuration(200);
    slide.setStartValue(0.0);
    slide.setEndValue(200.0);
    slide.start();
    clock.advance(50);
    // The default easing is linear: 50 of 200 ms gives a quarter of the way from 0 to 200.
    EXPECT_DOUBLE_EQ(slide.currentValue().toDouble(), 50);
    // However long the machine takes meanwhile.
    QTest::qSleep(30);
    test::TestClock::settle();
    EXPECT_DOUBLE_EQ(slide.currentValue().toDouble(), 50);
    clock.advance(150);
    EXPECT_EQ(slide.state(), QAbstractAnimation::Stopped);
    EXPECT_DOUBLE_EQ(slide.currentValue().toDouble(), 200);
}

TEST(KitTimer, WithoutATestClockItRunsOnRealTime)
{
    bool fired = false;
    QObject context;
    KitTimer::singleShot(1, &context, [&] { fired = true; });
    // Returns as soon as the condition holds, so the long limit costs time only when the timer
    // fails to fire.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired; }, 10000));
    KitTimer timer;
    timer.setSingleShot(true);
    int timeouts = 0;
    QObject::connect(&timer, &KitTimer::timeout, [&] { ++timeouts; });
    timer.start(1);
    EXPECT_TRUE(timer.isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return timeouts == 1; }, 10000));
    EXPECT_FALSE(timer.isActive());
}

} // namespace
} // namespace dv
