/*
 * Drives the page for creating a binder with mouse clicks and key presses in a 1000 by 800 window,
 * then checks the rows, toasts, state and the JSON that reached the test server. The fixture signs
 * in, adds a shelf and seeds form cards, and open() fills the shared result slot before it builds
 * the page. From there the helpers work on the topmost modal route, so a test has to open and
 * close dialogs in the order a user would. Time moves only when settle() advances the test clock,
 * while replies from the server are awaited with waitFor().
 */
#include "RootWindow.h"
#include "BindersFixture.h"
#include "KitTestEnvironment.h"
#include "ScreenPictures.h"
#include "TestClock.h"

#include "services/wardrobes/BinderCriteria.h"
#include "binders/BinderFilterEditor.h"
#include "binders/BinderFormPage.h"
#include "binders/WardrobeWall.h"
#include "common/controls/Buttons.h"
#include "common/controls/FormToggleChip.h"
#include "common/controls/ListDialogRow.h"
#include "common/controls/TextFields.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/ModalRoute.h"
#include "common/dialogs/TextInputDialog.h"
#include "common/messages/AppToast.h"
#include "common/routing/PageNavigator.h"
#include "common/routing/PendingRouteResult.h"
#include "common/text/AppText.h"
#include "repositories/FormCardRepository.h"
#include "repositories/HashtagRepository.h"
#include "store/entities/FormCard.h"
#include "store/entities/Hashtag.h"

#include <QtWidgets/QLineEdit>

using namespace dv;
using namespace dv::test;
namespace json = boost::json;

namespace {

// The window the page stands in; it counts the times the page asked to leave.
class Navigator : public QWidget, public PageNavigator {
public:
    // Completes at once with an empty QVariant, so a caller that awaits a pushed page goes on
    // without a result.
    QCoro::Task<QVariant> push(QString) override { co_return QVariant(); }
    bool canGoBack() const override { return true; }
    // Goes through goBack(), so both ways of leaving end up in the same counter.
    QCoro::Task<bool> maybeGoBack() override
    {
        goBack();
        co_return true;
    }
    void goBack(const QVariant & = QVariant()) override { ++backs; }
    int backs = 0;
};

// Holds one page at a time. The ASSERT macros inside the helpers return from the helper alone; the
// calling test carries on and is marked as failed.
class BinderFormPageTest : public BindersServerTest {
protected:
    void SetUp() override
    {
        BindersServerTest::SetUp();
        signIn();
        shelf = addShelf("s1", "فروش", "[]");
        seedServer();
        seedFormStructure();
        // The window needs its size before open(), because the page copies its geometry from
        // window.rect().
        ASSERT_TRUE(test::showAsRootWindow(window, 1000, 800));
        // The slot is shared by the whole process. A callback left by an earlier test would
        // otherwise reach the test that opens the page without one.
        pendingRouteResult().reset();
    }
    void TearDown() override
    {
        // A test can end with dialogs still open, above all when an assertion stopped it halfway.
        // They go before the page that opened them.
        for (auto *route : ModalRoute::openRoutes(&window))
            delete route;
        // The QPointer is null if the test deleted the page itself, as Screens does, and deleting
        // null does nothing.
        delete page;
        pendingRouteResult().reset();
        // The window is a member and dies after TearDown, so the global navigator is cleared while
        // the window still exists.
        AppGlobals::setRootNavigator(nullptr);
        AppGlobals::setMultiWindowMode(true);
        // Screens ends in the dark appearance, which would carry over into the next test.
        useAppearance(false);
        BindersServerTest::TearDown();
    }

