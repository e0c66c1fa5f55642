/*
 * Checks the settings menu: which entries each role sees, where they lead, and which dialogs,
 * addresses and copied texts they produce. Entries are known by their numeric codes; a test either
 * clicks the row with a code or passes the code to the page's onMenuItem(). What follows is read
 * from the router, from the modal routes above the root, from the recorded addresses or from the
 * clipboard. Loops over several entries return to the first page after each round, so that every
 * round starts from the same depth.
 */
#include "SettingsFixture.h"

#include "common/controls/Buttons.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/ListDialogs.h"
#include "common/dialogs/Sheets.h"
#include "common/text/AppText.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsColumn.h"
#include "settings/appearance/AppearanceSettingsPage.h"
#include "settings/menu/AboutProductDialog.h"
#include "settings/menu/SettingsPage.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QScrollArea>

namespace dv {
namespace {

using test::ProbePage;

class SettingsMenuTest : public test::SettingsTest {
protected:
    SettingsPage *openSettings() { return openPage<SettingsPage>(QStringLiteral("settings")); }
    // Lists the codes card by card in the order shown, so a comparison checks the order and the
    // grouping as well as the presence. A row without a code counts as -1.
    static QList<int> codesOf(SettingsPage &page)
    {
        QList<int> codes;
        for (int card = 0; card < page.cards().size(); ++card) {
            for (ListDialogRow *row : page.rowsOf(card))
                codes.append(row->item().value.value_or(-1));
        }
        return codes;
    }
    // Null when no card has the code. A row without a code never matches, not even for -1, because
    // an empty optional is not equal to a number.
    ListDialogRow *rowOf(SettingsPage &page, int code)
    {
        for (int card = 0; card < page.cards().size(); ++card) {
            for (ListDialogRow *row : page.rowsOf(card)) {
                if (row->item().value == code)
                    return row;
            }
        }
        return nullptr;
    }
    // Returns the first open route of the wanted type, or null. Dialogs and sheets are different
    // types, so a test can show that one has closed and the other has opened.
    template <class Route>
    Route *openRoute() const
    {
        for (ModalRoute *route : ModalRoute::openRoutes(root.get())) {
            if (auto *found = qobject_cast<Route *>(route))
                return found;
        }
        return nullptr;
    }
};

// Codes 5 and 8 make the difference: the main account and a vice-manager see them, an agent and a
// secretary do not. The remaining nine are the same for all four.
TEST_F(SettingsMenuTest, TheManagersEntriesFollowTheRole)
{
    // Given in the order shown and not sorted: 12 stands before 11.
    const QList<int> everyone = {1, 2, 3, 4, 7, 9, 10, 12, 11};
    const QList<int> managers = {1, 2, 3, 4, 5, 7, 8, 9, 10, 12, 11};
    struct Case {
        const char *who;
        UserType type;
        AgentType agentType;
        QList<int> codes;
    };
    const Case cases[] = {
        {"the main account", UserType::user, AgentType::agent, managers},
        {"a vice-manager", UserType::agent, AgentType::viceManager, managers},
        {"an agent", UserType::agent, AgentType::agent, everyone},
        {"a secretary", UserType::agent, AgentType::secretary, everyone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.who);
        // Empties the store so that the user of the previous round does not remain beside the new
        // one.
        session->store().reset();
        signIn(c.type, c.agentType);
        SettingsPage *page = openSettings();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(codesOf(*page), c.codes);
        ASSERT_EQ(page->cards().size(), 3);
        EXPECT_EQ(page->cards()[0]->titleText()->text(), SettingsPage::kAppSection);
        EXPECT_EQ(page->cards()[1]->titleText()->text(), SettingsPage::kAccountSection);
        EXPECT_EQ(page->cards()[2]->titleText()->text(), SettingsPage::kContactSection);
        // Every entry shows its icon: a name the icon font does not know draws nothing.
        for (int card = 0; card < 3; ++card) {
            for (ListDialogRow *row : page->rowsOf(card))
                EXPECT_FALSE(row->item().icon.value_or(AppIcon()).isNull()) << row->item().title.toStdString();
        }
        router()->popToFirst();
        clock.advance(400);
    }
}

// The name of the page reached proves the route. For a route that takes an argument, the probe's
// recorded request proves the argument too.
TEST_F(SettingsMenuTest, EntriesOpenTheirRoutesWithTheirArguments)
{
    signIn(UserType::user);
    struct Case {
        int code;
        const char *page;
        const char *query; // the route's "query" text, when it takes one
    };
    const Case cases[] = {
        {1, "probe:customize_form", nullptr},
        {2, "appearanceSettingsPage", nullptr},
        {3, "probe:lock", nullptr},
        {5, "probe:device_list", "{}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        SettingsPage *page = openSettings();
        ASSERT_NE(page, nullptr);
        ListDialogRow *row = rowOf(*page, c.code);
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(row, Qt::LeftButton);
        clock.advance(400);
        EXPECT_EQ(currentRoute(), QString::fromUtf8(c.page));
        // Only the route with an expected query is a probe whose value is read; the others leave
        // the pointer null and skip this.
        if (c.query) {
            auto *probe = dynamic_cast<ProbePage *>(currentPage());
            ASSERT_NE(probe, nullptr);
            EXPECT_EQ(routeText(probe->request.value), QString::fromUtf8(c.query));
        }
        router()->popToFirst();
        clock.advance(400);
    }
}

// Codes 0, 6, 13 and -1 belong to no entry. They must open neither a page, nor a dialog, nor an
// address.
TEST_F(SettingsMenuTest, AnUnknownCodeDoesNothing)
{
    signIn(UserType::user);
    SettingsPage *page = openSettings();
    const int depth = router()->depth();
    for (int code : {0, 6, 13, -1}) {
        page->onMenuItem(code);
        clock.advance(400);
    }
    EXPECT_EQ(router()->depth(), depth);
    EXPECT_TRUE(ModalRoute::openRoutes(root.get()).isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(SettingsMenuTest, HelpTermsAndTheAboutButtonsOpenTheirAddresses)
{
    signIn(UserType::user);
    SettingsPage *page = openSettings();
    // Codes 9 and 12 go straight to the handler, while 10 is clicked on its row, so both ways into
    // the menu are used.
    page->onMenuItem(9);
    page->onMenuItem(12);
    EXPECT_EQ(opened, (QStringList{test::kHelpUrl, test::kTermsUrl}));

    // Cleared so that the list compared below holds the about buttons' addresses alone, in the
    // order of the clicks.
    opened.clear();
    QTest::mouseClick(rowOf(*page, 10), Qt::LeftButton);
    clock.advance(400);
    auto *about = openRoute<AppDialog>();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->titleText()->text(), AboutProductDialog::kTitle);
    for (const char *name : {"aboutSupportChat", "aboutNewsChannel", "aboutMail"}) {
        auto *button = about->findChild<AppIconButton *>(QString::fromUtf8(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_EQ(opened, (QStringList{test::kChatUrl, test::kChannelUrl, QStringLiteral("mailto:") + test::kSupportMail}));
}

// The body takes three quarters of the window's height, cut to whole pixels, and at most 560: 600
// gives 450, 746 gives 559.5 and so 559, and 760 would give 570 but stops at 560.
TEST_F(SettingsMenuTest, TheAboutDialogFitsItsBodyToTheWindow)
{
    struct Case {
        int windowHeight;
        int bodyHeight;
    };
    for (const Case c : {Case{600, 450}, Case{746, 559}, Case{760, 560}, Case{1200, 560}}) {
        SCOPED_TRACE(c.windowHeight);
        EXPECT_EQ(AboutProductDialog::bodyHeight(c.windowHeight), c.bodyHeight);
    }
    const QString text = AboutProductDialog::aboutText();
    EXPECT_EQ(text.count(u"\n\n"_qs), 1) << "two paragraphs";
    EXPECT_GT(text.size(), 700);
    EXPECT_LT(text.size(), 1100);

    signIn(UserType::user);
    SettingsPage *page = openSettings();
    page->onMenuItem(10);
    clock.advance(400);
    auto *about = openRoute<AppDialog>();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->options().width, 550);
    auto *body = about->findChild<QScrollArea *>(QStringLiteral("aboutBody"));
    ASSERT_NE(body, nullptr);
    // The root is 760 high, so the body stands at its upper limit.
    EXPECT_EQ(body->height(), 560);
    // The dialog stands inside the window, its buttons reachable.
    const QRect card(about->card()->mapTo(root.get(), QPoint(0, 0)), about->card()->size());
    EXPECT_TRUE(root->rect().contains(card));
}

TEST_F(SettingsMenuTest, TheInvitationIsCopiedWithTwoLineBreaksAndTheDownloadAddress)
{
    signIn(UserType::agent);
    SettingsPage *page = openSettings();
    // An earlier text would end the wait below at once, before this entry has copied anything.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(rowOf(*page, 11), Qt::LeftButton);
    const QString expected = SettingsPage::kInvitation + QStringLiteral("\n\n") + test::kDownloadUrl;
    EXPECT_TRUE(QTest::qWaitFor([] { return !QGuiApplication::clipboard()->text().isEmpty(); }, 5000));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    EXPECT_TRUE(expected.contains(u"به نوعی  یک"_qs)) << "the double space stays";
    // The toast is waited for separately, because the text being on the clipboard does not show
    // that the message is up as well.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !toastTexts().isEmpty(); }, 5000));
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("متن مورد نظر با موفقیت کپی شد")});
}

// The exporter is looked for as a named object inside the dialog, which tells the two dialogs
// apart without relying on their texts.
TEST_F(SettingsMenuTest, TheExportEntriesOpenTheirDialogs)
{
    signIn(UserType::user);
    struct Case {
        int code;
        const char *exporter;
    };
    for (const Case c : {Case{7, "excelExporter"}, Case{8, "vcfExporter"}}) {
        SCOPED_TRACE(c.code);
        SettingsPage *page = openSettings();
        QTest::mouseClick(rowOf(*page, c.code), Qt::LeftButton);
        clock.advance(400);
        auto *dialog = openRoute<AppDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_NE(dialog->findChild<QObject *>(QString::fromUtf8(c.exporter)), nullptr);
        // Closes the dialog by deleting it, so that the next round cannot find this one in place
        // of its own.
        delete dialog;
        router()->popToFirst();
        clock.advance(400);
    }
}

// Above 700 the spare width is split evenly: 1000 leaves 300 and so 150 on each side, 1600 leaves
// 900 and so 450. At 701 half a pixel is left, which counts as no margin.
TEST_F(SettingsMenuTest, TheCardsStayInAColumnAtMostSevenHundredWide)
{
    signIn(UserType::user);
    SettingsPage *page = openSettings();
    struct Case {
        int width;
        int margin;
    };
    for (const Case c : {Case{1000, 150}, Case{701, 0}, Case{700, 0}, Case{520, 0}, Case{1600, 450}}) {
        SCOPED_TRACE(c.width);
        root->resize(c.width, 760);
        test::TestClock::settle();
        QWidget *card = page->cards()[0];
        const QWidget *content = card->parentWidget();
        // The column's width is what the page leaves beside its scroll bar.
        const int margin = SettingsColumn::sideMargin(content->width());
        // Whether there is a margin at all has to agree exactly; its size may differ by up to 8,
        // since the scroll bar takes its width from the column. A bar of 14 would turn 150 into
        // (986 - 700) / 2 = 143.
        EXPECT_EQ(margin > 0, c.margin > 0);
        EXPECT_NEAR(margin, c.margin, 8);
        EXPECT_EQ(card->x(), margin);
        // QRect's right() is the last column inside the rectangle, one less than x plus width,
        // hence the extra 1.
        EXPECT_EQ(content->width() - card->geometry().right() - 1, margin);
        EXPECT_EQ(card->width(), margin > 0 ? SettingsColumn::kMaxWidth : content->width());
    }
}

// Takes both entries of the restart list as far as their confirmation and refuses each time. The
// user, the synced mark and the assets version then have to be what they were.
TEST_F(SettingsMenuTest, TheRestartDialogOffersBothActionsAndCancellingChangesNothing)
{
    const User me = signIn(UserType::user);
    AppPreferences preferences;
    // A recognisable value that has to survive both refusals.
    preferences.writeAssetsVersion(7);
    SettingsPage *page = openSettings();
    page->onMenuItem(4);
    clock.advance(400);
    auto *list = openRoute<AppDialog>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->titleText()->text(), SettingsPage::kRestartTitle);
    const QList<ListDialogRow *> rows = list->findChildren<ListDialogRow *>();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->item().title, SettingsPage::kRefreshEntry);
    EXPECT_EQ(rows[1]->item().title, SettingsPage::kResetEntry);

    struct Case {
        int position;
        QString animation;
        QStringView message;
    };
    const Case cases[] = {{0, QStringLiteral("/lottie/anim_cloud.json"), SettingsPage::kRefreshQuestion},
                          {1, QStringLiteral("/lottie/anim_reset.json"), SettingsPage::kResetQuestion}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        // The list opened above serves the first round; choosing an entry closes it, so the second
        // round has to open it again.
        if (!openRoute<AppDialog>()) {
            page->onMenuItem(4);
            clock.advance(400);
        }
        QTest::mouseClick(openRoute<AppDialog>()->findChildren<ListDialogRow *>()[c.position], Qt::LeftButton);
        clock.advance(400);
        EXPECT_EQ(openRoute<AppDialog>(), nullptr) << "the list closes";
        auto *sheet = openRoute<MessageSheetRoute>();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->sheet().animationFile, AppGlobals::assetsDirectory() + c.animation);
        EXPECT_EQ(sheet->sheet().title, QStringLiteral("آیا مطمئن هستید؟"));
        EXPECT_EQ(sheet->sheet().message, c.message);
        ASSERT_EQ(sheet->buttons().size(), 2);
        // A button may draw its label without having it as its own text; the sheet's label is
        // compared in that case.
        EXPECT_EQ(sheet->buttons()[0]->text().isEmpty() ? sheet->sheet().firstLabel : sheet->buttons()[0]->text(),
                  QStringLiteral("آره، مطمئنم"));
        EXPECT_EQ(sheet->sheet().secondLabel, QStringLiteral("منصـــرف شدم"));
        // The second button is the refusal.
        QTest::mouseClick(sheet->buttons()[1], Qt::LeftButton);
        clock.advance(1000);
    }
    EXPECT_EQ(currentRoute(), u"settingsPage");
    EXPECT_EQ(users().findCurrentUser()->id, me.id);
    EXPECT_EQ(users().findCurrentUser()->syncData, true);
    EXPECT_EQ(preferences.assetsVersion(), 7);
}

} // namespace
} // namespace dv
