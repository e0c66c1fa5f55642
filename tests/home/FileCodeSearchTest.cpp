/*
 * Drives the file search dialog inside a signed-in shell, with time moved by a test clock. A test
 * first calls open(), which builds the routes, signs in, goes to the main page and stores two
 * files. It then shows the dialog over the current page and works it through key and mouse events.
 * Results are read from three places: the router's path and arguments, the toasts in the widget
 * tree, and the dialog's own state. Hooks, dark mode and open dialogs outlive a single step, so
 * tests put them back.
 */
#include "ScreenPictures.h"
#include "ShellFixture.h"
#include "TestClock.h"

#include "common/controls/Buttons.h"
#include "common/controls/TextFields.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/ModalRoute.h"
#include "common/messages/AppToast.h"
#include "common/routing/RouteArguments.h"
#include "common/text/AppText.h"
#include "services/files/QuickActions.h"
#include "filter/FileCodeSearchDialog.h"
#include "repositories/AccessRights.h"
#include "repositories/FileRepository.h"
#include "shell/LaunchActions.h"
#include "shell/RouteNavigator.h"
#include "shell/TaskbarActions.h"
#include "store/AgentAccess.h"
#include "store/entities/File.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtTest/QTest>

using namespace dv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Holds the signed-in user and the two stored files, so that tests can state expected routes and
// rights in terms of their ids.
class FileCodeSearchTest : public test::ShellTest {
protected:
    // The order matters: routes must exist before the sign-in and the move to the main page, and
    // the files need the account that the sign-in creates. The 400 ms let the page change finish
    // before the path is checked.
    void open(UserType type, qint64 access = 0)
    {
        build(false, {u"splash"_s, u"main"_s, u"file_details"_s, u"file_list"_s, u"filter"_s});
        me = signIn(type, access);
        goToRoute(router()->currentPage(), u"main"_s);
        clock.advance(400);
        ASSERT_EQ(router()->path(), u"/main"_s);
        auto files = ServiceLocator::get<FileRepository>(session->store());
        const auto account = files->currentAccount();
        ASSERT_TRUE(account);
        // Stores one file for the current account and returns it after the put, because a test
        // later compares the opened route with the id of mine.
        const auto add = [&](qint64 code, bool isPrivate, qint64 agent) {
            File file;
            file.serverId = u"f-"_s + QString::number(code);
            file.autoCode = code;
            file.tradeType = 1;
            file.propertyType = 50;
            file.isPrivate = isPrivate;
            file.user.setTargetId(account->id);
            file.agent.setTargetId(agent);
            files->put(file);
            return file;
        };
        mine = add(123, false, me.id);
        // The offset of 100 gives the file an agent id that differs from the signed-in user's, so
        // for an agent this private file belongs to somebody else.
        othersPrivate = add(77, true, me.id + 100);
    }
    // The dialog hook is global and would leak into the next test. Open dialogs are deleted while
    // the shell still stands. Two tests call this themselves and the framework calls it again
    // afterwards, hence the check of root.
    void TearDown() override
    {
        setFileCodeSearchDialog({});
        if (root)
            for (auto *route : ModalRoute::openRoutes(root.get()))
                delete route;
        test::ShellTest::TearDown();
    }
    RouteNavigator *router() const { return qobject_cast<RouteNavigator *>(root->application()); }
    QWidget *home() const { return router()->currentPage(); }
    AppDialog *openDialog()
    {
        AppDialog *dialog = FileCodeSearchDialog::show(home());
        clock.advance(400);
        return dialog;
    }
    // Collects the texts of the toasts still in the widget tree, older ones included, so a test
    // looking for a new toast has to compare counts.
    QStringList toasts() const
    {
        QStringList texts;
        for (ToastEntry *entry : root->findChildren<ToastEntry *>())
            texts << entry->toast().text;
        return texts;
    }
    // Adds to the text already in the field. The keys go through the line edit's normal input
    // handling, so characters that the current mode refuses are dropped as they would be for a
    // user.
    void type(AppDialog *dialog, const QString &text)
    {
        AppTextField *field = FileCodeSearchDialog::partsOf(dialog).field;
        ASSERT_TRUE(field);
        field->lineEdit()->setFocus();
        // One character at a time, as a keyboard of any script types.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field->lineEdit(), &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field->lineEdit(), &release);
        }
    }
    void find(AppDialog *dialog)
    {
        QTest::mouseClick(FileCodeSearchDialog::partsOf(dialog).find, Qt::LeftButton);
        clock.advance(400);
    }

    test::TestClock clock;
    User me;
    File mine;
    File othersPrivate;
};