    // Sale and rent; for a sale the apartment and the villa; an apartment's form has a
    // price, a build year and a district input, a card of four options and a card of none.
    void seedFormStructure()
    {
        auto cards = repo<FormCardRepository>();
        // Stores the toggle on its own and also returns it, so the same row can be linked into a
        // card. Keys are unique only within a group: 1 is a trade as well as a facility, and
        // parentKey tells them apart.
        const auto toggle = [&](qint64 key, const char *group, const char *title) {
            FormToggle row;
            row.key = key;
            row.parentKey = QString::fromLatin1(group);
            row.title = u8(title);
            cards->put(row);
            return row;
        };
        toggle(1, "trade", "فروش");
        toggle(2, "trade", "رهن و اجاره");
        // This card offers the property kinds 50 and 51 for trade 1. Trade 2 gets no such card,
        // and TheBackActionAndTheListsFollowTheCriteria relies on that when it expects no property
        // list for rent.
        FormCard types;
        types.tradeType = 1;
        types.propertyType = -1;
        types.toggles.add(toggle(50, "property", "آپارتمان"));
        types.toggles.add(toggle(51, "property", "ویلا"));
        cards->put(types);

        // The group and the key together form the criterion's key later on: price_1 in the group
        // price is sent as price.price_1.
        const auto input = [&](const char *key, const char *group, const char *title, bool currency) {
            FormInput row;
            row.key = QString::fromLatin1(key);
            row.parentKey = QString::fromLatin1(group);
            row.title = u8(title);
            row.requestTitle = u8(title);
            row.filter = true;
            row.currency = currency;
            row.maxLength = 15;
            cards->put(row);
            return row;
        };
        FormCard first;
        first.tradeType = 1;
        first.propertyType = 50;
        price = input("price_1", "price", "قیمت کل", true);
        first.inputs.add(price);
        first.inputs.add(input("build_year", "info", "سال ساخت", false));
        first.inputs.add(input("district", "district", "محله", false));
        cards->put(first);
        facilities.tradeType = 1;
        facilities.propertyType = 50;
        facilities.title = u8("امکانات");
        facilities.toggles.add(toggle(1, "facilities", "پارکینگ"));
        // Key 2 is what the posted filter must carry once the second chip is chosen.
        facilities.toggles.add(toggle(2, "facilities", "آسانسور"));
        facilities.toggles.add(toggle(3, "facilities", "انباری"));
        facilities.toggles.add(toggle(4, "facilities", "بالکن"));
        cards->put(facilities);
        emptyCard.tradeType = 1;
        emptyCard.propertyType = 50;
        emptyCard.title = u8("جهت");
        // The card is a member because a test builds the field key "card#<id>" from the id it has
        // after this put.
        cards->put(emptyCard);

        Hashtag hashtag;
        // The server id, not the title, is the value expected in the posted hashtag filter.
        hashtag.serverId = QStringLiteral("h-1");
        hashtag.title = u8("فوری");
        hashtag.user.setTargetId(owner.id);
        repo<HashtagRepository>()->put(hashtag);
    }

    // Opens the page as an opener does: its callback in the slot, then the page.
    void open(bool withCallback = true)
    {
        // Without a callback the slot stays as SetUp left it, reset, and the page has nobody to
        // hand the binder to.
        if (withCallback) {
            // Only results that carry a binder are collected, so delivered stays empty if the page
            // reports none.
            pendingRouteResult() = routeResultOf<CreatedBinder>([this](const CreatedBinder &made) {
                if (made.binder)
                    delivered.push_back(*made.binder);
            });
        }
        // The window is the page's parent, so findChildren on the window and the modal routes
        // above it see the same widget tree.
        page = new BinderFormPage(*session, QString::number(shelf.id), &window);
        page->setGeometry(window.rect());
        page->show();
        settle();
        ASSERT_TRUE(page->colorPicker());
    }
    // Lets whatever a click started, such as a dialog opening or the page rebuilding, finish
    // without real waiting. Checks made before this call may still see the old widgets.
    void settle() { clock.advance(400); }
    ModalRoute *top() const { return ModalRoute::topmost(&window); }
    // Null when no route is open or the topmost one is not an AppDialog, which is why
    // EXPECT_FALSE(dialog()) serves as the check that nothing opened.
    AppDialog *dialog() const { return qobject_cast<AppDialog *>(top()); }
    // An empty title stands for no dialog, so a comparison with the expected title fails with a
    // message instead of crashing.
    QString dialogTitle() const { return dialog() ? dialog()->options().title : QString(); }

