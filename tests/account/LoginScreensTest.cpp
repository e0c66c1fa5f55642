/*
 * Drives the login page as a user would and checks what is then on screen: panel and tile
 * geometry, texts, keyboard focus and the address the terms link opens. A page test opens the
 * page, moves the test clock past the panel wait, adds events to the bloc, waits for the state
 * that the network answer brings, and lets the panels settle before it measures them. The tests
 * written with plain TEST need no page and call the chooser's height, the role line, the choice of
 * the own account and the resend link directly.
 */
#include "LoginFixture.h"

#include "common/text/AppText.h"
#include "platform/EnvConfig.h"
#include "platform/UrlOpener.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <boost/json/parse.hpp>

namespace json = boost::json;

namespace dv {
namespace {

using test::LoginTest;

// The three panels and the chooser, light and dark; with DRAVONEL_SCREENS=<folder>
// each picture is saved.
TEST_F(LoginTest, ScreensLightAndDark)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        test::useAppearance(dark);
        open(false);
        clock.advance(LoginBloc::kPanelWaitMs);
        settlePanels();
        // QRect::bottom() is y + height - 1, hence the + 1. The panel reaches kShownDrop below the
        // view's lower edge, so that strip of it is out of sight; the tile tests subtract the same
        // strip.
        EXPECT_EQ(view().mobilePanel()->geometry().bottom() + 1, view().height() + StepPanel::kShownDrop);
        EXPECT_EQ(view().mobilePanel()->width(), StepPanel::kWidth);
        save(QStringLiteral("login_mobile"));

        page->bloc().add(LoginCodeRequested{QString::fromUtf8(kDual)});
        ASSERT_TRUE(until([&] { return state().codeStepVisible; }));
        settlePanels();
        EXPECT_EQ(view().codeTitle()->text(), QStringLiteral("کد فعالسازی به شماره 09120000004 ارسال شد"));
        save(QStringLiteral("login_code"));

        page->bloc().add(LoginCodeSubmitted{QStringLiteral("123456")});
        ASSERT_TRUE(until([&] { return state().chooserVisible && !state().loading; }));
        settlePanels();
        EXPECT_FALSE(view().codePanel()->isVisible());
        save(QStringLiteral("login_chooser"));
        page.reset();
    }
}

TEST_F(LoginTest, WhileWaitingBothStepButtonsSayWaitAndIgnoreClicks)
{
    open(false);
    clock.advance(LoginBloc::kPanelWaitMs);
    // The answer is held until a request to the path "never" has come; the test sends none, so the
    // bloc stays loading for the checks below.
    ASSERT_TRUE(server.hold(json::parse(R"({"path": "auth/request-code", "until": {"path": "never", "count": 1}})")));
    page->bloc().add(LoginCodeRequested{QString::fromUtf8(kManager)});
    // Read without waiting: the bloc has to mark itself as loading within add(), before an answer
    // can arrive.
    ASSERT_TRUE(state().loading);
    for (auto *button : {view().requestButton(), view().verifyButton()}) {
        EXPECT_EQ(button->labelText()->text(), QStringLiteral("لطفا منتظر بمانید ..."));
        EXPECT_FALSE(button->isEnabled());
    }
    int taps = 0;
    QObject::connect(view().requestButton(), &TapArea::tapped, [&] { ++taps; });
    QTest::mouseClick(view().requestButton(), Qt::LeftButton);
    EXPECT_EQ(taps, 0);
}

TEST_F(LoginTest, AfterAWrongCodeTheBoxesHaveTheKeyboardAgain)
{
    open(false);
    // Qt gives keyboard focus only inside the active window, so the focus checks need the page to
    // be active.
    QApplication::setActiveWindow(page.get());
    clock.advance(LoginBloc::kPanelWaitMs);
    page->bloc().add(LoginCodeRequested{QString::fromUtf8(kManager)});
    ASSERT_TRUE(until([&] { return state().codeStepVisible && !state().loading; }));
    settlePanels();
    EXPECT_EQ(QApplication::focusWidget(), view().codeBoxes()->box(0));

    page->bloc().add(LoginCodeSubmitted{QStringLiteral("111111")});
    // No wait before this check: the focus must already be gone when add() returns, while the
    // request is still open.
    EXPECT_EQ(QApplication::focusWidget(), nullptr) << "the keyboard is put away while the code is checked";
    ASSERT_TRUE(until([&] { return !state().loading; }));
    EXPECT_TRUE(state().codeStepVisible);
    EXPECT_EQ(QApplication::focusWidget(), view().codeBoxes()->box(0)) << "typing goes on at the first box";
}

