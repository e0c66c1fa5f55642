/*
 * Checks the dialogs, sheets and input windows laid over a window, and the fitting of Qt's own
 * dialogs to right-to-left texts. Most tests describe a dialog in an options or state object,
 * present it as a ModalRoute on the fixture's window, let it finish opening, click it and then
 * look at the route and the state object. The clock is stepped by hand, so opening and closing
 * move on only when a test advances it. State objects are held by shared_ptr, which lets a test
 * read or change them while the dialog is shown and show them again later. The tests of Qt's
 * dialogs use no fixture and wait in real time.
 */
#include "KitTestEnvironment.h"
#include "TestClock.h"

#include "common/controls/Buttons.h"
#include "common/controls/CheckControls.h"
#include "common/controls/TextFields.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ExitConfirmation.h"
#include "common/dialogs/FileDialogs.h"
#include "common/dialogs/ListDialogs.h"
#include "common/dialogs/Sheets.h"
#include "common/dialogs/TextInputDialog.h"
#include "common/text/AppText.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace dv {
namespace {

// Gives each test a shown window of 900 by 700. Tests may leave routes open: these are deleted in
// TearDown before the window goes, and the multi-window flag, which is global, is set back to
// true.
class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(900, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        for (auto *route : ModalRoute::openRoutes(&window))
            delete route;
        AppGlobals::setMultiWindowMode(true);
    }

    // Lets the opening animation finish, so that sizes are final before a test measures or clicks.
    // The ASSERT leaves only this helper: when it fails, the calling test is marked as failed but
    // goes on.
    void settle(ModalRoute *route)
    {
        ASSERT_TRUE(clock.advanceUntil([route] { return route->progress() >= 1; }, 3000));
    }
    // Takes a QPointer because it becomes null when the route is deleted; a raw pointer would be
    // left dangling and could not be tested. Gives up after 3000 ms and returns false.
    bool gone(QPointer<ModalRoute> route)
    {
        return clock.advanceUntil([route] { return route.isNull(); }, 3000);
    }
    // Lists the descendants of one type that are not hidden anywhere between themselves and the
    // root.
    template<class T>
    static QList<T *> visible(QWidget *root)
    {
        QList<T *> shown;
        for (auto *w : root->findChildren<T *>()) {
            if (w->isVisibleTo(root))
                shown.append(w);
        }
        return shown;
    }
    // Finds a button by its accessible name and skips hidden ones. It returns nullptr when none
    // matches, which some tests use to prove that a button is missing.
    static QAbstractButton *buttonNamed(QWidget *root, const QString &name)
    {
        for (auto *b : root->findChildren<QAbstractButton *>()) {
            if (b->accessibleName() == name && b->isVisibleTo(root))
                return b;
        }
        return nullptr;
    }

    test::TestClock clock;
    QWidget window;
};

// Builds unticked entries named with numbers from 0, so an entry's label ends in its index in the
// list.
std::shared_ptr<CheckListDialog> checkList(int count)
{
    auto dialog = std::make_shared<CheckListDialog>();
    dialog->title = QStringLiteral("انتخاب مشاورین");
    for (int i = 0; i < count; ++i)
        dialog->entries.append({QStringLiteral("مشاور %1").arg(i), false, {}, {}});
    return dialog;
}

TEST_F(DialogsTest, CheckListSearchFromEightEntries)
{
    auto *seven = CheckListDialog::show(checkList(7), &window);
    EXPECT_EQ(seven->searchField(), nullptr);
    auto *eight = CheckListDialog::show(checkList(8), &window);
    EXPECT_NE(eight->searchField(), nullptr);
    EXPECT_EQ(eight->options().width, 550);
    EXPECT_EQ(eight->options().icon->size, 22);
}

TEST_F(DialogsTest, CheckListHeightFollowsEntriesAndWindow)
{
    // The whole body counts, the submit button and its 5 of space around included.
    struct Case {
        int entries;
        int windowHeight;
        int body;
    };
    // An entry takes 55 and the submit area 65 + 5, up to 0.6 of the window's height. Three
    // entries give 3 * 55 + 70 = 235 and five give 345; twenty would need 1170 and are cut to 0.6
    // * 700 = 420. In a window of 300 even three are cut, to 180.
    const Case cases[] = {
        {3, 700, 235},
        {5, 700, 345},
        {20, 700, 420},
        {20, 800, 480},
        {3, 300, 180},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.entries) + " in " + std::to_string(c.windowHeight));
        // The window is resized before the dialog is shown, so each case is laid out for its own
        // height from the start.
        window.resize(900, c.windowHeight);
        auto *shown = CheckListDialog::show(checkList(c.entries), &window);
        settle(shown);
        QWidget *body = shown->body();
        const auto *list = body->findChild<QScrollArea *>();
        const auto *submit = buttonNamed(body, QStringLiteral("ثبت"));
        ASSERT_NE(submit, nullptr);
        // The list gets what the submit button leaves: for a body of 235 that is 170 + 65.
        EXPECT_EQ(list->height() + submit->height(), c.body);
        EXPECT_EQ(submit->height(), 65);
        EXPECT_LE(body->sizeHint().height(), c.body);
        // The route is removed at once, so that the next case does not open on top of it.
        delete shown;
    }
}