    // Takes the colour number counted from 1, while slotRect() counts from 0: colour 7 is slot 6.
    void pickColor(int look)
    {
        BinderColorPicker *picker = page->colorPicker();
        ASSERT_TRUE(picker);
        auto *numbers = picker->findChild<QWidget *>(QStringLiteral("ShelfSlotNumbersLayer"));
        ASSERT_TRUE(numbers);
        const QRectF slot = picker->grid().slotRect(look - 1);
        // The grid measures x from the left but the slots appear from the right, so x is mirrored
        // across the layer. On a layer 1000 wide, a slot centred at 50 is pressed at 950. Without
        // the mirroring the click would land on another column's colour.
        const QPoint at(int(numbers->width() - slot.center().x()), int(slot.center().y()));
        QTest::mouseClick(numbers, Qt::LeftButton, {}, at);
        settle();
    }
    // Taps the row of the open list dialog that shows the title.
    void choose(const QString &title)
    {
        ASSERT_TRUE(dialog()) << "no dialog open";
        for (ListDialogRow *row : dialog()->findChildren<ListDialogRow *>()) {
            if (row->item().title == title) {
                // The click may close the dialog and destroy its rows, so the loop is left right
                // after it and the list is not touched again.
                row->click();
                settle();
                return;
            }
        }
        FAIL() << "no row " << title.toStdString() << " in " << dialogTitle().toStdString();
    }
    // Finds a row by the title it shows now, and null if there is none. A chosen value replaces
    // the title: the trade row is found under its field name first and under the word for sale
    // afterwards.
    BinderCriterionRow *row(const QString &title) const
    {
        for (BinderCriterionRow *r : page->body()->rows()) {
            if (r->title() == title)
                return r;
        }
        return nullptr;
    }
    void tapRow(const QString &title)
    {
        BinderCriterionRow *r = row(title);
        ASSERT_TRUE(r) << title.toStdString();
        // A real mouse event on the row itself, halfway across and 25 below its top, so the row's
        // own press handling is tested too.
        QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(r->width() / 2, 25));
        settle();
    }
    QStringList rowTitles() const
    {
        QStringList out;
        for (BinderCriterionRow *r : page->body()->rows())
            out << r->title();
        return out;
    }
    // The colour, a sale apartment.
    void startSaleApartment()
    {
        // The picker exists only while the grid is shown. A test that has already picked a colour
        // keeps it; otherwise colour 7 is taken.
        if (page->colorPicker())
            pickColor(7);
        ASSERT_TRUE(page->body());
        // The trade has to come first, because the property row appears only after a trade is
        // chosen.
        tapRow(u8("نوع معامله"));
        ASSERT_EQ(dialogTitle(), u8("نوع معامله"));
        choose(u8("فروش"));
        tapRow(u8("نوع ملک"));
        ASSERT_EQ(dialogTitle(), u8("نوع ملک"));
        choose(u8("آپارتمان"));
    }
    // Leaves the chosen field's own dialog on top, so field() and pressSubmitOfDialog() act on
    // that dialog next. It needs a trade and a property, without which there is no add button.
    void addFilter(const QString &field)
    {
        ASSERT_TRUE(page->body()->addFilterButton());
        page->body()->addFilterButton()->click();
        settle();
        ASSERT_EQ(dialogTitle(), u8("انتخاب فیلتر"));
        choose(field);
    }
    AppTextField *field(const char *name) const
    {
        // Searches the topmost dialog only, so a field in a dialog below another one is not found.
        return dialog() ? dialog()->findChild<AppTextField *>(QString::fromLatin1(name)) : nullptr;
    }
    // Types key by key so that the field's own formatting runs, as when 2000000 turns into
    // 2,000,000. The old text is cleared first, otherwise a second attempt in the same dialog
    // would append to it. Date fields are read-only and need setText() instead.
    void typeRange(const char *from, const char *to)
    {
        for (auto [name, text] : {std::pair{"criterion_from", from}, std::pair{"criterion_to", to}}) {
            AppTextField *f = field(name);
            ASSERT_TRUE(f) << name;
            f->lineEdit()->clear();
            QTest::keyClicks(f->lineEdit(), QString::fromLatin1(text));
        }
    }
    // Presses submit without expecting the dialog to close, because a refused range keeps it open;
    // callers check which of the two happened.
    void pressSubmitOfDialog()
    {
        auto *submit = dialog() ? dialog()->findChild<AppButton *>(QStringLiteral("criterion_submit")) : nullptr;
        ASSERT_TRUE(submit);
        submit->click();
        settle();
    }
    // Reads the toasts that are still in the window, so an earlier one can appear beside the
    // newest.
    QStringList toasts() const
    {
        QStringList out;
        for (ToastEntry *entry : window.findChildren<ToastEntry *>())
            out << entry->toast().text;
        return out;
    }
    const BinderFormState &state() const { return page->bloc().state(); }
    // The access list's row of that name.
    void tick(const QString &name)
    {
        for (TapArea *row : dialog()->findChildren<TapArea *>()) {
            if (row->accessibleName() == name) {
                row->click();
                settle();
                return;
            }
        }
        FAIL() << "no row " << name.toStdString();
    }
    // Takes the last button that findChildren returns as the confirm button. A dialog that gains a
    // button after it would make the tests press the wrong one. Null without a dialog.
    AppButton *confirmButton() const
    {
        AppButton *last = nullptr;
        for (AppButton *button : dialog() ? dialog()->findChildren<AppButton *>() : QList<AppButton *>())
            last = button;
        return last;
    }