TEST_F(FileCodeSearchTest, ACodeInPersianDigitsOpensTheFilesDetails)
{
    open(UserType::user);
    // A QPointer turns null when the dialog is deleted, so the later check of it proves that the
    // dialog outlived the page change.
    QPointer<AppDialog> dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->titleText()->text(), u"جستجو"_s);
    EXPECT_EQ(dialog->options().width, 550);
    EXPECT_FALSE(dialog->searchField());
    // Four characters are typed and three arrive: the leading space is refused in code mode. The
    // Persian digits then find the file stored with the code 123.
    type(dialog, u" ۱۲۳"_s);
    EXPECT_EQ(FileCodeSearchDialog::partsOf(dialog).field->text(), u"۱۲۳"_s) << "digits only, of any script";
    find(dialog);
    EXPECT_EQ(router()->path(), u"/main/file_list/file_details"_s);
    const auto params = routeArgument(router()->location(), u"params"_s);
    ASSERT_TRUE(params);
    EXPECT_EQ(*params, jsonText(fileDetailsArguments(mine.id)));
    ASSERT_TRUE(dialog) << "the dialog stays under the page";
    EXPECT_FALSE(dialog->isVisible()) << "not drawn over the details it opened";
    router()->goBack();
    clock.advance(400);
    EXPECT_TRUE(dialog->isVisible()) << "back with the page it was opened on";
    EXPECT_EQ(FileCodeSearchDialog::partsOf(dialog).field->text(), u"۱۲۳"_s);
}

