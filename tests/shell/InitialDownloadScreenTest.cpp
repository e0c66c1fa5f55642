/*
 * Takes the first-download screen from its opening door through a failed run and a retry to the
 * finish and the start button. Two kinds of time are in play: the screen's scenes follow the test
 * clock, which is advanced by hand, while the worker runs in real time and is waited for with
 * qWaitFor(). The store is lent to the worker during loading and must be open again once a failure
 * is reported. Progress and finish are fed in as worker messages.
 */
#include "ShellFixture.h"

#include "TestClock.h"
#include "TestHelpers.h"

#include "common/desktop/DesktopTab.h"
#include "shell/RouteNavigator.h"
#include "shell/initial/InitialDownloadScreen.h"

#include "common/controls/Buttons.h"

#include <QtTest/QTest>

namespace dv {
namespace {

TEST(InitialDownloadPercent, HalvesRoundAwayFromZeroAndAbove100StaysAsItIs)
{
    // 0.5 tells this rounding from rounding to even, which would give 0%. No progress yet reads as
    // 0%, and 103.2 is shown as 103% without being capped.
    const std::pair<std::optional<double>, const char *> cases[] = {
        {std::nullopt, "0%"}, {0.0, "0%"}, {99.4, "99%"}, {99.5, "100%"}, {0.5, "1%"}, {103.2, "103%"},
    };
    for (const auto &[progress, shown] : cases) {
        SCOPED_TRACE(shown);
        EXPECT_EQ(progressText(progress), QString::fromLatin1(shown));
    }
}

// The screen over a session whose server does not answer (port 9): the worker's count
// fails, so the run ends early; the finish is then played by hand.
class InitialDownloadScreenTest : public test::ShellTest {
protected:
    void save(QWidget *widget, const QString &name) { EXPECT_TRUE(test::saveScreen(widget, name, isDarkMode())); }

    // In place of the body of the router's first page, as the splash and the login show it.
    InitialDownloadScreen *open()
    {
        // Gives null when there is no navigator or no page yet, so callers assert on it first. The
        // screen becomes a child of the page, which then owns it.
        auto *navigator = root->findChild<RouteNavigator *>();
        if (!navigator || !navigator->currentPage())
            return nullptr;
        QWidget *page = navigator->currentPage();
        auto *screen = new InitialDownloadScreen(*session, page);
        screen->setGeometry(page->rect());
        screen->show();
        clock.advance(16);
        return screen;
    }

    test::TestClock clock;
};

TEST_F(InitialDownloadScreenTest, AFailedRunReopensTheStoreAndOffersARetry)
{
    build(true, {QStringLiteral("main")});
    signIn(UserType::user);
    InitialDownloadScreen *screen = open();
    ASSERT_NE(screen, nullptr);
    InitialSyncBloc &bloc = screen->bloc();
    EXPECT_EQ(bloc.state().status, InitialStatus::openDoor);
    EXPECT_EQ(screen->percentText(), QStringLiteral("0%"));
    // The wait is split 100 ms before the door's end to catch both sides of the moment when the
    // store is handed over.
    clock.advance(InitialSyncBloc::kDoorMs - 100);
    EXPECT_TRUE(session->store().isOpen()) << "the store stays until the door has opened";
    clock.advance(100);
    EXPECT_EQ(bloc.state().status, InitialStatus::loading);
    EXPECT_FALSE(session->store().isOpen()) << "the worker has the store";
    EXPECT_TRUE(session->store().isLentToWorker());

    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc.state().failure.has_value(); }, test::kPatience));
    EXPECT_TRUE(session->store().isOpen());
    EXPECT_FALSE(session->store().isLentToWorker());
    // A failure does not change the status: it stays at loading, and the failure beside it is what
    // brings up the retry button.
    EXPECT_EQ(bloc.state().status, InitialStatus::loading);
    EXPECT_TRUE(screen->retryButton()->isVisible());
    const auto account = ServiceLocator::get<UserRepository>(session->store())->currentAccount();
    ASSERT_TRUE(account);
    // A failed run must not mark the account as synced.
    EXPECT_NE(account->syncData, true);

    screen->retryButton()->tapped();
    clock.advance(16);
    // The old failure has to be gone before the next wait, or that wait would be met at once
    // without a second run.
    EXPECT_FALSE(bloc.state().failure);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc.state().failure.has_value(); }, test::kPatience))
        << "the retry runs the worker again";
    EXPECT_TRUE(session->store().isOpen());
}

TEST_F(InitialDownloadScreenTest, BothScenesLightAndDark)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        build(true, {QStringLiteral("main")});
        // The appearance and its palette are set before the screen is built, so its first picture
        // already has the right colours.
        setDarkMode(dark);
        loadPaletteColors();
        signIn(UserType::user);
        InitialDownloadScreen *screen = open();
        ASSERT_NE(screen, nullptr);
        InitialSyncBloc &bloc = screen->bloc();
        save(root.get(), QStringLiteral("initial_door"));
        clock.advance(InitialSyncBloc::kDoorMs);
        // The real run has to be over before messages are played by hand, or its failure could
        // arrive in the middle of them.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bloc.state().failure.has_value(); }, test::kPatience));

        // 41.5 is a half and rounds up to 42%.
        bloc.onWorkerMessage(QStringLiteral(R"({"type":"progress","progress":41.5})"));
        clock.advance(16);
        EXPECT_EQ(screen->percentText(), QStringLiteral("42%"));
        save(root.get(), QStringLiteral("initial_cloud_retry"));

        bloc.onWorkerMessage(QStringLiteral(R"({"type":"finish"})"));
        clock.advance(16);
        EXPECT_EQ(bloc.state().status, InitialStatus::finishRain);
        // The start button is still invisible when the rain begins. After kAfterRainMs the status
        // is end, and a further second lets the button fade in to 1.0.
        EXPECT_EQ(screen->startOpacity(), 0.0);
        clock.advance(InitialSyncBloc::kAfterRainMs);
        EXPECT_EQ(bloc.state().status, InitialStatus::end);
        clock.advance(1000);
        EXPECT_EQ(screen->startOpacity(), 1.0);
        save(root.get(), QStringLiteral("initial_after_rain"));

        screen->startButton()->tapped();
        clock.advance(16);
        EXPECT_TRUE(tabs->isActivated());
        EXPECT_NE(root->findChild<QWidget *>(QStringLiteral("probe:main")), nullptr);
        // Called by hand so that the dark round starts from a fresh build.
        TearDown();
    }
}

} // namespace
} // namespace dv
