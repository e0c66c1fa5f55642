/*
 * Checks how a launch text is parsed and carried out, and how closing the main window is
 * confirmed. The parser is fed plain strings, while the launch fixture builds a shell and passes
 * whole texts to handleLaunchAction, then reads the outcome from the pending action, the desktop
 * tab's navigator and the recorded search openings. The window fixture puts the same kind of shell
 * inside a MainWindow and answers the exit dialog with keys and clicks. Navigation and the opening
 * dialog are read only after settle(), and a dismissed dialog is gone only after the manual clock
 * has been advanced.
 */
#include "ShellFixture.h"

#include "common/desktop/DesktopTab.h"
#include "common/dialogs/ExitConfirmation.h"
#include "common/text/AppText.h"
#include "repositories/AccessRights.h"
#include "shell/LaunchActions.h"
#include "shell/MainWindow.h"
#include "shell/RouteNavigator.h"
#include "shell/WindowClose.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>

namespace dv {
namespace {

TEST(LaunchText, OnlyTheShapeNumberHashSchemeActionIsRead)
{
    struct Case {
        const char *text;
        bool read;
        qint64 number;
        const char *action;
    };
    const Case cases[] = {
        {"0#dravonel://start_new_file", true, 0, "start_new_file"},
        {"1#widget://start_search", true, 1, "start_search"},
        {"17#a://b://c", true, 17, "b://c"},
        {"", false, 0, ""},
        {"start_search", false, 0, ""},
        {"1#start_search", false, 0, ""},
        {"#x://start_search", false, 0, ""},
        {"one#x://start_search", false, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto launch = parseLaunchText(QString::fromUtf8(c.text));
        ASSERT_EQ(launch.has_value(), c.read);
        // A refused text has no number or action, and reading them would dereference an empty
        // optional.
        if (!launch)
            continue;
        EXPECT_EQ(launch->number, c.number);
        EXPECT_EQ(launch->action, QString::fromUtf8(c.action));
    }
}

class LaunchTest : public test::ShellTest {
protected:
    void SetUp() override
    {
        build(true, {QStringLiteral("splash"), QStringLiteral("file")});
        // The opener outlives one test and captures this fixture, so TearDown has to clear it.
        // Recording the context widget instead of opening a search lets a test count the openings
        // and see where each was asked for.
        setFileCodeSearchOpener([this](QWidget *context) {
            searches << context;
        });
        AppGlobals::setPendingLaunchAction(std::nullopt);
    }
    void TearDown() override
    {
        // Cleared before the base tears the shell down, so that neither a callback into a dead
        // fixture nor a leftover action reaches the next test.
        setFileCodeSearchOpener({});
        AppGlobals::setPendingLaunchAction(std::nullopt);
        ShellTest::TearDown();
    }
    RouteNavigator *home() { return RouteNavigator::of(tabs->tab(QStringLiteral("desktop"))->navigator()); }

    QList<QWidget *> searches;
};

// With number 0 the action is only parked: the depth stays 1 because no page was pushed. The test
// then plays the main page's part and runs the parked action itself.
TEST_F(LaunchTest, NumberZeroKeepsTheActionForTheMainPage)
{
    signIn(UserType::user);
    handleLaunchAction(QStringLiteral("0#dravonel://start_new_file"));
    test::settle();
    EXPECT_EQ(AppGlobals::pendingLaunchAction(), QStringLiteral("start_new_file"));
    EXPECT_EQ(home()->depth(), 1);
    // What the main page does once it has loaded.
    runLaunchAction(home()->currentPage(), AccessRights::ofCurrentUser(session->store()),
                    *AppGlobals::pendingLaunchAction());
    test::settle();
    EXPECT_EQ(home()->path(), u"/file");
    // Both "start" actions for new entries open the same "/file" route, and only the query tells
    // them apart: page_type 0 here, 1 for start_new_request in the next test.
    EXPECT_EQ(routeText(dynamic_cast<test::ProbePage *>(home()->currentPage())->request.value), u"{\"page_type\":0}");
}

TEST_F(LaunchTest, OtherNumbersRunAtOnceForTheSignedInAccount)
{
    // Without an account the action is dropped, not parked. The count of exactly 1 after the later
    // sign-in shows that this first call was not made up for.
    handleLaunchAction(QStringLiteral("1#dravonel://start_search"));
    EXPECT_TRUE(searches.isEmpty()) << "nobody is signed in";

    signIn(UserType::user);
    handleLaunchAction(QStringLiteral("1#dravonel://start_search"));
    ASSERT_EQ(searches.size(), 1);
    EXPECT_EQ(searches[0], tabs->tab(QStringLiteral("desktop"))->navigator());

    handleLaunchAction(QStringLiteral("1#dravonel://unknown"));
    handleLaunchAction(QStringLiteral("not a launch text"));
    test::settle();
    // An unknown action and an unreadable text change nothing: no search, no page, no pending
    // action.
    EXPECT_EQ(searches.size(), 1);
    EXPECT_EQ(home()->depth(), 1);
    EXPECT_FALSE(AppGlobals::pendingLaunchAction());

    handleLaunchAction(QStringLiteral("2#dravonel://start_new_request"));
    test::settle();
    EXPECT_EQ(home()->path(), u"/file");
    EXPECT_EQ(routeText(dynamic_cast<test::ProbePage *>(home()->currentPage())->request.value), u"{\"page_type\":1}");
}

TEST_F(LaunchTest, AnAgentWithoutTheRightToAddIsRefused)
{
    signIn(UserType::agent, 0);
    handleLaunchAction(QStringLiteral("1#dravonel://start_new_file"));
    test::settle();
    EXPECT_EQ(home()->depth(), 1);
}

class WindowCloseTest : public test::ShellTest {
protected:
    void SetUp() override
    {
        build(true);
        window = new MainWindow;
        window->setCentralWidget(root.release());
        // The window now owns the root, yet the fixture's pointer is set to it again so that
        // inherited code using root keeps working. Until TearDown there are two owners.
        root.reset(qobject_cast<AppRoot *>(window->centralWidget()));
        window->resize(1200, 800);
        window->show();
        AppRoot::instance()->listenToWindow(window);
    }
    void TearDown() override
    {
        // The second ownership must be given up first, since deleting the window deletes its
        // central widget too and the root would otherwise be deleted twice.
        root.release();
        delete window;
        ShellTest::TearDown();
    }
    // Looked up anew on each call and null when no dialog is open, which is how the tests notice
    // that it has gone. Don't keep the pointer across a dismissal.
    ExitConfirmation *openDialog() { return window->findChild<ExitConfirmation *>(); }
    QStringList dialogTexts()
    {
        QStringList texts;
        for (auto *text : openDialog()->findChildren<AppText *>())
            texts << text->text();
        return texts;
    }

    MainWindow *window = nullptr;
    test::ManualAnimationClock clock;
};

TEST_F(WindowCloseTest, ClosingAsksAndOnlyYesDestroysTheWindow)
{
    // The close request only brings up the question, so the window has to stay visible until yes
    // is pressed.
    window->close();
    test::settle();
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dialogTexts(), (QStringList{QStringLiteral("تایید خروج"),
                                          QStringLiteral("آیا مطمئن هستید که می\u200Cخواهید برنامه را ببندید؟")}));
    EXPECT_EQ(openDialog()->noButton()->accessibleName(), u"خیر");

    // Dismissed with Escape: no answer, the window stays.
    QTest::keyClick(openDialog(), Qt::Key_Escape);
    clock.advanceBy(1000);
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_TRUE(window->isVisible());

    window->close();
    test::settle();
    QTest::mouseClick(openDialog()->noButton(), Qt::LeftButton);
    clock.advanceBy(1000);
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_TRUE(window->isVisible());

    window->close();
    test::settle();
    QTest::mouseClick(openDialog()->yesButton(), Qt::LeftButton);
    clock.advanceBy(1000);
    // The window is still read here and deleted in TearDown, so pressing yes may hide it but must
    // not have freed it by now.
    EXPECT_FALSE(window->isVisible());
}

} // namespace
} // namespace dv