// Opened over the splash by a launch action, the dialog stays when the splash gives way
// to the next page: only a page pushed above its own hides it.
TEST_F(FileCodeSearchTest, APageReplacingItsOwnKeepsTheDialogShown)
{
    open(UserType::user);
    QPointer<AppDialog> dialog = openDialog();
    ASSERT_TRUE(goToRoute(home(), u"file_list"_s));
    clock.advance(400);
    // Depth 1 shows that the page was replaced. A pushed page would make it 2 and hide the dialog.
    EXPECT_EQ(router()->depth(), 1);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(FileCodeSearchTest, CodesThatFindNothingSaySoAndKeepTheDialog)
{
    open(UserType::agent);
    QPointer<AppDialog> dialog = openDialog();
    struct Case {
        QString typed;
        const char *why;
    };
    // The code 77 does exist in the store, yet it gets the same answer as 999, so the message does
    // not reveal another agent's private file.
    const Case cases[] = {{QString(), "empty"}, {u"999"_s, "no such code"}, {u"77"_s, "another agent's private file"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Sets the whole text, because type() would append to the code of the previous case.
        FileCodeSearchDialog::partsOf(dialog).field->setText(c.typed);
        // Toasts of earlier cases may still be in the tree, so the check is for exactly one more.
        const qsizetype before = toasts().count(u"فایلی با این کد پیدا نشد!"_s);
        find(dialog);
        EXPECT_EQ(toasts().count(u"فایلی با این کد پیدا نشد!"_s), before + 1);
        EXPECT_EQ(router()->path(), u"/main"_s);
        EXPECT_TRUE(dialog);
    }
}

TEST_F(FileCodeSearchTest, AnIdentifierOpensTheListOfItsFilesAndModesKeepTheText)
{
    open(UserType::user);
    QPointer<AppDialog> dialog = openDialog();
    type(dialog, u"12"_s);
    QTest::mouseClick(FileCodeSearchDialog::partsOf(dialog).identifierMode, Qt::LeftButton);
    clock.advance(100);
    EXPECT_EQ(FileCodeSearchDialog::modeOf(dialog), FileCodeSearchDialog::Mode::byIdentifier);
    EXPECT_EQ(FileCodeSearchDialog::partsOf(dialog).field->text(), u"12"_s) << "switching keeps the text";
    // Identifier mode accepts the letter and the trailing space, so the field now holds "12ب۳ ".
    // The Return key must search just as the button does.
    type(dialog, u"ب۳ "_s);
    QTest::keyClick(FileCodeSearchDialog::partsOf(dialog).field->lineEdit(), Qt::Key_Return);
    clock.advance(400);
    EXPECT_EQ(router()->path(), u"/main/file_list"_s);
    EXPECT_EQ(routeArgument(router()->location(), u"query"_s), jsonText(codeSearchFileListArguments(u"12ب۳"_s)))
        << "trimmed, its digits as typed";
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->isVisible());
    router()->goBack();
    clock.advance(400);
    QTest::mouseClick(FileCodeSearchDialog::partsOf(dialog).codeMode, Qt::LeftButton);
    clock.advance(100);
    EXPECT_EQ(FileCodeSearchDialog::modeOf(dialog), FileCodeSearchDialog::Mode::byCode);
    // Trimming applied to the query alone: the field still has its space, and going back to code
    // mode does not strip the letter.
    EXPECT_EQ(FileCodeSearchDialog::partsOf(dialog).field->text(), u"12ب۳ "_s);
}

TEST_F(FileCodeSearchTest, AdvancedSearchNeedsItsRight)
{
    struct Case {
        UserType type;
        qint64 access;
        bool offered;
    };
    // An agent needs the advancedSearch bit, while an account holder gets the button with no bits
    // set. Without the right the button is not created, so its pointer is null.
    const Case cases[] = {{UserType::agent, 0, false},
                          {UserType::agent, qint64(AgentAccess::advancedSearch), true},
                          {UserType::user, 0, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.access);
        open(c.type, c.access);
        AppDialog *dialog = openDialog();
        AppButton *advanced = FileCodeSearchDialog::partsOf(dialog).advanced;
        EXPECT_EQ(advanced != nullptr, c.offered);
        if (advanced) {
            QTest::mouseClick(advanced, Qt::LeftButton);
            clock.advance(400);
            EXPECT_EQ(router()->path(), u"/main/filter"_s);
            EXPECT_EQ(routeArgument(router()->location(), u"query"_s), jsonText(filterPageArguments()));
        }
        for (auto *route : ModalRoute::openRoutes(root.get()))
            delete route;
        // Ends this shell so that the next case can sign in as another user in a fresh one.
        TearDown();
    }
}

// Pictures of the dialog in both modes, light and dark.
TEST_F(FileCodeSearchTest, Pictures)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        open(UserType::user);
        // The mode is set and the palette loaded before the dialog is created, so that it is drawn
        // in the new colours from the start.
        setDarkMode(dark);
        loadPaletteColors();
        AppDialog *dialog = openDialog();
        type(dialog, u"۱۲۳"_s);
        clock.advance(300);
        test::saveScreen(root.get(), u"code_search_code"_s);
        QTest::mouseClick(FileCodeSearchDialog::partsOf(dialog).identifierMode, Qt::LeftButton);
        clock.advance(300);
        EXPECT_EQ(FileCodeSearchDialog::modeOf(dialog), FileCodeSearchDialog::Mode::byIdentifier);
        test::saveScreen(root.get(), u"code_search_identifier"_s);
        TearDown();
    }
    // The mode and palette are global, so later tests would otherwise run dark.
    setDarkMode(false);
    loadPaletteColors();
}

TEST_F(FileCodeSearchTest, TheOpenersReachTheDialog)
{
    open(UserType::user);
    // No hook is set at this point, so the opener has to answer with a toast and leave no route
    // open.
    showFileCodeSearchDialog(home());
    clock.advance(400);
    EXPECT_TRUE(toasts().contains(kFileCodeSearchUnavailableText.toString())) << "no dialog set: it says so";
    EXPECT_TRUE(ModalRoute::openRoutes(root.get()).isEmpty());

    setFileCodeSearchDialog([](QWidget *context) { FileCodeSearchDialog::show(context); });
    setFileCodeSearchOpener(&showFileCodeSearchDialog);
    showFileCodeSearchDialog(home());
    clock.advance(400);
    const auto routes = ModalRoute::openRoutes(root.get());
    ASSERT_EQ(routes.size(), 1);
    auto *dialog = qobject_cast<AppDialog *>(routes[0]);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->titleText()->text(), u"جستجو"_s);
    // Removed so that the count of one further down can come only from the launch action.
    delete dialog;

    // The launch action "start_search" goes through the same opener.
    runLaunchAction(home(), AccessRights::ofCurrentUser(session->store()), u"start_search"_s);
    clock.advance(400);
    ASSERT_EQ(ModalRoute::openRoutes(root.get()).size(), 1);
    EXPECT_TRUE(qobject_cast<AppDialog *>(ModalRoute::openRoutes(root.get())[0]));
    // TearDown() clears the dialog hook but not this opener, so the test resets it.
    setFileCodeSearchOpener({});
}

} // namespace