    // Members are destroyed in reverse order, so the clock outlives the window and the widgets in
    // it.
    TestClock clock;
    Navigator window;
    // Becomes null when the page is deleted, whether by a test or by its parent window.
    QPointer<BinderFormPage> page;
    Shelves shelf;
    FormInput price;
    FormCard facilities;
    FormCard emptyCard;
    std::vector<BinderViewModel> delivered;
};

// Follows one binder from the colour grid to the posted JSON. It adds one filter of each sort, a
// range, a card option and a hashtag, and in between submits dialogs that must add nothing.
TEST_F(BinderFormPageTest, TheManagerBuildsABinderWithCriteriaAndTheOpenerGetsIt)
{
    open();
    EXPECT_FALSE(page->body()) << "the colour grid comes first";
    pickColor(7);
    ASSERT_TRUE(page->body());
    EXPECT_EQ(state().color, 7);
    EXPECT_EQ(rowTitles(), names({"نوع معامله"}));
    EXPECT_FALSE(page->body()->addFilterButton());
    EXPECT_FALSE(row(u8("نوع معامله"))->removeButton()) << "the trade row is never removed";

    startSaleApartment();
    EXPECT_EQ(rowTitles(), names({"فروش", "آپارتمان"}));
    EXPECT_TRUE(page->body()->addFilterButton());
    // Trade and property alone make two rows; submit appears with the third.
    EXPECT_FALSE(page->body()->submitButton()) << "a binder needs one filter of its own";

    // A range the wrong way round stays in the dialog with the toast.
    addFilter(u8("قیمت کل"));
    typeRange("2000000", "1500000");
    EXPECT_EQ(field("criterion_from")->text(), QStringLiteral("2,000,000")) << "a price is grouped as typed";
    pressSubmitOfDialog();
    EXPECT_EQ(toasts(), names({"لطفا مقادیر  کوچکتر و بزرگتر را صحیح وارد نمایید."}));
    ASSERT_TRUE(field("criterion_from")) << "the dialog stays open";
    // The same dialog is still open, so the fields are simply typed again. Equal ends are a valid
    // range.
    typeRange("1500000", "1500000");
    pressSubmitOfDialog();
    EXPECT_FALSE(dialog());

    // One option of the card; then ثبت with none chosen, and the card without options.
    addFilter(u8("امکانات"));
    ASSERT_TRUE(dialog());
    QList<FormToggleChip *> chips = dialog()->findChildren<FormToggleChip *>();
    ASSERT_EQ(chips.size(), 4);
    chips[1]->click();
    settle();
    EXPECT_TRUE(chips[1]->isSelected());
    pressSubmitOfDialog();
    addFilter(u8("امکانات"));
    pressSubmitOfDialog();
    // A card without options is not listed; opened all the same it adds nothing.
    openBinderFilterField(page, *session, state().criteria, QStringLiteral("card#") + QString::number(emptyCard.id),
                          [&](const FilterCriterion &criterion) { page->bloc().add(AddBinderCriterion{criterion}); });
    settle();
    ASSERT_TRUE(dialog());
    EXPECT_TRUE(dialog()->findChildren<FormToggleChip *>().isEmpty());
    // If this submit called the callback, the lambda would add a row and the comparison of five
    // titles below would fail.
    pressSubmitOfDialog();

    addFilter(u8("برچسب"));
    EXPECT_EQ(dialogTitle(), u8("انتخاب برچسب"));
    choose(u8("فوری"));
    EXPECT_EQ(rowTitles(), names({"فروش", "آپارتمان", "قیمت کل 1.5 تا 1.5 میلیون", "آسانسور", "فوری"}))
        << "nothing added without a chosen option";
    EXPECT_TRUE(row(u8("فوری"))->removeButton());
    EXPECT_FALSE(row(u8("فروش"))->removeButton());
    EXPECT_FALSE(row(u8("آپارتمان"))->removeButton());
    EXPECT_TRUE(page->body()->submitButton());

    // The same hashtag again is refused.
    addFilter(u8("برچسب"));
    choose(u8("فوری"));
    // Looks for the text among all toasts, because the one about the range may still be in the
    // window.
    EXPECT_TRUE(toasts().contains(u8("فیلتر انتخابی در لیست فیلتر ها وجود دارد")));
    // Trade, property, price, facility and hashtag; the repeated hashtag did not become a sixth.
    EXPECT_EQ(state().criteria.size(), 5u);

    // An own name replaces the titles on the preview.
    EXPECT_EQ(page->body()->preview()->shownTexts(),
              names({"فروش", "آپارتمان", "قیمت کل 1.5 تا 1.5 میلیون آسانسور فوری"}));
    page->body()->renameButton()->click();
    settle();
    ASSERT_EQ(dialogTitle(), u8("نام دراونل"));
    auto *nameField = dialog()->findChild<AppTextField *>();
    ASSERT_TRUE(nameField);
    nameField->setText(u8("ونک فوری"));
    ASSERT_TRUE(confirmButton());
    confirmButton()->click();
    settle();
    EXPECT_EQ(page->body()->preview()->shownTexts(), names({"ونک فوری"}));

    // ثبت asks who may see it; ticking the agent submits.
    page->body()->submitButton()->click();
    settle();
    ASSERT_EQ(dialogTitle(), u8("تعیین سطح دسترسی"));
    tick(u8("رضا محمدی"));
    AppButton *confirm = confirmButton();
    ASSERT_TRUE(confirm);
    settle();
    confirm->click();
    // The reply comes from the test server in real time, which the test clock does not control, so
    // this waits for the callback instead of settling. The server's output is printed if it does
    // not come.
    ASSERT_TRUE(waitFor([&] { return !delivered.empty(); })) << server.output().toStdString();
    settle();

    const auto posts = requests("dravonel", "POST");
    ASSERT_EQ(posts.size(), 1u);
    // Compared as text, so the order of the keys counts as well. Trade and property leave the list
    // of five criteria and travel as trade_id and property_id, which leaves three filters. The
    // price is sent without its grouping commas and the facility as its key 2.
    EXPECT_EQ(bodyOf(posts[0]),
              R"({"shelf_id":"s1","name":"ونک فوری","trade_id":1,"property_id":50,"access":["acc-agent"],"color":7,)"
              R"("filter":[{"key":"price.price_1","value":{"value_1":"1500000","value_2":"1500000"}},)"
              R"({"key":"facilities","value":{"value_1":"2"}},{"key":"hashtag_ref","value":{"value_1":"h-1"}}]})");
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].binder().name, u8("ونک فوری"));
    // The binder must also be in the local store, not just in the hands of the opener.
    EXPECT_TRUE(repo<BinderRepository>()->findByServerId(delivered[0].binder().serverId.value_or(QString())));
    EXPECT_EQ(window.backs, 1) << "the screen closes once the binder is handed back";
}

