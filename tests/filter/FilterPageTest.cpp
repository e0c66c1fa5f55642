/*
 * Drives the filter page as a user would, with taps, typed characters and picker signals, and
 * reads back the bloc's state and the widgets. The fixture opens the page from a JSON query on a
 * navigator, and the tests move its clock by hand so that dialogs and the delayed save can run.
 * Widgets may be replaced when the state changes, so they are looked up again after an event. A
 * save ends either in a pushed list location carrying the criteria or in a callback left in
 * pendingRouteResult before the page opened; the list tests build that list and follow its
 * criteria back.
 */
#include "FilterPagesFixture.h"
#include "ScreenPictures.h"

#include "services/wardrobes/BinderCriteria.h"
#include "common/controls/Buttons.h"
#include "common/controls/ListDialogRow.h"
#include "common/controls/TextFields.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/ModalRoute.h"
#include "common/pickers/DatePickerSheet.h"
#include "common/routing/PendingRouteResult.h"
#include "common/routing/RouteArguments.h"
#include "common/state/PageEventRegistry.h"
#include "common/text/AppText.h"
#include "widgets/form/FormStepper.h"
#include "common/controls/FormToggleChip.h"
#include "widgets/form/FilterLabelSelector.h"
#include "services/files/FileLabels.h"
#include "services/files/FileListArgs.h"
#include "files/listpage/FileListPage.h"
#include "filter/FilterPage.h"
#include "filter/FilterRows.h"
#include "store/SettingsStore.h"
#include "store/entities/FileItemTemplate.h"
#include "store/entities/Settings.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtTest/QTest>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Types the text into the line one character at a time, as a keyboard of any script does.
void typeInto(QLineEdit *line, const QString &typed)
{
    // Key_unknown with the character as the event's text lets digits through that have no key code
    // of their own, such as "۱". sendEvent delivers at once, so the field has reformatted its text
    // before the next character arrives.
    for (const QChar c : typed) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(line, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(line, &release);
    }
}

// The pair of trade 1 and property 50 is the one seeded with ranges, options, a stepper and
// directions, so it brings up the full form.
const char *kSaleApartment = R"({"filters":[],"can_change_trade":true,"return_results":false,"trade_type":1,"property_type":50})";

class FilterPageTest : public FilterPagesTest<FilterPage> {
protected:
    // The page as the route opens it, filling the window.
    FilterPage &open(const QString &query) { return openAt(u"/main/filter"_s, query); }
    // Read through the current page, so after another open() it shows the new page's state.
    const FilterState &state() const { return page->bloc().state(); }
    // Saving to the end: the wait, the count and the busy dialog's leaving.
    void saveAndSettle()
    {
        // The ASSERT leaves this helper but not the calling test, which runs on after a failure
        // here.
        page->save();
        ASSERT_TRUE(page->busyDialog());
        clock.advanceUntil([this] { return !page->busyDialog() || ModalRoute::openRoutes(&navigator).isEmpty(); });
        // The dialog goes before the save has finished its work, so more time passes before
        // callers look at the navigator.
        clock.advance(500);
    }
    static QString queryOf(const QString &location) { return routeArgument(location, u"query"_s).value_or(QString()); }
    FilterRangeField *rangeOf(const char *key) const
    {
        // Range fields are named "range:" plus the criterion key, as in "range:meter.area". A key
        // that the open form does not show gives nullptr, and callers that use the result directly
        // rely on the key being there.
        for (FilterRangeField *field : page->rangeFields()) {
            if (field->objectName() == u"range:"_s + QString::fromUtf8(key))
                return field;
        }
        return nullptr;
    }
};

