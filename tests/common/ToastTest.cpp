/*
 * Follows toasts from the call that creates them to their removal, with time moved by hand through
 * TestClock instead of waiting. showToast picks a parent from AppGlobals, the root navigator in
 * single-window mode or the current tab's navigator otherwise, while AppToast::show is given its
 * parent directly. The resulting ToastEntry is a child widget that slides in, counts down and
 * deletes itself, so tests that outlast it hold a QPointer. AppGlobals is shared by the whole
 * process, and the fixture resets it after each test.
 */
#include "KitTestEnvironment.h"
#include "TestClock.h"

#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/messages/AppToast.h"
#include "common/text/AppText.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace dv {
namespace {

// Gives each test an exposed 900 × 600 window to hold the toasts. Members are destroyed in reverse
// order, so window and the toasts left in it go while clock still exists.
class ToastTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(900, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        // These settings would carry over into the next test. The root navigator may point at
        // window, which is destroyed with the fixture, so it is cleared here.
        AppGlobals::setMultiWindowMode(true);
        AppGlobals::setRootNavigator(nullptr);
        AppGlobals::setCurrentDesktopTab(nullptr);
    }
    // Searches the whole widget tree under window, so toasts placed in a nested area are found as
    // well.
    QList<ToastEntry *> entries() const { return window.findChildren<ToastEntry *>(); }
    test::TestClock clock;
    QWidget window;
};

TEST_F(ToastTest, KindsHaveTheirColourAndIcon)
{
    struct Case {
        ToastStatus kind;
        const char *name;
        QRgb color;
        const char *icon;
    };
    // Colours are 0xAARRGGBB; comparing rgba() checks that they are opaque too.
    const Case cases[] = {{ToastStatus::success, "ToastStatus.success", 0xFF00897B, "checkCircle"},
                          {ToastStatus::error, "ToastStatus.error", 0xFFF4511E, "exclamationThick"},
                          {ToastStatus::message, "ToastStatus.message", 0xFF5E35B1, "messageBulleted"}};
    for (const auto &c : cases) {
        EXPECT_EQ(toastStatusName(c.kind), QString::fromLatin1(c.name));
        EXPECT_EQ(toastColor(c.kind).rgba(), c.color);
        EXPECT_EQ(toastIcon(c.kind), AppIcon::mdi(QString::fromLatin1(c.icon)));
    }
    // Pins the numbers behind the enum, so a reordering that moves success or message shows up
    // here.
    EXPECT_EQ(static_cast<int>(ToastStatus::success), 0);
    EXPECT_EQ(static_cast<int>(ToastStatus::message), 2);
}

TEST_F(ToastTest, ShowToastPicksErrorOrMessageInTheRootWhenSingleWindow)
{
    AppGlobals::setMultiWindowMode(false);
    EXPECT_EQ(showToast(QStringLiteral("x")), nullptr); // no root navigator yet
    AppGlobals::setRootNavigator(&window);
    // The second argument chooses the error kind; left out, the toast is a plain message.
    auto *error = showToast(QStringLiteral("خطایی رخ داده است (کد 102)"), true);
    auto *message = showToast(QStringLiteral("ذخیره شد"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->toast().kind, ToastStatus::error);
    EXPECT_EQ(message->toast().kind, ToastStatus::message);
    EXPECT_EQ(error->parentWidget(), &window);
    // 100 ms of delay and 200 of sliding bring the toast to rest, so the offset read next is
    // final: 30 in single-window mode, against 50 with multi-window mode on.
    clock.advance(300);
    EXPECT_EQ(message->bottomOffset(), 30);
    // 20 from the right edge.
    EXPECT_EQ(message->card()->geometry().right(), window.width() - 20 - 1);
}

TEST_F(ToastTest, MultiWindowToastsGoToTheCurrentTab)
{
    AppGlobals::setMultiWindowMode(true);
    DesktopTabsController tabs;
    auto *map = tabs.openRouteInNewTab(QStringLiteral("map"), QStringLiteral("نقشه"), QStringLiteral("/map"),
                                       QStringLiteral("icon"), QStringLiteral("map"));
    EXPECT_EQ(showToast(QStringLiteral("x")), nullptr); // the tab has no navigator element
    auto *area = new QWidget(&window);
    area->setGeometry(100, 0, 800, 555);
    area->show();
    // From here the tab has somewhere to put a toast, and area, not the whole window, becomes its
    // parent.
    map->setNavigator(area);
    auto *toast = showToast(QStringLiteral("فایل بایگانی شد"));
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->parentWidget(), area);
    clock.advance(300);
    EXPECT_EQ(toast->bottomOffset(), 50);
    // Positions are relative to area. QRect::bottom() is the last row inside the rectangle, hence
    // the extra 1: 555 − 50 − 1 = 504.
    EXPECT_EQ(toast->card()->geometry().bottom(), area->height() - 50 - 1);
}