TEST_F(DialogsTest, SelectAllTicksOnlyWhatTheSearchShows)
{
    auto dialog = checkList(9);
    dialog->entries[2].label = QStringLiteral("رضا");
    dialog->entries[5].label = QStringLiteral("رضا احمدی");
    dialog->showSelectAll = true;
    auto *shown = CheckListDialog::show(dialog, &window);
    settle(shown);
    // The field hands on its text and the list is drawn again through events, so they are
    // processed before the result is read.
    shown->searchField()->insert(QStringLiteral("رضا"));
    QApplication::processEvents();
    // shownEntries holds indexes into entries and not copies, so a tick on a filtered row reaches
    // the right entry.
    EXPECT_EQ(dialog->shownEntries, (QList<int>{2, 5}));
    QTest::mouseClick(buttonNamed(shown->body(), CheckListDialog::selectAllLabel()), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(dialog->entries[2].selected);
    EXPECT_TRUE(dialog->entries[5].selected);
    EXPECT_FALSE(dialog->entries[0].selected);
    shown->searchField()->clearText();
    QApplication::processEvents();
    EXPECT_EQ(dialog->shownEntries.size(), 9);
    // The two ticks made under the search stay, but they no longer cover the whole list once all
    // nine entries are shown.
    EXPECT_FALSE(dialog->allShownSelected());
    for (int i : {0, 1, 3, 4, 6, 7, 8})
        EXPECT_FALSE(dialog->entries[i].selected) << i;
}

TEST_F(DialogsTest, SingleSelectKeepsOneAndMarksUsers)
{
    auto dialog = checkList(4);
    dialog->singleSelect = true;
    dialog->showSelectAll = true; // ignored in single-select mode
    bool userMark = false;
    // The callback belongs to one entry and is told its new state, so a caller can follow a single
    // row without comparing the whole list.
    dialog->entries[3].onSelectionMark = [&](bool on) { userMark = on; };
    dialog->entries[0].selected = true;
    dialog->entries[0].initiallySelected = true;
    auto *shown = CheckListDialog::show(dialog, &window);
    settle(shown);
    EXPECT_EQ(buttonNamed(shown->body(), CheckListDialog::selectAllLabel()), nullptr);
    QTest::mouseClick(buttonNamed(shown->body(), QStringLiteral("مشاور 3")), Qt::LeftButton);
    QApplication::processEvents();
    // Ticking entry 3 unticks entry 0: the dialog itself keeps the selection at one.
    EXPECT_FALSE(dialog->entries[0].selected);
    EXPECT_TRUE(dialog->entries[3].selected);
    EXPECT_TRUE(userMark);
    EXPECT_TRUE(dialog->entries[0].initiallySelected) << "the caller's record of the start stays";
    EXPECT_FALSE(dialog->entries[3].initiallySelected);
}

TEST_F(DialogsTest, SubmitClosesThenConfirms)
{
    auto dialog = checkList(3);
    QPointer<ModalRoute> shownWhenConfirmed;
    int confirmed = 0;
    auto *shown = CheckListDialog::show(dialog, &window);
    // Set after the dialog is shown and still called: the action is read from the shared object
    // when the button is clicked, not copied at the opening.
    dialog->onConfirm = [&] {
        ++confirmed;
        shownWhenConfirmed = ModalRoute::topmost(&window);
    };
    settle(shown);
    const auto checks = visible<AppCheckBox>(shown->body());
    ASSERT_EQ(checks.size(), 3);
    QTest::mouseClick(checks[1], Qt::LeftButton);
    QApplication::processEvents();
    QTest::mouseClick(buttonNamed(shown->body(), QStringLiteral("ثبت")), Qt::LeftButton);
    EXPECT_EQ(confirmed, 1);
    // The confirmation runs during the click, and topmost no longer counts the closing list by
    // then, so an action may open its own dialog without finding this one in the way.
    EXPECT_TRUE(shownWhenConfirmed.isNull());
    EXPECT_TRUE(dialog->entries[1].selected);
    EXPECT_TRUE(gone(shown));
}

// The entries have only a title; without a value of their own they answer with their position.
std::shared_ptr<SearchableListDialog> cities(int count)
{
    auto dialog = std::make_shared<SearchableListDialog>();
    dialog->title = QStringLiteral("انتخاب شهر");
    for (int i = 0; i < count; ++i)
        dialog->entries.append({QStringLiteral("City %1").arg(i), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                std::nullopt});
    return dialog;
}

// The search field appears one entry later than in the check list: nine here, eight there. Hiding
// the header takes the divider away as well.
TEST_F(DialogsTest, SearchableListSearchFromNineEntries)
{
    EXPECT_EQ(SearchableListDialog::show(cities(8), &window)->searchField(), nullptr);
    EXPECT_NE(SearchableListDialog::show(cities(9), &window)->searchField(), nullptr);
    auto noHeader = cities(2);
    noHeader->showHeader = false;
    auto *bare = SearchableListDialog::show(noHeader, &window);
    EXPECT_EQ(bare->header(), nullptr);
    EXPECT_EQ(bare->divider(), nullptr);
}

TEST_F(DialogsTest, SearchableListHeightFollowsEntriesAndScreen)
{
    // The cap is the screen's, whatever the window's height.
    const int screen = window.screen()->size().height();
    // Half the screen's height makes the two possible caps differ: on a screen of 800, 0.6 of the
    // screen is 480 but 0.6 of this window only 240.
    window.resize(900, screen / 2);
    // Three rows of 55 make 165. Twenty would make 1100, so the cap decides as long as 0.6 of the
    // screen is less than that.
    const std::pair<int, int> cases[] = {{3, 165}, {20, int(0.6 * screen)}};
    for (const auto &[count, height] : cases) {
        SCOPED_TRACE(count);
        auto *shown = SearchableListDialog::show(cities(count), &window);
        settle(shown);
        EXPECT_EQ(shown->body()->findChild<QScrollArea *>()->height(), height);
        delete shown;
    }
}

TEST_F(DialogsTest, SearchableListAnswersValueOrPosition)
{
    auto dialog = cities(9);
    // Only entry 4 gets a value, so choosing it answers 40 and not 4, while entry 7 below answers
    // its position.
    dialog->entries[4].value = 40;
    QList<int> answers;
    dialog->onSelect = [&](int value) { answers.append(value); };
    auto *shown = SearchableListDialog::show(dialog, &window);
    settle(shown);
    // Persian digits in the search, any case in the titles.
    shown->searchField()->insert(QStringLiteral("city ۴"));
    QApplication::processEvents();
    EXPECT_EQ(dialog->shownEntries, QList<int>{4});
    QTest::mouseClick(buttonNamed(shown->body(), QStringLiteral("City 4")), Qt::LeftButton);
    EXPECT_EQ(answers, QList<int>{40});
    EXPECT_TRUE(gone(shown));
    // The same object is shown a second time. City 7 can be found although the last search had
    // left only entry 4, so the filter does not outlive the dialog.
    auto *again = SearchableListDialog::show(dialog, &window);
    settle(again);
    QTest::mouseClick(buttonNamed(again->body(), QStringLiteral("City 7")), Qt::LeftButton);
    EXPECT_EQ(answers, (QList<int>{40, 7}));
    // A position outside the list answers -1 and does not read past the end.
    EXPECT_EQ(dialog->valueOf(99), -1);
}

// An empty title removes only the title text. The header keeps its height of 55 because it still
// carries the icon and the close control.
TEST_F(DialogsTest, EmptyTitleKeepsIconAndClose)
{
    AppDialogOptions options;
    options.icon = HeaderIcon{AppIcon::mdi(QStringLiteral("pencil"))};
    auto *dialog = AppDialog::present(options, &window);
    ASSERT_NE(dialog->header(), nullptr);
    EXPECT_EQ(dialog->titleText(), nullptr);
    EXPECT_NE(dialog->closeControl(), nullptr);
    EXPECT_EQ(dialog->header()->height(), 55);
}

TEST_F(DialogsTest, CloseControlRunsOnCloseInstead)
{
    int asked = 0;
    AppDialogOptions options;
    options.title = QStringLiteral("ویرایش آگهی");
    // With onClose set, the close control only calls it. The dialog stays open, so whoever sets it
    // has to close the dialog.
    options.onClose = [&] { ++asked; };
    auto *dialog = AppDialog::present(options, &window);
    settle(dialog);
    QTest::mouseClick(dialog->closeControl(), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(dialog->isClosing());
    options.onClose = nullptr;
    auto *plain = AppDialog::present(options, &window);
    settle(plain);
    QTest::mouseClick(plain->closeControl(), Qt::LeftButton);
    EXPECT_TRUE(plain->isClosing());
}

TEST_F(DialogsTest, BarrierClosesOnlyDismissibleDialogs)
{
    AppDialogOptions options;
    options.title = QStringLiteral("قفل برنامه");
    options.barrierDismissible = false;
    options.showClose = false;
    auto *locked = AppDialog::present(options, &window);
    settle(locked);
    // The route covers the window and the card stands in the middle, so a click at 5, 5 falls
    // beside the card, on the barrier.
    QTest::mouseClick(locked, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(locked, Qt::Key_Escape);
    EXPECT_FALSE(locked->isClosing());
    delete locked;

    options.barrierDismissible = true;
    auto *open = AppDialog::present(options, &window);
    settle(open);
    QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(open->isClosing());
    // Opened while the first dialog is still closing; Escape is sent to this one to show that the
    // key dismisses as the barrier does.
    auto *second = AppDialog::present(options, &window);
    settle(second);
    QTest::keyClick(second, Qt::Key_Escape);
    EXPECT_TRUE(second->isClosing());
}

TEST_F(DialogsTest, OpeningTakesTheFocusFromAField)
{
    auto *field = new QLineEdit(&window);
    field->show();
    field->setFocus();
    // Focus moves in an event turn of the window system, however long that takes.
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 10000));
    auto *dialog = AppDialog::present(AppDialogOptions{}, &window);
    // The focus is gone as soon as present returns, before any animation, so keys typed during the
    // opening do not reach the field below.
    EXPECT_FALSE(field->hasFocus());
    settle(dialog);
    EXPECT_FALSE(field->hasFocus());
}

// The options are taken by value because the coroutine's frame lives on after the call returns; a
// reference to a caller's temporary would dangle. The flag behind done must outlive the dialog.
QCoro::Task<> showThenMark(AppDialogOptions options, QWidget *window, bool *done)
{
    co_await AppDialog::show(std::move(options), window);
    *done = true;
}

// Keeps the two effects of the exit question apart: closed counts the runs of the closing action,
// and answer is filled when the question has been answered or dismissed.
QCoro::Task<> askToExit(QWidget *window, int *closed, std::optional<bool> *answer)
{
    *answer = co_await confirmExit(window, [closed] { ++*closed; });
}

TEST_F(DialogsTest, ShowCompletesWhenTheDialogCloses)
{
    bool done = false;
    AppDialogOptions options;
    options.title = QStringLiteral("x");
    // The call comes back at the first suspension with the dialog already open, which is why
    // topmost finds it on the next line.
    auto task = showThenMark(options, &window, &done);
    auto *dialog = qobject_cast<AppDialog *>(ModalRoute::topmost(&window));
    ASSERT_NE(dialog, nullptr);
    settle(dialog);
    EXPECT_FALSE(done);
    dialog->close();
    EXPECT_TRUE(clock.advanceUntil([&] { return done; }, 3000));
}

TEST_F(DialogsTest, ABodyThatFailsShowsWhyInTheDialog)
{
    AppDialogOptions options;
    options.title = QStringLiteral("x");
    // The exception does not leave present. The dialog catches it and shows a text with an error
    // code in place of the body.
    options.body = [](QWidget *, const Redraw &) -> QWidget * { throw std::runtime_error("body failed"); };
    auto *dialog = AppDialog::present(options, &window);
    auto *text = qobject_cast<AppText *>(dialog->body());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), u"خطایی رخ داده است (کد 102)");
}