// The trade and property rows show only if the trade may change, and the property row also needs a
// trade. Ranges, bottom bar and label row wait for a full pair.
TEST_F(FilterPageTest, WhatTheArgumentsOpen)
{
    struct Case {
        const char *query;
        const char *tradeRow;     // nullptr: no trade row
        const char *propertyRow;  // nullptr: no property row
        // Four for a sale apartment: the date, which the page adds itself, then price, area and
        // build year. The seeded district and city inputs are not counted.
        int ranges;
        bool bar;
        QStringList cards;
    };
    // The card names tell which pair was read. Trade 1 without a property reads 1 and -1, trade 5
    // reads 5 and -2, and a fixed page with no trade at all reads -3 and -1, hence "t-3p-1".
    const Case cases[] = {
        {R"({"filters":[],"can_change_trade":true,"return_results":false})", "نوع معامله رو انتخاب کنید", nullptr,
         0, false, {}},
        {R"({"filters":[],"can_change_trade":true,"return_results":false,"trade_type":1})", "فروش",
         "نوع ملک رو انتخاب کنید", 0, false, {text("نوع ملک"), text("t1p-1")}},
        {R"({"filters":[],"can_change_trade":true,"return_results":false,"trade_type":5})", "متقاضی خرید",
         "نوع ملک رو انتخاب کنید", 0, false, {text("نوع ملک"), text("t5p-2")}},
        {kSaleApartment, "فروش", "آپارتمان", 4, true, {text("-"), text("امکانات"), text("جهت")}},
        {R"({"filters":[],"can_change_trade":false,"return_results":false,"trade_type":1})", nullptr, nullptr, 0,
         false, {text("نوع ملک"), text("t1p-1")}},
        {R"({"filters":[],"can_change_trade":false,"return_results":false})", nullptr, nullptr, 0, false,
         {text("t-3p-1")}},
        {R"({"filters":[],"can_change_trade":false,"return_results":false,"trade_type":1,"property_type":50})",
         nullptr, nullptr, 4, true, {text("-"), text("امکانات"), text("جهت")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        open(QString::fromUtf8(c.query));
        ASSERT_EQ(state().status, FilterStatus::normal);
        EXPECT_EQ(cardTitles(state().formCards), c.cards);
        // A row that is absent reads as an empty text, which is also what a nullptr in the case
        // stands for.
        EXPECT_EQ(page->tradeRow() ? page->tradeRow()->text() : QString(), c.tradeRow ? text(c.tradeRow) : QString());
        EXPECT_EQ(page->propertyRow() ? page->propertyRow()->text() : QString(),
                  c.propertyRow ? text(c.propertyRow) : QString());
        EXPECT_EQ(page->rangeFields().size(), c.ranges);
        EXPECT_EQ(page->bottomBar()->isVisible(), c.bar);
        EXPECT_EQ(page->labelRow() != nullptr, c.bar);
    }
}

TEST_F(FilterPageTest, TheRowsOfASaleApartment)
{
    open(text(kSaleApartment));
    QStringList ranges;
    for (FilterRangeField *field : page->rangeFields())
        ranges << field->objectName() + u'=' + field->title();
    // The names and titles are compared together and in order, which pins the date as the first
    // field.
    EXPECT_EQ(ranges, (QStringList{text("range:date.register=تاریخ"), text("range:price.price_1=قیمت کل"),
                                   text("range:meter.area=متراژ"), text("range:info.build_year=سال ساخت")}))
        << "the district and city inputs are left out";
    ASSERT_TRUE(page->districtField());
    QStringList sections;
    for (FilterCardSection *section : page->cardSections())
        sections << section->title();
    // The hashtags form a section of their own after the sections of the cards.
    EXPECT_EQ(sections, (QStringList{text("امکانات"), text("جهت"), text("برچسب ها")}));
    ASSERT_TRUE(page->cardSections()[0]->stepper());
    EXPECT_EQ(page->cardSections()[0]->stepper()->label(), text("پارکینگ"));
    // (1100 - 700) / 2 leaves 200 on either side.
    EXPECT_EQ(page->sideMargin(), 200) << "a 700 column in a window 1100 wide";

    // A request's date row has no title: its input has no request title.
    open(text(R"({"filters":[],"can_change_trade":true,"return_results":false,"trade_type":5,"property_type":50})"));
    ASSERT_FALSE(page->rangeFields().isEmpty());
    EXPECT_EQ(page->rangeFields()[0]->title(), QString());
    EXPECT_TRUE(page->districtField()) << "with no card for the pair the date, districts and label still show";
    EXPECT_TRUE(page->labelRow());
}

// Walks from an empty filter to a full pair through both dialogs. A trade alone must not bring up
// the bottom bar; it shows once the property is chosen.
TEST_F(FilterPageTest, ChoosingARequestTradeShowsThePropertyRow)
{
    open(text(R"({"filters":[],"can_change_trade":true,"return_results":false})"));
    QTest::mouseClick(page->tradeRow(), Qt::LeftButton);
    clock.advance(300);
    ASSERT_EQ(state().status, FilterStatus::selectTrade);
    auto *dialog = qobject_cast<AppDialog *>(ModalRoute::topmost(&navigator));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->options().title, text("نوع معامله"));
    // The rows are the seeded trades 1, 2 and 5, so the third one picks trade 5.
    const auto rows = dialog->body()->findChildren<ListDialogRow *>();
    ASSERT_EQ(rows.size(), 3);
    QTest::mouseClick(rows[2], Qt::LeftButton);
    clock.advance(300);
    EXPECT_EQ(state().tradeType, 5);
    EXPECT_EQ(state().propertyType, -2);
    ASSERT_TRUE(page->propertyRow());
    // A picked trade shows the option's own title "خرید", whereas the same trade given in the
    // arguments reads "متقاضی خرید".
    EXPECT_EQ(page->tradeRow()->text(), text("خرید"));
    EXPECT_FALSE(page->bottomBar()->isVisible());

    QTest::mouseClick(page->propertyRow(), Qt::LeftButton);
    clock.advance(300);
    // The first dialog must have left by now; the title check below would catch it if it were
    // still on top.
    dialog = qobject_cast<AppDialog *>(ModalRoute::topmost(&navigator));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->options().title, text("نوع ملک"));
    const auto types = dialog->body()->findChildren<ListDialogRow *>();
    // Trade 5 was seeded with the apartment alone. Under trade 1 there would be two rows, so the
    // count shows that the types belong to the chosen trade.
    ASSERT_EQ(types.size(), 1);
    QTest::mouseClick(types[0], Qt::LeftButton);
    clock.advance(300);
    EXPECT_EQ(state().propertyType, 50);
    EXPECT_EQ(page->propertyRow()->text(), text("آپارتمان"));
    EXPECT_TRUE(page->bottomBar()->isVisible());
}