TEST_F(LoginTest, TheChoosersTilesShowWhole)
{
    // One account alone, and an account with a membership: each tile is seen whole, its
    // picture and its lines inside the chooser.
    for (const char *mobile : {kManager, kDual}) {
        SCOPED_TRACE(mobile);
        open(false);
        clock.advance(LoginBloc::kPanelWaitMs);
        page->bloc().add(LoginCodeRequested{QString::fromUtf8(mobile)});
        ASSERT_TRUE(until([&] { return state().codeStepVisible && !state().loading; }));
        page->bloc().add(LoginCodeSubmitted{QStringLiteral("123456")});
        ASSERT_TRUE(until([&] { return state().chooserVisible && !state().loading; }));
        settlePanels();
        // Delivers pending layout events, so that the tiles have their final geometry when they
        // are measured.
        QApplication::processEvents();
        ASSERT_FALSE(view().tiles().empty());
        const QWidget *panel = view().chooserPanel();
        // The part of the panel inside the view: its lowest kShownDrop pixels hang below the edge,
        // and a tile reaching into them would be cut off.
        const QRect seen = panel->rect().adjusted(0, 0, 0, -StepPanel::kShownDrop);
        for (const AccountTile *tile : view().tiles()) {
            const QRect inPanel(tile->mapTo(panel, QPoint(0, 0)), tile->size());
            EXPECT_EQ(tile->height(), AccountTile::kHeight);
            EXPECT_TRUE(seen.contains(inPanel)) << inPanel.y() << "+" << inPanel.height() << " in " << seen.height();
        }
        const QRect button(view().newAccountButton()->mapTo(panel, QPoint(0, 0)), view().newAccountButton()->size());
        EXPECT_TRUE(seen.contains(button));
        page.reset();
    }
}

TEST_F(LoginTest, TheTermsLinkOpensTheSitesTermsPage)
{
    std::vector<QUrl> opened;
    // The launcher is static and outlives the test. It records addresses instead of opening them,
    // and it must be put back at the end because it refers to the local vector.
    UrlOpener::setLauncher([&](const QUrl &url) {
        opened.push_back(url);
        return true;
    });
    struct Case {
        const char *site;
        const char *address; // nothing opens without a site
    };
    // With or without a closing slash, the site gives one slash before "terms".
    const Case cases[] = {{"https://dravonel.example/", "https://dravonel.example/terms"},
                          {"https://dravonel.example", "https://dravonel.example/terms"},
                          {"", nullptr}};
    open(false);
    auto *terms = view().findChild<QLabel *>(QStringLiteral("terms"));
    ASSERT_NE(terms, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.site);
        opened.clear();
        // The site changes while the page is open, so the link must read the setting when it is
        // activated, not when the page is built.
        EnvConfig::instance().set(LoginView::kTermsSiteKey.toString(), QString::fromUtf8(c.site));
        Q_EMIT terms->linkActivated(QStringLiteral("#"));
        if (c.address) {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0], QUrl(QString::fromUtf8(c.address)));
        } else {
            EXPECT_TRUE(opened.empty());
        }
    }
    UrlOpener::setLauncher({});
}

TEST_F(LoginTest, WhenAddingAnAccountTheChooserStillShowsItsTileWhole)
{
    // The manager is signed in: adding an account offers his own, with the back button.
    signedInManager();
    open(true);
    clock.advance(LoginBloc::kPanelWaitMs);
    // No code is entered here: the chooser comes up by itself on a page opened for adding an
    // account. The tiles belong to the condition because front() below needs one.
    ASSERT_TRUE(until([&] { return state().chooserVisible && !state().loading && !view().tiles().empty(); }));
    settlePanels();
    EXPECT_EQ(chooserContentHeight(), chooserHeight(0, true));
    const QWidget *panel = view().chooserPanel();
    const QRect seen = panel->rect().adjusted(0, 0, 0, -StepPanel::kShownDrop);
    const AccountTile *tile = view().tiles().front();
    // Two levels up from the tile, past the widget that holds it, is the one whose height limits
    // what shows without scrolling.
    const auto *list = tile->parentWidget()->parentWidget();
    EXPECT_GE(list->height(), AccountTile::kHeight) << "the list holds the tile without scrolling";
    EXPECT_TRUE(seen.contains(QRect(tile->mapTo(panel, QPoint(0, 0)), tile->size())));
    for (const QWidget *button : {static_cast<QWidget *>(view().newAccountButton()), static_cast<QWidget *>(view().chooserBackButton())})
        EXPECT_TRUE(seen.contains(QRect(button->mapTo(panel, QPoint(0, 0)), button->size())));
}