TEST_F(DialogsTest, ACardWhoseBodyGrowsOrShrinksIsPlacedAgain)
{
    QWidget *extra = nullptr;
    AppDialogOptions options;
    // The builder stores the inner widget in extra, so the test can show and hide it without
    // asking the dialog to redraw.
    options.title = QStringLiteral("x");
    // A body that shows more of itself without a redraw, as a search result appears.
    options.body = [&extra](QWidget *parent, const Redraw &) -> QWidget * {
        auto *body = new QWidget(parent);
        auto *column = new QVBoxLayout(body);
        auto *first = new QWidget(body);
        first->setFixedHeight(40);
        column->addWidget(first);
        extra = new QWidget(body);
        extra->setFixedHeight(200);
        extra->hide();
        column->addWidget(extra);
        return body;
    };
    auto *dialog = AppDialog::present(options, &window);
    settle(dialog);
    const int before = dialog->card()->height();
    struct Step { bool shown; int growth; };
    // The second step returns to the first height, so shrinking is tested as well as growing. The
    // card may be up to 30 taller than the bare growth, which leaves room for the layout's
    // spacing.
    for (const Step step : {Step{true, 200}, Step{false, 0}}) {
        extra->setVisible(step.shown);
        // The layouts pass the change up through posted requests.
        const auto placed = [&] {
            const int height = dialog->card()->height();
            return height >= before + step.growth && height < before + step.growth + 30;
        };
        EXPECT_TRUE(clock.advanceUntil(placed, 200)) << step.shown << ": " << dialog->card()->height();
        EXPECT_TRUE(extra->isVisible() == step.shown);
        // Still centred in the window.
        EXPECT_NEAR(dialog->card()->geometry().center().y(), dialog->rect().center().y(), 1);
    }
}