TEST_F(FilterPageTest, FourShortChipsShareARowThirteenCharactersDoNot)
{
    // The extra card has to be stored before the page opens, because the cards are read during the
    // load.
    card(1, 50, "بلند", {toggle(1, "long", "۱۲۳۴۵۶۷۸۹۰۱۲۳"), toggle(2, "long", "۱۲۳۴۵۶۷۸۹۰۱۲۳"),
                         toggle(3, "long", "۱۲۳۴۵۶۷۸۹۰۱۲۳"), toggle(4, "long", "۱۲۳۴۵۶۷۸۹۰۱۲۳")});
    open(text(kSaleApartment));
    QStringList rows;
    for (FilterCardSection *section : page->cardSections()) {
        QStringList sizes;
        for (const auto &row : section->chipRows())
            sizes << QString::number(row.size());
        rows << section->title() + u':' + sizes.join(u',');
    }
    // The numbers are the chips in each row: four short ones fit in one row, while four of
    // thirteen characters break into three and one. The two hashtags come last.
    EXPECT_EQ(rows, (QStringList{text("امکانات:4"), text("جهت:2"), text("بلند:3,1"), text("برچسب ها:2")}));

    // A tap selects the chip through the holder; the new page shows it selected.
    FormToggleChip *lift = page->cardSections()[0]->chipRows()[0][0];
    // The pointer was taken before the tap and is not used after it; the selected chip is looked
    // up anew below.
    QTest::mouseClick(lift, Qt::LeftButton);
    clock.advance(300);
    ASSERT_EQ(state().criteria.size(), 1u);
    EXPECT_EQ(state().criteria[0].key, text("facilities"));
    EXPECT_TRUE(page->cardSections()[0]->chipRows()[0][0]->isSelected());
    // The hashtag chips filter by the hashtag's local id.
    QTest::mouseClick(page->cardSections()[3]->chipRows()[0][1], Qt::LeftButton);
    clock.advance(300);
    // The added card is section 2, which moves the hashtags to section 3. The expected text takes
    // the local id from the fixture's row because the store hands it out.
    ASSERT_EQ(state().criteria.size(), 2u);
    EXPECT_EQ(state().criteria[1].toText(),
              QString(uR"({"key":"hashtag_id","value":{"value_1":"%1"},"enabled":true,"title":"مشارکتی"})"_s)
                  .arg(hashtags[1].id));
}