TEST(ChooserHeight, GrowsWithTheMembershipsUpToItsCap)
{
    struct Case {
        int links;
        bool addAccount;
        int height;
    };
    // 230 without memberships, 110 more for each, 30 more when adding an account, and at most 580:
    // {2, true} is 230 + 220 + 30 = 480, while {3, true} would be 590 and {5, false} 780, so both
    // stop at 580.
    const Case cases[] = {{0, false, 230}, {1, false, 340}, {0, true, 260}, {2, true, 480}, {3, true, 580}, {5, false, 580}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.links);
        EXPECT_EQ(chooserHeight(c.links, c.addAccount), c.height);
    }
}

TEST(AgencyTile, RoleLineAndOwnAccount)
{
    struct Case {
        std::optional<qint64> type;
        const char *line;
    };
    const Case cases[] = {{0, "کاربر بنگاه | مشاور"}, {1, "کاربر بنگاه | منشی دفتر"}, {2, "کاربر بنگاه | معاون"},
                          {7, ""}, {std::nullopt, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type.value_or(-1));
        EXPECT_EQ(agencyRoleTitle(c.type), QString::fromUtf8(c.line));
    }

    Account own;
    own.id = QStringLiteral("p");
    own.mobile = QStringLiteral("0912");
    Account other = own;
    other.id = QStringLiteral("q");
    other.mobile = QStringLiteral("0935");
    // The reference shares its mobile number with own but has another id, so finding "p" below
    // shows that the id is not what links them.
    Account agentRef = own;
    agentRef.id = QStringLiteral("ref");
    AgentLink link;
    link.agentRef = agentRef;
    // The account that matches the reference wins over the first in the list; without a match the
    // reference itself is returned; without a reference the first account is taken; without either
    // there is none.
    EXPECT_EQ(ownAccountOf(link, {other, own})->id, QStringLiteral("p"));
    EXPECT_EQ(ownAccountOf(link, {other})->id, QStringLiteral("ref"));
    link.agentRef = {};
    EXPECT_EQ(ownAccountOf(link, {other, own})->id, QStringLiteral("q"));
    EXPECT_FALSE(ownAccountOf(link, {}).has_value());
}

TEST(ResendCodeLinkTest, InertForSixtySecondsAfterEachUse)
{
    test::TestClock clock;
    ResendCodeLink link;
    link.show();
    int resent = 0;
    QObject::connect(&link, &ResendCodeLink::resendRequested, [&] { ++resent; });
    EXPECT_EQ(link.label(), QStringLiteral("ارسال مجدد کد"));
    QTest::mouseClick(&link, Qt::LeftButton);
    EXPECT_EQ(resent, 1);
    // The countdown starts at 59 with the click, is 59 - 17 = 42 after 17 seconds and 0 after 42
    // more. At 0 the link still rests for one last second, which makes 17 + 42 + 1 = 60.
    EXPECT_EQ(link.counter(), 59);
    clock.advance(17 * 1000);
    EXPECT_EQ(link.label(), QStringLiteral("ارسال مجدد کد (42)"));
    QTest::mouseClick(&link, Qt::LeftButton);
    EXPECT_EQ(resent, 1);
    clock.advance(42 * 1000);
    EXPECT_EQ(link.counter(), 0);
    EXPECT_FALSE(link.isActive());
    clock.advance(1000);
    EXPECT_TRUE(link.isActive());
    QTest::mouseClick(&link, Qt::LeftButton);
    EXPECT_EQ(resent, 2);
}

} // namespace
} // namespace dv