// Callbacks cannot be compared by what they do, so identity decides. The copy b shares the
// callback of a and is equal; c gets a lambda with the same text but its own identity and is not.
TEST_F(DialogsTest, DialogOptionsCompareByFieldsAndCallbackIdentity)
{
    AppDialogOptions a;
    a.title = QStringLiteral("t");
    a.onSearch = [](const QString &) {};
    AppDialogOptions b = a;
    EXPECT_EQ(a, b);
    b.width = 400;
    EXPECT_FALSE(a == b);
    AppDialogOptions c = a;
    c.onSearch = [](const QString &) {};
    EXPECT_FALSE(a == c);
}

TEST_F(DialogsTest, TextInputSelectsItsTextAndSubmitsUnchanged)
{
    QStringList submitted;
    auto input = std::make_shared<TextInputDialog>(QStringLiteral("نام"), [&](const QString &t) { submitted.append(t); },
                                                   QStringLiteral("ویرایش"));
    input->initialText = QStringLiteral("قدیمی");
    auto *dialog = TextInputDialog::show(input, &window);
    EXPECT_EQ(dialog->options().width, 400);
    settle(dialog);
    auto *line = input->field()->lineEdit();
    ASSERT_NE(line, nullptr);
    // The first click into the field selects the whole initial text, so what is inserted next
    // replaces it.
    QTest::mouseClick(line, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(line->selectedText(), u"قدیمی");
    line->insert(QStringLiteral(" تازه "));
    QTest::mouseClick(buttonNamed(dialog->body(), QStringLiteral("ثبت")), Qt::LeftButton);
    // The spaces at both ends arrive as typed: the dialog does not trim, so a caller that needs
    // trimmed text must do it.
    EXPECT_EQ(submitted, QStringList{QStringLiteral(" تازه ")});
    EXPECT_TRUE(dialog->isClosing());
}

// Neither the close control nor a click on the barrier submits anything. Only the button does, and
// with an empty field it submits one empty string, so callers have to expect that.
TEST_F(DialogsTest, TextInputEmptySubmitAndCloseWithoutSubmit)
{
    QStringList submitted;
    auto input = std::make_shared<TextInputDialog>(QStringLiteral("نام"), [&](const QString &t) { submitted.append(t); },
                                                   QStringLiteral("ویرایش"));
    auto *first = TextInputDialog::show(input, &window);
    settle(first);
    QTest::mouseClick(first->closeControl(), Qt::LeftButton);
    EXPECT_TRUE(gone(first));
    auto *second = TextInputDialog::show(input, &window);
    settle(second);
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(gone(second));
    EXPECT_TRUE(submitted.isEmpty());
    auto *third = TextInputDialog::show(input, &window);
    settle(third);
    QTest::mouseClick(buttonNamed(third->body(), QStringLiteral("ثبت")), Qt::LeftButton);
    EXPECT_EQ(submitted, QStringList{QString()});
}

TEST_F(DialogsTest, TextInputGrowsToItsMaximumLines)
{
    auto input = std::make_shared<TextInputDialog>(QStringLiteral("متن"), [](const QString &) {}, QStringLiteral("یادداشت"));
    // More than one line switches the field from a QLineEdit to a text edit; the single-line input
    // at the end of the test has the QLineEdit.
    input->maxLines = 3;
    auto *dialog = TextInputDialog::show(input, &window);
    settle(dialog);
    auto *field = input->field();
    ASSERT_NE(field->textEdit(), nullptr);
    EXPECT_EQ(field->keyboardType(), KeyboardType::text); // the dialog's own keyboard type
    const int oneLine = field->height();
    // Four lines are set but three are shown: the field grows with its text only up to maxLines.
    field->textEdit()->setPlainText(QStringLiteral("یک\nدو\nسه\nچهار"));
    QApplication::processEvents();
    EXPECT_EQ(field->shownLines(), 3);
    EXPECT_GT(field->height(), oneLine);

    auto single = std::make_shared<TextInputDialog>(QStringLiteral("نام"), [](const QString &) {}, QStringLiteral("x"));
    TextInputDialog::show(single, &window);
    EXPECT_NE(single->field()->lineEdit(), nullptr);
}

TEST_F(DialogsTest, MessageSheetButtonsShareTheWidth)
{
    window.resize(1400, 800);
    QApplication::processEvents();
    MessageSheet one = MessageSheet::confirmation(QStringLiteral("حذف شود؟"), {});
    one.showSecond = false;
    auto *single = MessageSheetRoute::present(one, &window);
    settle(single);
    EXPECT_EQ(single->content()->width(), 500);
    // The sheet is centred: (1400 - 500) / 2 = 450.
    EXPECT_EQ(single->content()->x(), 450);
    // QRect::bottom() is y + height - 1, so this places the sheet exactly on the window's lower
    // edge.
    EXPECT_EQ(single->content()->geometry().bottom(), window.height() - 1);
    ASSERT_EQ(single->buttons().size(), 1);
    // A single button takes almost the whole 500; with two, both get the same width.
    EXPECT_GT(single->buttons()[0]->width(), 480);
    auto *both = MessageSheetRoute::present(MessageSheet::confirmation(QStringLiteral("حذف شود؟"), {}), &window);
    settle(both);
    ASSERT_EQ(both->buttons().size(), 2);
    EXPECT_EQ(both->buttons()[0]->accessibleName(), u"آره، مطمئنم");
    EXPECT_EQ(both->buttons()[1]->accessibleName(), u"منصـــرف شدم");
    EXPECT_EQ(both->buttons()[0]->width(), both->buttons()[1]->width());
    // Right to left: the first button stands on the right.
    EXPECT_GT(both->buttons()[0]->x(), both->buttons()[1]->x());
}

TEST_F(DialogsTest, NewVersionSheetOnlyClosesByItsButton)
{
    MessageSheet sheet;
    sheet.title = QStringLiteral("نسخه جدید");
    sheet.firstLabel = QStringLiteral("دریافت");
    sheet.dismissible = false;
    auto *route = MessageSheetRoute::present(sheet, &window);
    settle(route);
    QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(route, Qt::Key_Escape);
    EXPECT_FALSE(route->isClosing());
    // The button has no action of its own, yet a click on it still closes the sheet. For a sheet
    // that is not dismissible it is the only way out tried here that works.
    QTest::mouseClick(route->buttons()[0], Qt::LeftButton);
    EXPECT_TRUE(route->isClosing());
}

TEST_F(DialogsTest, ConfirmationActionRunsAfterTheSheetHasGone)
{
    bool sheetStillOpen = true;
    // Declared before it is assigned because the action below captures it by reference and reads
    // it when it runs. As a QPointer it is null by then if the sheet has been deleted.
    QPointer<MessageSheetRoute> route;
    route = MessageSheetRoute::present(MessageSheet::confirmation(QStringLiteral("؟"), [&] {
        sheetStillOpen = !route.isNull() && route->isVisible();
        // Opening a second sheet from the action shows that the action may use the same window:
        // the first sheet no longer stands in it.
        MessageSheetRoute::present(MessageSheet::confirmation(QStringLiteral("دوباره؟"), {}), &window);
    }), &window);
    settle(route);
    QTest::mouseClick(route->buttons()[0], Qt::LeftButton);
    EXPECT_TRUE(clock.advanceUntil([&] { return ModalRoute::openRoutes(&window).size() == 1; }, 3000));
    EXPECT_FALSE(sheetStillOpen);
    EXPECT_TRUE(route.isNull());
    // A button without an action only closes its sheet.
    auto *next = qobject_cast<MessageSheetRoute *>(ModalRoute::topmost(&window));
    ASSERT_NE(next, nullptr);
    settle(next);
    QTest::mouseClick(next->buttons()[1], Qt::LeftButton);
    EXPECT_TRUE(gone(next));
}

TEST_F(DialogsTest, BottomSheetIsAtMostFiveHundredWide)
{
    window.resize(1400, 800);
    QApplication::processEvents();
    int closes = 0;
    AppBottomSheetOptions options;
    options.title = QStringLiteral("تصویر پروفایل");
    options.body = [](QWidget *parent, const Redraw &) -> QWidget * {
        auto *w = new QWidget(parent);
        // Taller than the window's 800, so the sheet has to limit its own height and cannot simply
        // follow its body.
        w->setFixedHeight(900);
        return w;
    };
    auto *sheet = AppBottomSheet::present(options, &window);
    settle(sheet);
    EXPECT_EQ(sheet->content()->width(), 500);
    EXPECT_LE(sheet->content()->height(), window.height());
    EXPECT_EQ(sheet->backControl()->accessibleName(), u"بازگشت");
    QTest::mouseClick(sheet->backControl(), Qt::LeftButton);
    EXPECT_TRUE(sheet->isClosing());

    options.onClose = [&] { ++closes; };
    // Below 500 the sheet takes the full width of the window, here 400.
    window.resize(400, 800);
    auto *narrow = AppBottomSheet::present(options, &window);
    settle(narrow);
    EXPECT_EQ(narrow->content()->width(), 400);
    QTest::mouseClick(narrow->backControl(), Qt::LeftButton);
    // As with the dialogs, an onClose replaces the closing: it runs once and the sheet stays open.
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(narrow->isClosing());
}

TEST_F(DialogsTest, ExitConfirmationTextsAndAnswers)
{
    int closed = 0;
    std::optional<bool> answer;
    auto first = askToExit(&window, &closed, &answer);
    auto *route = qobject_cast<ExitConfirmation *>(ModalRoute::topmost(&window));
    ASSERT_NE(route, nullptr);
    settle(route);
    QStringList texts;
    for (auto *t : route->content()->findChildren<AppText *>())
        texts.append(t->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("خروج از برنامه")));
    EXPECT_TRUE(texts.contains(QStringLiteral("آیا مطمئن هستید که می‌خواهید خارج شوید؟")));
    EXPECT_EQ(route->noButton()->accessibleName(), u"خیر");
    EXPECT_EQ(route->yesButton()->accessibleName(), u"بله");
    QTest::mouseClick(route->noButton(), Qt::LeftButton);
    ASSERT_TRUE(clock.advanceUntil([&] { return answer.has_value(); }, 3000));
    EXPECT_FALSE(*answer);
    // Goes past the 100 ms after which a yes would close the application, so the count of 0 means
    // that a no never starts that delay.
    clock.advance(150);
    EXPECT_EQ(closed, 0);

    // Emptied before each question, because the wait below looks only at whether there is an
    // answer; the old one would end it at once.
    answer.reset();
    auto second = askToExit(&window, &closed, &answer);
    route = qobject_cast<ExitConfirmation *>(ModalRoute::topmost(&window));
    settle(route);
    QTest::mouseClick(route->yesButton(), Qt::LeftButton);
    ASSERT_TRUE(clock.advanceUntil([&] { return answer.has_value(); }, 3000));
    EXPECT_TRUE(*answer);
    // The application closes 100 ms after the answer.
    clock.advance(99);
    EXPECT_EQ(closed, 0);
    clock.advance(1);
    EXPECT_EQ(closed, 1);

    // Dismissed without an answer: nothing happens.
    answer.reset();
    auto third = askToExit(&window, &closed, &answer);
    route = qobject_cast<ExitConfirmation *>(ModalRoute::topmost(&window));
    settle(route);
    QTest::keyClick(route, Qt::Key_Escape);
    ASSERT_TRUE(clock.advanceUntil([&] { return answer.has_value(); }, 3000));
    // A dismissal is answered too, with false. The waiting coroutine is therefore resumed, and a
    // caller cannot tell it from a no.
    EXPECT_FALSE(*answer);
}