// Tapping the chosen dot again takes the choice back to -1. The row is fetched afresh before each
// tap, since the first tap has already replaced it.
TEST_F(FilterPageTest, ALabelTappedTwiceSendsNone)
{
    open(text(kSaleApartment));
    page->labelRow()->onDotTap(4);
    EXPECT_EQ(state().label, 4);
    ASSERT_TRUE(page->labelRow());
    EXPECT_EQ(page->labelRow()->selected(), 4) << "the new row shows the choice";
    page->labelRow()->onDotTap(4);
    EXPECT_EQ(state().label, -1);
    EXPECT_EQ(page->labelRow()->selected(), -1);
}

// The date criterion is marked is_default and the price is not, under the same arguments. That
// mark is therefore what locks a field, and can_change_trade being false is not enough.
TEST_F(FilterPageTest, ALockedFieldShowsItsValuesAndOpensNoPicker)
{
    const qint64 day = jalaliDateTextToEpochMillis(u"1403/02/10"_s);
    open(QString(uR"({"filters":[{"key":"date.register","value":{"value_1":"%1"},"enabled":true,"is_default":true},
        {"key":"price.price_1","value":{"value_1":"2500000"},"enabled":true}],
        "can_change_trade":false,"return_results":false,"trade_type":1,"property_type":50})"_s)
             .arg(day));
    FilterRangeField *date = rangeOf("date.register");
    ASSERT_TRUE(date);
    EXPECT_TRUE(date->isLocked());
    EXPECT_EQ(date->lowerField()->text(), u"1403/02/10"_s);
    EXPECT_FALSE(date->lowerField()->isEnabled());
    // Locked, so no picker comes back and no route may be left open. The price field below also
    // returns nullptr, but for another reason: it is not locked and simply has no picker.
    EXPECT_EQ(date->openPicker(true), nullptr);
    EXPECT_TRUE(ModalRoute::openRoutes(&navigator).isEmpty());

    FilterRangeField *amount = rangeOf("price.price_1");
    EXPECT_FALSE(amount->isLocked());
    EXPECT_EQ(amount->lowerField()->text(), u"2,500,000"_s) << "an amount shows grouped";
    EXPECT_EQ(amount->openPicker(true), nullptr) << "a plain field has no picker";
    // The build year is seeded with the same input type 2 as the price, so the type alone does not
    // decide who gets a year picker.
    DatePickerSheet *year = rangeOf("info.build_year")->openPicker(false);
    EXPECT_TRUE(year) << "the build year opens the year picker";
}

// A picked day is widened to suit its bound: the upper one goes to 23:59:59 and the lower one to
// 00:00:00 of that local day. Otherwise files registered later on the last day would fall outside
// the range.
TEST_F(FilterPageTest, PickedDaysBecomeTheStartAndTheEndOfTheirLocalDay)
{
    open(text(kSaleApartment));
    const qint64 farvardin = jalaliDateTextToEpochMillis(u"1403/01/01"_s);
    DatePickerSheet *upper = rangeOf("date.register")->openPicker(false);
    ASSERT_TRUE(upper);
    // Emitting the signal by hand does what a choice in the sheet does, without finding and
    // clicking a day.
    Q_EMIT upper->selected(farvardin);
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(farvardin).toLocalTime();
    const qint64 expected = QDateTime(end.date(), QTime(23, 59, 59)).toMSecsSinceEpoch();
    ASSERT_EQ(state().criteria.size(), 1u);
    // A bound that was never set is nullopt, not an empty text.
    EXPECT_EQ(state().criteria[0].value, (FilterRangeValue{std::nullopt, QString::number(expected)}));
    // One day less a second: 86400 - 1 = 86399 seconds, in milliseconds.
    EXPECT_EQ(expected - farvardin, 86399000);
    EXPECT_EQ(rangeOf("date.register")->upperField()->text(), u"1403/01/01"_s);

    DatePickerSheet *lower = rangeOf("date.register")->openPicker(true);
    Q_EMIT lower->selected(farvardin + 5000);
    // Five seconds past midnight are cut back to the start of the day.
    EXPECT_EQ(state().criteria[0].value.value1, QString::number(farvardin)) << "00:00:00, the picked milliseconds kept";

    // Typing: a cleared date clears its bound, a whole typed day sets it.
    QLineEdit *typed = rangeOf("date.register")->lowerField()->lineEdit();
    // The same line edit is used through all the typing below, so this field must survive the
    // state changes that its own input causes.
    typed->selectAll();
    QTest::keyClick(typed, Qt::Key_Backspace);
    // The cleared bound is present but empty; a nullopt would not compare equal to an empty
    // QString.
    EXPECT_EQ(state().criteria[0].value.value1, QString());
    // Nine of the ten characters of a date. The tenth completes 1403/01/02, one day or 86400000 ms
    // after the first of the month.
    typeInto(typed, u"۱۴۰۳/۰۱/۰"_s);
    EXPECT_EQ(state().criteria[0].value.value1, QString()) << "a day still being typed sets nothing";
    typeInto(typed, u"۲"_s);
    EXPECT_EQ(state().criteria[0].value.value1, QString::number(farvardin + 86400000));

    DatePickerSheet *year = rangeOf("info.build_year")->openPicker(true);
    // The picker reports the start of a year in milliseconds, but the criterion keeps the year
    // number, 1395. It lands at index 1 because the date criterion was there first.
    Q_EMIT year->selected(jalaliYearStartMillis(1395));
    EXPECT_EQ(state().criteria[1].toText(), text(R"({"key":"info.build_year","value":{"value_1":"1395"},"enabled":true,"title":"سال ساخت 1395"})"));
    EXPECT_EQ(rangeOf("info.build_year")->lowerField()->text(), u"1395"_s);
}