TEST_F(BinderFormPageTest, DatesAndYearsAreTakenFromThePickers)
{
    open();
    startSaleApartment();

    addFilter(u8("تاریخ"));
    ASSERT_TRUE(field("criterion_from"));
    EXPECT_TRUE(field("criterion_from")->lineEdit()->isReadOnly()) << "a date is picked, not typed";
    // Read-only stops typing, not text set from code, so this stands in for a choice in the day
    // picker.
    field("criterion_from")->setText(QStringLiteral("1403/02/10"));
    field("criterion_to")->setText(QStringLiteral("1403/02/09"));
    pressSubmitOfDialog();
    ASSERT_TRUE(field("criterion_from")) << "an end before the start is refused";
    field("criterion_to")->setText(QStringLiteral("1403/02/10"));
    pressSubmitOfDialog();
    ASSERT_EQ(state().criteria.size(), 3u);
    // Refers into the state's list, so it is read only before the next filter is added.
    const FilterCriterion &date = state().criteria[2];
    EXPECT_EQ(date.key, QStringLiteral("date"));
    // The end is not moved to the close of its day: one and the same day gives the same
    // millisecond twice.
    EXPECT_EQ(date.value.value1, date.value.value2);
    EXPECT_EQ(date.value.value1, QString::number(jalaliDateTextToEpochMillis(QStringLiteral("1403/02/10"))));
    EXPECT_EQ(date.title, u8("تاریخ 1403/02/10 تا 1403/02/10"));

    // A tap on a date field opens the day picker.
    addFilter(u8("تاریخ"));
    QTest::mouseClick(field("criterion_from")->lineEdit(), Qt::LeftButton);
    settle();
    EXPECT_EQ(dialogTitle(), u8("انتخاب تاریخ"));
    // Closes the day picker first and then the date filter beneath it. Neither is submitted, so
    // the criteria stay at three.
    top()->close();
    settle();
    top()->close();
    settle();

    addFilter(u8("سال ساخت"));
    field("criterion_from")->setText(QStringLiteral("1390"));
    field("criterion_to")->setText(QStringLiteral("1400"));
    pressSubmitOfDialog();
    ASSERT_EQ(state().criteria.size(), 4u);
    EXPECT_EQ(state().criteria[3].key, QStringLiteral("info.build_year"));
    EXPECT_EQ(state().criteria[3].value.value1, QStringLiteral("1390")) << "years, not milliseconds";
    EXPECT_EQ(state().criteria[3].value.value2, QStringLiteral("1400"));
}