// Qt's open-file dialog under right to left: our texts without a mnemonic (its underlined
// letter is shaped apart and the word outgrows its button), no icons on the buttons (Qt
// pushes a text beside an icon past the button's edge), and so every text fits; a new
// selection, which makes the dialog name its accept button again, keeps ours. The list of
// places is as wide as its longest name, and the list's columns show their contents whole.
TEST(FileDialogTest, TheOpenDialogsTextsFitWithoutMnemonicsOrIcons)
{
    using namespace Qt::StringLiterals;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString picture = folder.filePath(u"a.png"_s);
    // An empty file is enough: the dialog's filter goes by the name, and one row is needed for the
    // columns to have contents.
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    struct Case {
        const char *name;
        QFileDialog::FileMode mode;
        bool select;
    };
    const Case cases[] = {
        {"one file", QFileDialog::ExistingFile, false},
        {"several files", QFileDialog::ExistingFiles, false},
        {"a file selected", QFileDialog::ExistingFile, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        parent.setLayoutDirection(Qt::RightToLeft);
        auto *dialog = new QFileDialog(&parent, QString(), folder.path(), u"(*.jpg *.png)"_s);
        // Qt's own widgets are needed here: a native dialog has no child widgets that could be
        // found and measured.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setFileMode(c.mode);
        dialog->setSidebarUrls({QUrl::fromLocalFile(QDir::homePath()), QUrl::fromLocalFile(folder.path())});
        // Called after the mode and the places are set and before the dialog is shown, so the
        // texts and widths are fitted to what will be seen.
        fitFileDialog(dialog);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        if (c.select) {
            dialog->selectFile(picture);
            QApplication::processEvents();
        }
        EXPECT_EQ(dialog->labelText(QFileDialog::Accept), u"باز کردن"_s);
        EXPECT_EQ(dialog->labelText(QFileDialog::Reject), u"انصراف"_s);
        const auto *box = dialog->findChild<QDialogButtonBox *>();
        ASSERT_NE(box, nullptr);
        QStringList buttons;
        for (const QAbstractButton *button : box->buttons()) {
            buttons.append(button->text());
            EXPECT_FALSE(button->text().contains(u'&')) << button->text().toStdString();
            EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
            // A size hint no wider than the button means that its text is not cut off.
            EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
        }
        EXPECT_TRUE(buttons.contains(u"باز کردن"_s)) << buttons.join(u'|').toStdString();
        auto *files = dialog->findChild<QTreeView *>(u"treeView"_s);
        ASSERT_NE(files, nullptr);
        // Qt's file model reads the folder in the background, so the rows come after the dialog is
        // shown and the columns can be measured only then.
        ASSERT_TRUE(QTest::qWaitFor([&] { return files->model()->rowCount(files->rootIndex()) > 0; }, 5000));
        QApplication::processEvents();
        const QHeaderView *header = files->header();
        EXPECT_LE(header->length(), files->viewport()->width()) << "no column behind the edge";
        // Starts at 1, so the name column is not held to this rule. The cast is needed because
        // QTreeView makes sizeHintForColumn protected, while it is public in QAbstractItemView.
        for (int column = 1; column < header->count(); ++column)
            EXPECT_GE(header->sectionSize(column), static_cast<const QAbstractItemView *>(files)->sizeHintForColumn(column)) << "column " << column << " elided";
        const auto *places = dialog->findChild<QAbstractItemView *>(u"sidebar"_s);
        ASSERT_NE(places, nullptr);
        EXPECT_GE(places->viewport()->width(), places->sizeHintForColumn(0)) << "every place's name shows whole";
        for (const QLabel *label : dialog->findChildren<QLabel *>()) {
            // Labels that are hidden or empty have no text to cut off and are passed over.
            if (label->isVisible() && !label->text().isEmpty()) {
                EXPECT_FALSE(label->text().contains(u'&')) << label->text().toStdString();
                EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
            }
        }
    }
}

TEST(QtDialogMnemonics, TheirMarksGoAndAnAmpersandStays)
{
    // A single mark disappears, also at the very end of a text, and a doubled one becomes a real
    // ampersand: "R&&D" gives "R&D".
    const std::pair<const char *, const char *> texts[] = {
        {"ویژگی‌&ها", "ویژگی‌ها"}, {"&Print", "Print"}, {"R&&D", "R&D"}, {"no mark", "no mark"}, {"end&", "end"},
    };
    for (const auto &[marked, plain] : texts)
        EXPECT_EQ(withoutMnemonics(QString::fromUtf8(marked)), QString::fromUtf8(plain)) << marked;
}

TEST(QtDialogMnemonics, ButtonsBoxesTabsAndFieldLabelsLoseThemAlsoInTheDialogsOpenedLater)
{
    using namespace Qt::Literals::StringLiterals;
    QWidget parent;
    auto *dialog = new QDialog(&parent);
    auto *column = new QVBoxLayout(dialog);
    auto *properties = new QPushButton(u"ویژگی‌&ها"_s);
    auto *field = new QLineEdit;
    auto *named = new QLabel(u"&نام:"_s);
    // In a QLabel an ampersand marks a mnemonic only when the label has a buddy. That is why this
    // label loses its mark while the one below keeps "R&D" as written.
    named->setBuddy(field);
    auto *plain = new QLabel(u"R&D"_s);
    auto *copies = new QGroupBox(u"&نسخه ها"_s);
    auto *tabs = new QTabWidget;
    tabs->addTab(new QWidget, u"&عمومی"_s);
    // The casts give the list one element type; without them the different widget classes could
    // not be put into one braced list.
    for (QWidget *w : {static_cast<QWidget *>(properties), static_cast<QWidget *>(named), static_cast<QWidget *>(field),
                       static_cast<QWidget *>(plain), static_cast<QWidget *>(copies), static_cast<QWidget *>(tabs)})
        column->addWidget(w);
    dropDialogMnemonics(dialog);
    EXPECT_EQ(properties->text(), u"ویژگی‌ها"_s);
    EXPECT_EQ(named->text(), u"نام:"_s);
    EXPECT_EQ(plain->text(), u"R&D"_s) << "a label that names no field shows its ampersand";
    EXPECT_EQ(copies->title(), u"نسخه ها"_s);
    EXPECT_EQ(tabs->tabText(0), u"عمومی"_s);
    // A text set afterwards, and a dialog of its own opened from it, lose theirs as they show.
    properties->setText(u"&چاپ"_s);
    dialog->show();
    // No events are processed in between: the mark is taken off while show() runs, before the text
    // can be seen with it.
    EXPECT_EQ(properties->text(), u"چاپ"_s);
    // The function is not called for this dialog. Being a child of the treated one is enough for
    // its button to lose the mark.
    auto *more = new QDialog(dialog);
    auto *ok = new QPushButton(u"&تایید"_s, more);
    more->show();
    EXPECT_EQ(ok->text(), u"تایید"_s);
}

} // namespace
} // namespace dv