// What a field shows and what it stores are checked apart: amounts show separators but are stored
// as bare ASCII digits. A letter is skipped without ending the input, so "12a3" gives 123. The
// area takes a decimal point, while the build year drops it.
TEST_F(FilterPageTest, FieldsAdmitWhatTheirInputTypeAllows)
{
    open(text(kSaleApartment));
    struct Case {
        const char *key;
        const char *typed;
        const char *shown;
        const char *stored;
    };
    const Case cases[] = {
        {"price.price_1", "۱۰۰۰۰۰۰", "1,000,000", "1000000"},
        {"price.price_1", "12a3", "123", "123"},
        // An amount of 15 digits at most: its separators take none of the length.
        {"price.price_1", "۱۲۳۴۵۶۷۸۹۰۱۲۳", "1,234,567,890,123", "1234567890123"},
        {"price.price_1", "1234567890123456", "123,456,789,012,345", "123456789012345"},
        {"meter.area", "۱۲.۵", "12.5", "12.5"},
        {"meter.area", "1x", "1", "1"},
        {"info.build_year", "۱۳۹۵.", "1395", "1395"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit *line = rangeOf(c.key)->lowerField()->lineEdit();
        // Cases share the price field on one open page, so what the previous case typed has to go
        // first.
        line->clear();
        typeInto(line, text(c.typed));
        EXPECT_EQ(line->text(), text(c.shown));
        // Looks up the stored range by the field's own input, so the check does not depend on
        // where the criterion sits in the list.
        const auto range = filterOptionValue(state().criteria, rangeOf(c.key)->input());
        ASSERT_TRUE(range);
        EXPECT_EQ(range->value1, text(c.stored));
    }
}

// Label and districts join the criteria only on saving. The first file passes with label 2, price
// 1200000 over the lower bound 1000000 and the district d-vanak; the second has label 5 and no
// district, so the title speaks of 1 file.
TEST_F(FilterPageTest, SavingOpensTheListOfTheFilesFound)
{
    addFile(1, 50, [](File &f) {
        f.serverId = u"f-1"_s;
        f.label = 2;
        f.price1 = 1200000;
        f.districts = QStringList{u"d-vanak"_s};
    });
    addFile(1, 50, [](File &f) {
        f.serverId = u"f-2"_s;
        f.label = 5;
        f.price1 = 1200000;
    });
    open(text(kSaleApartment));
    page->bloc().add(RangeValueChanged{u"1,000,000"_s, true, price});
    page->bloc().add(LabelSelected{2});
    page->bloc().add(DistrictsSelected{districts, std::nullopt});
    page->save();
    auto *busy = page->busyDialog();
    ASSERT_TRUE(busy);
    // The dialog cannot be dismissed while the count is running.
    EXPECT_FALSE(busy->isDismissible());
    EXPECT_EQ(busy->body()->findChild<AppText *>()->text(), text("در حال جستجو بین فایلها"));
    // One millisecond short of the wait, so nothing may have been pushed yet.
    clock.advance(99);
    EXPECT_TRUE(navigator.pushed.isEmpty()) << "the count waits 100 ms for the dialog";
    clock.advanceUntil([this] { return !navigator.pushed.isEmpty(); });
    ASSERT_EQ(navigator.pushed.size(), 1);
    EXPECT_TRUE(navigator.pushed[0].startsWith(u"/file_list?"_s)) << navigator.pushed[0].toStdString();
    EXPECT_TRUE(ModalRoute::openRoutes(&navigator).isEmpty()) << "the busy dialog has gone first";
    // The location is compared as text, so the order of the members counts as well. The criteria
    // come as range, label, districts; the district ids are joined by "#,#,#,#" in one value and
    // their titles by " , ". The assets directory differs from machine to machine and is filled in
    // for %1.
    EXPECT_EQ(queryOf(navigator.pushed[0]),
              QString(uR"({"filters":[{"key":"price.price_1","value":{"value_1":"1000000"},"enabled":true,"title":"قیمت کل 1 میلیون"},)"
                      uR"({"key":"label","value":{"value_1":"2"},"enabled":true},)"
                      uR"({"key":"district_array","value":{"value_1":"d-vanak#,#,#,#d-punak"},"enabled":true,"title":"ونک , پونک"}],)"
                      uR"("channel_page":false,"page_title":"تعداد 1 فایل پیدا شد","remove_when_delete":true,"is_search":true,)"
                      uR"("is_filtered":false,"lottie_animation":"%1/image/placeholder/search_empty.webp",)"
                      uR"("can_set_archive_date":false,"trade_type":1,"property_type":50})"_s)
                  .arg(AppGlobals::assetsDirectory()));
    EXPECT_TRUE(pendingRouteResult().has_value()) << "the list will take the page's receiver";
    navigator.goBack();
    // The slot is emptied a little after the list closes, so the clock has to move before the
    // check.
    clock.advance(16);
    EXPECT_FALSE(pendingRouteResult().has_value()) << "the slot is emptied when the list has closed";
}

// With return_results the page opens no list but hands its criteria to the waiting callback. Two
// entries go in front, both with the key "trade": the first holds the trade, the second the
// property type, so a reader must tell them apart by position. Values not chosen go out as empty
// texts.
TEST_F(FilterPageTest, ReturnModeHandsBackTheCriteriaAfterTwoTradeCriteria)
{
    struct Case {
        const char *query;
        const char *handed;
    };
    const Case cases[] = {
        {R"({"filters":[],"can_change_trade":true,"return_results":true})",
         R"([{"key":"trade","value":{"value_1":""},"enabled":true},{"key":"trade","value":{"value_1":""},"enabled":true}])"},
        {R"({"filters":[{"key":"meter.area","value":{"value_1":"50"},"enabled":true}],"can_change_trade":true,"return_results":true,"trade_type":2,"property_type":51})",
         R"([{"key":"trade","value":{"value_1":"2"},"enabled":true},{"key":"trade","value":{"value_1":"51"},"enabled":true},)"
         R"({"key":"meter.area","value":{"value_1":"50"},"enabled":true,"title":"متراژ 50"}])"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        QStringList handed;
        // Has to be in the slot before open(), because the page takes it while opening. The lambda
        // refers to the local list of this round.
        pendingRouteResult() = routeResultOf<QString>([&](const QString &list) { handed << list; });
        open(text(c.query));
        EXPECT_FALSE(pendingRouteResult().has_value()) << "the page took the callback as it opened";
        // Set so that the check below can show that neither is added; a save that opens the list
        // does add both.
        page->bloc().add(LabelSelected{3});
        page->bloc().add(DistrictsSelected{districts, std::nullopt});
        saveAndSettle();
        // Comparing with a list of one also shows that the callback ran exactly once.
        EXPECT_EQ(handed, QStringList{text(c.handed)}) << "label and districts are not added";
        EXPECT_EQ(navigator.stack, QStringList{u"/main"_s}) << "the page closed";
        EXPECT_TRUE(navigator.pushed.isEmpty());
    }
}

// Puts a real file list on top of the filter page to follow the criteria there and back. The one
// stored file lies in d-vanak, so a search for that district finds 1.
class FilterWithListTest : public FilterPageTest {
protected:
    void SetUp() override
    {
        FilterPageTest::SetUp();
        useStoredSettings();
        addFile(1, 50, [](File &f) {
            f.serverId = u"f-1"_s;
            f.districts = QStringList{u"d-vanak"_s};
        });
    }
    // The list the save opened, as the route builds it over the pushed query.
    void openPushedList()
    {
        ASSERT_FALSE(navigator.pushed.isEmpty());
        FileListServices services{hub(), *api, bus};
        // Built from the query of the last pushed location, as the route would do it, so what the
        // save wrote is also what the list has to be able to read.
        list = new FileListPage(services, FileActionServices{}, queryOf(navigator.pushed.last()), &navigator);
        list->setGeometry(navigator.rect());
        list->show();
        // Waits for the list to leave its opening status; its actions are looked for only after
        // that.
        ASSERT_TRUE(clock.advanceUntil([this] { return list->state().status != FileListStatus::open; }));
    }
    TapArea *listAction(const char *label) const
    {
        // Matches the accessible name and skips hidden areas, so an action that exists but is not
        // shown gives nullptr.
        for (TapArea *area : list->findChildren<TapArea *>()) {
            if (area->accessibleName() == text(label) && area->isVisible())
                return area;
        }
        return nullptr;
    }

    // Kept in the fixture because the list gets it through a services value that is local to
    // openPushedList.
    PageEventRegistry bus;
};

// After the round trip the district sits in the returned criteria and may still be among the
// page's chosen districts. The second save must send it once, not once from each place.
TEST_F(FilterWithListTest, ChangingTheFiltersBringsTheListsCriteriaBackOnce)
{
    open(text(kSaleApartment));
    page->bloc().add(DistrictsSelected{{districts[0]}, std::nullopt});
    saveAndSettle();
    openPushedList();
    TapArea *change = listAction("تغییر فیلترها");
    ASSERT_TRUE(change);
    QTest::mouseClick(change, Qt::LeftButton);
    clock.advance(300);
    // The test built this list itself, so it also removes it after the list has gone back.
    delete list;
    list = nullptr;
    EXPECT_EQ(navigator.stack.size(), 2) << "back on the filter page";
    ASSERT_EQ(state().criteria.size(), 1u);
    EXPECT_EQ(state().criteria[0].key, text("district_array"));
    EXPECT_FALSE(pendingRouteResult().has_value());

    // Emptied so that the size and index 0 below speak of the second save alone.
    navigator.pushed.clear();
    saveAndSettle();
    ASSERT_EQ(navigator.pushed.size(), 1);
    const auto args = FileListArgs::fromJsonText(queryOf(navigator.pushed[0]));
    ASSERT_TRUE(args);
    ASSERT_EQ(args->filters.size(), 1u) << "the returned district list is not added again";
    EXPECT_EQ(args->filters[0].value.value1, u"d-vanak"_s);
    EXPECT_EQ(args->pageTitle, text("تعداد 1 فایل پیدا شد"));
}

// Takes pictures of the full form and of the page with a trade but no property yet, light and
// dark. The checks go no further than saveScreen reporting success.
TEST_F(FilterPageTest, Pictures)
{
    card(1, 50, "بلند", {toggle(1, "long", "دسترسی به مترو"), toggle(2, "long", "نزدیک پارک")});
    // Tall enough to show every row at once.
    navigator.resize(1100, 1800);
    // Opened after the resize because the page fills the window it is opened in.
    open(text(kSaleApartment));
    page->bloc().add(RangeValueChanged{u"1500000000"_s, true, price});
    page->bloc().add(RangeValueChanged{u"3000000000"_s, false, price});
    page->bloc().add(DistrictsSelected{districts, std::nullopt});
    page->bloc().add(ToggleCriterionChanged{true, facilities[1]});
    page->bloc().add(LabelSelected{5});
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        // Time for the change of appearance to settle before the picture is taken.
        clock.advance(500);
        EXPECT_TRUE(saveScreen(page, u"filter_page"_s, dark));
    }
    open(text(R"({"filters":[],"can_change_trade":true,"return_results":false,"trade_type":1})"));
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        clock.advance(500);
        EXPECT_TRUE(saveScreen(page, u"filter_page_trade"_s, dark));
    }
}

} // namespace