// Times from show(): in at 100 ms, at rest by 300, closing at 2500, deleted at 2700. Appearance,
// closing and deletion are each checked one millisecond early and then on time.
TEST_F(ToastTest, LifeOfAToast)
{
    QPointer<ToastEntry> toast = AppToast{QStringLiteral("برچسب های فایل با موفقیت ویرایش شد."), ToastStatus::success}
                                     .show(&window);
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->countdown(), 2);
    EXPECT_FALSE(toast->isShown());
    // A negative offset puts the toast below the bottom edge until it slides up.
    EXPECT_EQ(toast->bottomOffset(), -90);
    // In after 100 ms, sliding up for 200.
    clock.advance(99);
    EXPECT_FALSE(toast->isShown());
    clock.advance(1);
    EXPECT_TRUE(toast->isShown());
    clock.advance(200);
    EXPECT_EQ(toast->bottomOffset(), 50);
    // Counted down from 500 ms in two seconds, then out in 200 and gone.
    clock.advance(2199);
    EXPECT_FALSE(toast->isClosing());
    // The count reads 0 before closing begins, so a count of 0 does not mean the toast is already
    // on its way out.
    EXPECT_EQ(toast->countdown(), 0);
    clock.advance(1);
    EXPECT_TRUE(toast->isClosing());
    clock.advance(199);
    ASSERT_TRUE(toast);
    EXPECT_LT(toast->bottomOffset(), 0);
    clock.advance(1);
    EXPECT_TRUE(toast.isNull());
}

TEST_F(ToastTest, BurstsStackNewestOnTopAndPersistentStays)
{
    QPointer<ToastEntry> persistent = AppToast{QStringLiteral("در حال دریافت نسخه جدید ..."), ToastStatus::message, true}
                                          .show(&window);
    QPointer<ToastEntry> first = AppToast{QStringLiteral("اول"), ToastStatus::message}.show(&window);
    clock.advance(300);
    QPointer<ToastEntry> second = AppToast{QStringLiteral("دوم"), ToastStatus::error}.show(&window);
    const auto children = window.children();
    // Later siblings are painted above earlier ones, so a higher index in children() means nearer
    // the top.
    EXPECT_GT(children.indexOf(second.data()), children.indexOf(first.data()));
    clock.advance(100);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->isShown() && second->isShown());
    // The right edges line up; x alone could differ with the width of each text.
    EXPECT_EQ(first->card()->x() + first->card()->width(), second->card()->x() + second->card()->width());
    // Each keeps its own time: the first goes 300 ms before the second.
    clock.advance(2100);
    ASSERT_TRUE(first && second);
    // The clock is at 2500: first, shown at 0, is just closing, while second, shown at 300, is
    // 2200 ms old.
    EXPECT_TRUE(first->isClosing());
    EXPECT_FALSE(second->isClosing());
    clock.advance(500);
    // At 3000 first has been gone for 300 ms, and second, now 2700 ms old, has just reached its
    // own deletion.
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    ASSERT_TRUE(persistent);
    EXPECT_FALSE(persistent->isClosing());
    // A persistent toast does not count down: after 3000 ms it still has its initial 2.
    EXPECT_EQ(persistent->countdown(), 2);
}

TEST_F(ToastTest, LongTextsWrapInsideTheScreenWidth)
{
    window.resize(500, 600);
    auto *toast = AppToast{QStringLiteral("پیام بسیار بلندی که از پهنای پنجره بیشتر است و باید در چند خط شکسته شود تا کارت بیرون نزند"),
                           ToastStatus::message}
                      .show(&window);
    // At most 500 − 65 − 45 = 390 pixels are left for the text, and the line count below shows
    // that it wraps to get there.
    EXPECT_LE(toast->textLabel()->width() + 45, 500 - 65);
    EXPECT_GT(toast->textLabel()->lineCount(), 1);
    EXPECT_EQ(toast->textLabel()->color(), QColor(Qt::white));
    EXPECT_EQ(toast->textLabel()->options().size, 22);
}

TEST_F(ToastTest, CopyConfirmsOnlyWithAContext)
{
    AppGlobals::setMultiWindowMode(false);
    AppGlobals::setRootNavigator(&window);
    int copied = 0;
    // A root navigator is set, yet no toast appears: without a context the copy does not fall back
    // to it. The callback still runs.
    copyToClipboard(QStringLiteral("https://example.org/file/12"), nullptr, [&] { ++copied; });
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"https://example.org/file/12");
    EXPECT_EQ(copied, 1);
    EXPECT_TRUE(entries().isEmpty());
    copyToClipboard(QStringLiteral("09121234567"), &window, [&] { ++copied; }, QStringLiteral("لینک با موفقیت کپی شد."));
    EXPECT_EQ(copied, 2);
    // Stops the test on an empty list, since front() needs an element.
    ASSERT_EQ(entries().size(), 1);
    EXPECT_EQ(entries().front()->toast().text, u"لینک با موفقیت کپی شد.");
    EXPECT_EQ(entries().front()->toast().kind, ToastStatus::message);
}

} // namespace
} // namespace dv