TEST_F(BinderFormPageTest, TheBackActionAndTheListsFollowTheCriteria)
{
    open();
    // The navigator only counts the call and leaves the page alive, so the test can go on with the
    // same page.
    page->goBack();
    EXPECT_EQ(window.backs, 1) << "back before any colour leaves the screen";

    pickColor(3);
    // Reopening the grid does not clear the colour, and that kept colour is what makes the next
    // back return to the form.
    page->body()->colorButton()->click();
    settle();
    ASSERT_TRUE(page->colorPicker());
    page->goBack();
    settle();
    ASSERT_TRUE(page->body()) << "back from the grid with a colour returns to the form";
    EXPECT_EQ(state().color, 3);
    EXPECT_EQ(window.backs, 1);

    startSaleApartment();
    // Goes straight to the bloc instead of through five dialogs. Each title equals its id, so the
    // rows can be found by id, and the hashtags need not be in the store. With trade and property
    // that makes seven rows, the count at which the add button disappears.
    for (const char *hashtag : {"h-1", "h-2", "h-3", "h-4", "h-5"})
        page->bloc().add(AddBinderCriterion{binderReferenceCriterion(QStringLiteral("hashtag_ref"), QString::fromLatin1(hashtag), QString::fromLatin1(hashtag))});
    settle();
    EXPECT_EQ(page->body()->rows().size(), 7);
    EXPECT_FALSE(page->body()->addFilterButton()) << "five filters at most";
    EXPECT_TRUE(page->body()->submitButton());
    QTest::mouseClick(row(QStringLiteral("h-3"))->removeButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(rowTitles(), names({"فروش", "آپارتمان", "h-1", "h-2", "h-4", "h-5"}));
    EXPECT_TRUE(page->body()->addFilterButton());

    // A new trade drops every filter and hides the add button until a property is chosen.
    tapRow(u8("فروش"));
    choose(u8("رهن و اجاره"));
    EXPECT_EQ(rowTitles(), names({"رهن و اجاره", "نوع ملک"}));
    EXPECT_FALSE(page->body()->addFilterButton());
    tapRow(u8("نوع ملک"));
    EXPECT_FALSE(dialog()) << "no form card for rent: the property list does not open";
}

TEST_F(BinderFormPageTest, WithoutACallbackTheBinderIsStoredAndTheScreenStays)
{
    open(false);
    startSaleApartment();
    addFilter(u8("برچسب"));
    choose(u8("فوری"));
    page->body()->submitButton()->click();
    settle();
    ASSERT_TRUE(confirmButton());
    // Confirmed with no name ticked, which must still post an access field, as an empty list.
    confirmButton()->click();
    // There is no callback to wait for here, so the state tells when the server has answered.
    ASSERT_TRUE(waitFor([&] { return state().submitted; }));
    const auto posts = requests("dravonel", "POST");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_TRUE(posts[0].at("body").at("access").as_array().empty()) << "nobody ticked: an empty list";
    EXPECT_FALSE(posts[0].at("body").as_object().at("filter").as_array()[0].as_object().contains("enabled"));
    // Closing belongs to handing the binder back; without a receiver the page stays open.
    EXPECT_EQ(window.backs, 0);
    ASSERT_TRUE(page->body());
    page->body()->submitButton()->click();
    settle();
    ASSERT_TRUE(confirmButton());
    confirmButton()->click();
    // Nothing is expected to arrive, so settling replaces waitFor(); the count of one POST below
    // shows that the second confirm sent nothing.
    settle();
    EXPECT_FALSE(state().submitting) << "a second ثبت after the binder was made is ignored";
    EXPECT_EQ(requests("dravonel", "POST").size(), 1u);
}

// Walks through the page's dialogs once in each appearance and saves a picture at every stop.
TEST_F(BinderFormPageTest, Screens)
{
    for (const bool dark : {false, true}) {
        // Set before open(), so the page is built in this appearance.
        useAppearance(dark);
        const QString mode = isDarkMode() ? QStringLiteral("dark") : QStringLiteral("light");
        SCOPED_TRACE(mode.toStdString());
        open();
        saveScreen(&window, QStringLiteral("binder_create_colors"));
        startSaleApartment();
        // Added directly, because the submit button pressed later for the access dialog needs one
        // filter.
        page->bloc().add(AddBinderCriterion{binderReferenceCriterion(QStringLiteral("hashtag_ref"), QStringLiteral("h-1"), u8("فوری"))});
        settle();
        saveScreen(&window, QStringLiteral("binder_create_form"));
        page->body()->addFilterButton()->click();
        settle();
        saveScreen(&window, QStringLiteral("binder_create_fields"));
        choose(u8("قیمت کل"));
        typeRange("1500000", "3000000");
        saveScreen(&window, QStringLiteral("binder_create_range"));
        // Closed without submitting, so the form keeps its single filter for the pictures that
        // follow.
        top()->close();
        settle();
        addFilter(u8("امکانات"));
        dialog()->findChildren<FormToggleChip *>()[0]->click();
        settle();
        saveScreen(&window, QStringLiteral("binder_create_options"));
        top()->close();
        settle();
        addFilter(u8("تاریخ"));
        saveScreen(&window, QStringLiteral("binder_create_dates"));
        top()->close();
        settle();
        page->body()->submitButton()->click();
        settle();
        saveScreen(&window, QStringLiteral("binder_create_access"));
        top()->close();
        settle();
        // The next round's open() overwrites the pointer, and the old page would stay in the
        // window beneath the new one.
        delete page;
        pendingRouteResult().reset();
    }
}

} // namespace
