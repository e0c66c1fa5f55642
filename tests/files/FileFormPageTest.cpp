/*
 * Drives the file form as a user would, through clicks, typed text and pickers, and checks what
 * the widgets show, what the form's state holds and what reaches the local server. The fixture
 * keeps one page at a time in a shared root window: openPage() builds a session and a page from a
 * query, chooseKind() picks a trade and a property type, and field() then finds inputs by name.
 * Widget events go to the page's bloc, whose state the tests read through form(). Animations move
 * only as the test clock is advanced, while server answers are awaited with waitFor(). Card
 * sections, input fields and district pickers are also built alone, outside the page's own list.
 */
#include "RootWindow.h"
#include "FileFormTestFixture.h"
#include "FilePartsFixture.h"

#include "common/controls/Buttons.h"
#include "common/controls/CheckControls.h"
#include "common/controls/CheckRows.h"
#include "common/controls/FormToggleChip.h"
#include "common/controls/OwnerAutocompleteField.h"
#include "common/controls/TextFields.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ModalRoute.h"
#include "common/dialogs/Sheets.h"
#include "common/routing/PendingRouteResult.h"
#include "common/text/AppText.h"
#include "widgets/form/DistrictPicker.h"
#include "files/form/RequestedDistrictsPanel.h"
#include "files/form/FileFormPage.h"
#include "files/form/FormCardSection.h"
#include "files/form/FormInputField.h"
#include "widgets/form/FormStepper.h"
#include "repositories/FileRepository.h"
#include "store/entities/Contact.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace dv;
using namespace dv::test;
namespace json = boost::json;

namespace {

// The group becomes the toggle's parentKey. Tests rely on it because "trade" and "property" chips
// follow different rules for row length and label.
FormToggle toggleOf(const char *group, qint64 key, const QString &title)
{
    FormToggle toggle;
    toggle.parentKey = u8(group);
    toggle.key = key;
    toggle.title = title;
    return toggle;
}

// The title and the request title differ on purpose, so that a label check can tell which one was
// used. Leaving out the type gives an input with no keyboard named at all.
FormInput inputOf(const char *group, const char *key, std::optional<qint64> type = std::nullopt)
{
    FormInput input;
    input.parentKey = u8(group);
    input.key = u8(key);
    input.title = u8("عنوان");
    input.requestTitle = u8("عنوان درخواست");
    input.inputType = type;
    return input;
}

// A card titled "کارت" with toggles of the titles' lengths (letters "ا"), all in one group.
FormCard cardOf(const char *group, const std::vector<int> &lengths)
{
    FormCard card;
    card.title = u8("کارت");
    // Keys run from 1 in the order of the lengths, so toggles[0] has key 1 and toggles[3] has key
    // 4.
    qint64 key = 1;
    for (const int length : lengths)
        card.toggles.add(toggleOf(group, key++, QString(length, QChar(0x627))));
    return card;
}

// Reduces a section to the number of chips in each row, top to bottom, so {3, 1} means three chips
// and then one.
std::vector<int> rowSizes(const FormCardSection &section)
{
    std::vector<int> out;
    for (const auto &row : section.chipRows())
        out.push_back(int(row.size()));
    return out;
}

// The file form's page in a window, on the test clock, against the store of an agency
// with the form structure of data/database.json; withServer() has the local server answer.
class FileFormPageTest : public FileFormTest {
protected:
    // The base fixture is set up first, since the window and the pages opened later build on it.
    // The 1100 pixels of width matter: the page's side gap of 200 is checked against them.
    void SetUp() override
    {
        FileFormTest::SetUp();
        ASSERT_TRUE(test::showAsRootWindow(window, 1100, 900));
    }
    // Undoes SetUp in reverse. The page goes first because its services refer to the session and
    // the hub and its parent is the window. The appearance is set back so that a drawing test's
    // dark round does not carry over into the next test.
    void TearDown() override
    {
        delete page;
        test::releaseRootWindow(window);
        useAppearance(false);
        FileFormTest::TearDown();
    }

    // Replaces the page that is open, if there is one. Pointers to the old page's fields, chips
    // and state dangle afterwards, so a test must copy what it still needs before calling this
    // again.
    FileFormPage *openPage(const QString &query)
    {
        // The old page must go before the session is replaced, since its services hold a reference
        // to the session that the next line destroys. On the first call the pointer is null and
        // the delete does nothing.
        delete page;
        session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr, baseUrl);
        session->onMessage = [this](const QString &message) { messages.append(message); };
        // The services give the form a fixed time, kNow, and collect its toasts in a list, so
        // results depend neither on the real clock nor on a toast being drawn.
        FileFormPageServices services{FileFormServices{hub(), *session, {}, [] { return kNow; },
                                                       [this](const QString &text) { toasts.append(text); }, {}}};
        // Reads the member at each call instead of keeping its value, so a test can go offline or
        // online while the page is open.
        services.isRealtimeOnline = [this] { return online; };
        // Stands for the system's file dialog: it counts the opening and answers with the picked
        // list before it returns, so a test can check the outcome on the very next line.
        services.pickFiles = [this](QWidget *, std::function<void(const QStringList &)> done) {
            ++pickerOpenings;
            done(picked);
        };
        page = new FileFormPage(std::move(services), query, &window);
        page->setGeometry(0, 0, window.width(), window.height());
        page->show();
        return page;
    }
    // The reference lives as long as the current page; ask again after each openPage().
    FileFormBloc &form() const { return page->bloc(); }

    FormCardSection *section(int index) const { return page->cardSections().value(index); }
    // Searches the section's rows for the chip with this key and gives null if it has none, which
    // tap() then reports. The section itself must exist, as its rows are read without a check.
    FormToggleChip *chipOf(int sectionIndex, qint64 key) const
    {
        for (const auto &row : section(sectionIndex)->chipRows()) {
            for (FormToggleChip *chip : row) {
                if (chip->toggle().key == key)
                    return chip;
            }
        }
        return nullptr;
    }
    // A null widget is recorded as a failure and only ends this helper; the calling test runs on.
    // The click is sent straight to the widget, so it says nothing about whether another widget
    // covers it.
    void tap(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    // The order matters: a new form shows a single card section, the trades, and the property card
    // at index 1 is there only after a trade has been tapped.
    void chooseKind(qint64 trade, qint64 property)
    {
        tap(chipOf(0, trade));
        tap(chipOf(1, property));
    }
    // Fields carry the object name "group.key", for example "meter.home". The search is made anew
    // on each call, so it finds the current field even after the list was built again, and gives
    // null when the form has no such field.
    FormInputField *field(const char *name) const
    {
        return page->listContent()->findChild<FormInputField *>(u8(name));
    }
    // The owner's name and mobile, the area and the price per metre, as typed.
    void fillOffer(const char *mobile = "09121234567")
    {
        field("customer.name_family")->typeText(u8("علی رضایی"));
        field("customer.mobile_1")->typeText(u8(mobile));
        field("meter.home")->typeText(u8("100"));
        field("price.price_1")->typeText(u8("20"));
    }
    // Lays out and draws what is shown now.
    void shot(QWidget *widget, const QString &name)
    {
        clock.advance(400);
        saveScreen(widget, name);
    }
    // Registering goes through the server, so the sheet may appear only some turns of the event
    // loop later. False means it did not come in time.
    bool sheetShown() { return waitFor([this] { return page->resultSheet() != nullptr; }); }

    // Declared before the window, so it is built earlier and destroyed later than the window.
    TestClock clock;
    QWidget window;
    // Owned by the window as its parent, but deleted by hand in openPage() and TearDown(), which
    // takes it off the window's children.
    FileFormPage *page = nullptr;
    bool online = true;
    QStringList picked;
    int pickerOpenings = 0;
};

// ---- the card section

TEST_F(FileFormPageTest, ChipsGoFourToARowForTradesAndShortTitlesElseThree)
{
    openPage(u8(R"({"page_type":0})"));
    struct Case {
        const char *what;
        const char *group;
        std::vector<int> lengths;
        std::vector<int> rows;
    };
    // Trades go four to a row whatever their number or length. Other groups do so only with
    // exactly four options, no title over 12 letters and fewer than 30 letters in all: 12 + 10 + 4
    // + 3 = 29 fits, one letter more gives 3 and 1. The title of 13 breaks the row although its
    // total is only 16, and five titles of 3 break it by their count.
    for (const Case &c : {
             Case{"12, 10, 4, 3: 29 in all", "feature", {12, 10, 4, 3}, {4}},
             Case{"12, 10, 4, 4: 30 in all", "feature", {12, 10, 4, 4}, {3, 1}},
             Case{"one title of 13", "feature", {13, 1, 1, 1}, {3, 1}},
             Case{"five options", "feature", {3, 3, 3, 3, 3}, {3, 2}},
             Case{"eight trades", "trade", {4, 4, 4, 4, 4, 4, 4, 4}, {4, 4}},
             Case{"six trades", "trade", {20, 4, 4, 4, 4, 4}, {4, 2}},
         }) {
        SCOPED_TRACE(c.what);
        // The section is built alone on the page's bloc, so only the card's content decides the
        // rows and not the width of the window.
        FormCardSection section(form(), cardOf(c.group, c.lengths));
        EXPECT_EQ(rowSizes(section), c.rows);
    }
}

// Covers the two ways a card is drawn: without a title only its inputs appear, while a card with a
// stepper shows the title and the counter in place of its inputs.
TEST_F(FileFormPageTest, ACardShowsItsInputsAloneOrItsTitleChipsAndCounter)
{
    openPage(u8(R"({"page_type":0})"));
    FormCard untitled = cardOf("feature", {3, 3});
    untitled.title = QString();
    untitled.inputs.add(inputOf("meter", "home"));
    FormCardSection plain(form(), untitled);
    EXPECT_EQ(plain.title(), nullptr);
    EXPECT_TRUE(plain.chipRows().isEmpty()) << "toggles without a title are not drawn";
    EXPECT_EQ(plain.inputFields().size(), 1);

    FormCard counted;
    counted.title = u8("اتاق خواب");
    counted.inputs.add(inputOf("meter", "home"));
    // The stepper's target names the value that the counter writes, here "room" in the group
    // "info". The "home" input is added only to show that the counter pushes it out.
    counted.stepper.setTarget(inputOf("info", "room"));
    FormCardSection counter(form(), counted);
    ASSERT_NE(counter.title(), nullptr);
    ASSERT_NE(counter.stepper(), nullptr);
    EXPECT_TRUE(counter.inputFields().isEmpty()) << "a counter card does not draw its inputs";
    EXPECT_EQ(counter.stepper()->value(), 0) << "an empty value starts at 0";
    counter.stepper()->decrement();
    EXPECT_EQ(counter.stepper()->value(), 0) << "minus stops at 0";
    // detailValue() takes the key first and the group second, the reverse of inputOf(). An empty
    // text rather than "0" shows that the refused minus left the file untouched.
    EXPECT_EQ(form().state().file->detailValue(u8("room"), u8("info")), QString()) << "and sends nothing";
    counter.stepper()->increment();
    counter.stepper()->increment();
    // Two steps up from 0 are stored as the text "2", so the earlier minus did not count as a step
    // below zero.
    EXPECT_EQ(form().state().file->detailValue(u8("room"), u8("info")), u8("2"));
}

// Each row has room for one block of attached fields. When several selected toggles of a row have
// attachments, the one furthest along the row wins, and unselecting it brings back the block of
// the one before.
TEST_F(FileFormPageTest, OnlyTheLastSelectedToggleOfARowBringsItsFieldsUnderThatRow)
{
    openPage(u8(R"({"page_type":0})"));
    FormCard card = cardOf("feature", {3, 3, 3, 3});
    // Toggles 0, 1 and 3 get attachments keyed 100, 101 and 103, so an attached chip's key tells
    // whose block is shown. Toggle 2 has none.
    for (int i : {0, 1, 3}) {
        FormToggle &toggle = card.toggles[std::size_t(i)];
        FormToggle extra = toggleOf("feature", 100 + i, u8("فرعی"));
        toggle.attachedToggles.add(extra);
        toggle.attachedInputs.add(inputOf("meter", i == 0 ? "home" : "area"));
    }
    // The fifth toggle forces rows of three. The first four titles have 12 letters in all and
    // would fit one row of four, leaving no second row to test.
    card.toggles.add(toggleOf("feature", 5, u8("سه")));
    // Rows of three: [1 2 3] [4 5].
    FormCardSection section(form(), card);
    ASSERT_EQ(rowSizes(section), (std::vector<int>{3, 2}));
    EXPECT_TRUE(section.attachmentBlocks().isEmpty());

    section.onChipTap(card.toggles[0]);
    section.onChipTap(card.toggles[1]);
    ASSERT_EQ(section.attachmentBlocks().size(), 1) << "one block for the row, shown at once";
    EXPECT_EQ(section.blockRows(), QList<int>{0});
    EXPECT_EQ(section.attachedChips().size(), 1);
    EXPECT_EQ(section.attachedChips()[0]->toggle().key, 101) << "the later toggle's block";

    section.onChipTap(card.toggles[3]);
    EXPECT_EQ(section.blockRows(), (QList<int>{0, 1})) << "the last row's block comes after it";
    // A second tap unselects. Toggle 1 goes off while toggle 0 is still on, so the first row shows
    // key 100 again and the second row keeps its own block.
    section.onChipTap(card.toggles[1]);
    EXPECT_EQ(section.attachedChips()[0]->toggle().key, 100) << "the earlier one's block takes its place";
    section.onChipTap(card.toggles[0]);
    section.onChipTap(card.toggles[3]);
    EXPECT_TRUE(section.attachmentBlocks().isEmpty());
}

TEST_F(FileFormPageTest, ApplicantTradeChipsShowTheirShortNames)
{
    openPage(u8(R"({"page_type":1})"));
    FormCard card;
    card.title = u8("نوع درخواست");
    // Both chips have the same title and differ only in their group, so the shorter label can come
    // only from the group "trade". The property chip keeps its whole title.
    card.toggles.add(toggleOf("trade", 5, u8("متقاضی خرید")));
    card.toggles.add(toggleOf("property", 50, u8("متقاضی خرید")));
    FormCardSection section(form(), card);
    EXPECT_EQ(section.chipRows()[0][0]->label(), u8("خرید"));
    EXPECT_EQ(section.chipRows()[0][1]->label(), u8("متقاضی خرید"));
}

// ---- the input field

TEST_F(FileFormPageTest, APastedPhoneNumberIsCleanedAndOneDigitIsSentAsTyped)
{
    struct Case {
        const char *pasted;
        const char *cleaned;
    };
    // Spaces and hyphens go, Persian digits become ASCII ones, and a leading +98 becomes 0: "+98
    // 912 345-6789" ends as the eleven digits 09123456789.
    for (const Case &c : {Case{"+98 912 345-6789", "09123456789"}, Case{"0098 912 345 6789", "0989123456789"},
                          Case{"۰۹۱۲ ۳۴۵ ۶۷۸۹", "09123456789"}, Case{" 0912-345-6789 ", "09123456789"}}) {
        SCOPED_TRACE(c.pasted);
        EXPECT_EQ(FormInputField::cleanPhoneText(u8(c.pasted)), u8(c.cleaned));
    }

    openPage(u8(R"({"page_type":0})"));
    chooseKind(1, 50);
    FormInputField *mobile = field("customer.mobile_1");
    ASSERT_NE(mobile, nullptr);
    EXPECT_EQ(mobile->shape(), FormInputField::Shape::mobile);
    // The whole number arrives in one change, as a paste does, and is cleaned in the box as well
    // as in the stored customer.
    mobile->typeText(u8("+98 912 345-6789"));
    EXPECT_EQ(mobile->text(), u8("09123456789"));
    EXPECT_EQ(form().state().file->file().customer.target()->mobile, u8("09123456789"));

    // Ten digits, one fewer than before, are an ordinary edit and must be stored as they are.
    mobile->typeText(u8("0912345678"));
    EXPECT_EQ(form().state().file->file().customer.target()->mobile, u8("0912345678")) << "one deleted digit";
    mobile->typeText(QString());
    // The mobile is optional. Falling back to "?" makes a missing value fail the check, so the
    // field must have stored an empty text and not merely left the value out.
    EXPECT_EQ(form().state().file->file().customer.target()->mobile.value_or(u8("?")), QString())
        << "the whole number selected and deleted";

    FormInputField *area = field("meter.home");
    typeInto(area->editor(), u8("۱"));
    EXPECT_EQ(form().state().file->detailValue(u8("home"), u8("meter")), u8("1")) << "ASCII digits";
}

// Types each text key by key and compares two results: what the box shows, which may keep Persian
// digits or gain commas, and what the file stores in ASCII digits without commas.
TEST_F(FileFormPageTest, NumberFieldsTakeOnlyWhatTheirKeyboardAllows)
{
    struct Case {
        const char *field;
        const char *typed;
        const char *shown;
        const char *stored;
    };
    // The area and the prices are numbers of the file even where their input names the text
    // keyboard; an amount's limit of 12 counts its digits, not its commas.
    for (const Case &c : {Case{"customer.mobile_1", "0912abc3456", "09123456", "09123456"},
                          Case{"customer.mobile_1", "۰۹۱۲-۳۴۵", "۰۹۱۲-۳۴۵", "0912-345"},
                          Case{"meter.home", "abc12x", "12", "12"},
                          Case{"meter.home", "۱۲۰٫۵.۵", "۱۲۰.۵۵", "120.55"},
                          Case{"meter.home", "-3", "3", "3"},
                          Case{"price.price_1", "x15000000", "15,000,000", "15000000"},
                          Case{"price.price_1", "1.5", "15", "15"},
                          Case{"price.price_2", "18000000000", "18,000,000,000", "18000000000"},
                          Case{"price.price_2", "1234567890123", "123,456,789,012", "123456789012"}}) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        // Each case opens its own page, so no text or stored value of the case before is left in
        // the field.
        openPage(u8(R"({"page_type":0})"));
        chooseKind(1, 50);
        FormInputField *input = field(c.field);
        ASSERT_NE(input, nullptr);
        auto *line = qobject_cast<QLineEdit *>(input->editor());
        ASSERT_NE(line, nullptr);
        line->setFocus();
        typeInto(line, u8(c.typed));
        EXPECT_EQ(line->text(), u8(c.shown));
        // The name is split at its first dot into group and key. The mobile is stored on the
        // customer and the other values among the file's details, so the two are read in different
        // places.
        const QString name = u8(c.field);
        const QString group = name.section(u'.', 0, 0);
        const QString key = name.section(u'.', 1);
        const QString stored = group == u"customer" ? form().state().file->file().customer.target()->mobile.value_or(QString())
                                                    : form().state().file->detailValue(key, group);
        EXPECT_EQ(stored, u8(c.stored));
    }
}

TEST_F(FileFormPageTest, LabelsKeyboardsAndDirectionsFollowTheInput)
{
    struct Label {
        qint64 trade;
        const char *label;
    };
    // The trade decides between the two titles of inputOf(). The value -1 means that no trade is
    // chosen yet, as in an empty form, and gives the plain title.
    for (const Label &c : {Label{-1, "عنوان"}, Label{2, "عنوان"}, Label{10, "عنوان"}, Label{6, "عنوان درخواست"},
                           Label{14, "عنوان درخواست"}}) {
        SCOPED_TRACE(c.trade);
        EXPECT_EQ(FormInputField::labelFor(inputOf("meter", "home"), c.trade), u8(c.label));
    }
    struct Shape {
        const char *group;
        const char *key;
        std::optional<qint64> type;
        bool number;
        bool rightToLeft;
        FormInputField::Shape shape;
    };
    using S = FormInputField::Shape;
    // Types 2 and 3 bring the number keyboard. The direction does not follow from the type alone:
    // "address" with type 1 runs right to left, while "city" and "phone" with the same type do
    // not. The shape follows the group and key, so "build_year" is a picker although its type
    // names a number keyboard.
    for (const Shape &c : {Shape{"info", "address", 1, false, true, S::plain},
                           Shape{"customer", "name_family", 0, false, true, S::ownerName},
                           Shape{"price", "price_1", 2, true, false, S::plain},
                           Shape{"customer", "mobile_1", 3, true, false, S::mobile},
                           Shape{"meter", "home", 4, false, false, S::plain},
                           Shape{"meter", "home", std::nullopt, false, false, S::plain},
                           Shape{"district", "title", 1, false, false, S::picker},
                           Shape{"info", "city", 1, false, false, S::picker},
                           Shape{"info", "build_year", 2, true, false, S::picker},
                           Shape{"tenant", "due_date", 1, false, false, S::picker},
                           Shape{"customer", "phone", 1, false, false, S::plain}}) {
        SCOPED_TRACE(c.key);
        const FormInput input = inputOf(c.group, c.key, c.type);
        EXPECT_EQ(FormInputField::isNumberKeyboard(input), c.number);
        EXPECT_EQ(FormInputField::isRightToLeft(input), c.rightToLeft);
        EXPECT_EQ(FormInputField::shapeOf(input), c.shape);
    }
}

TEST_F(FileFormPageTest, TheCustomerFilesButtonWaitsForAKnownCustomerWithFiles)
{
    // A contact of the agency with two files.
    Contact known;
    known.fullName = u8("سیما");
    known.mobile = u8("09127654321");
    // Ties the contact to the agency's owner, which makes it one of the contacts the form can
    // recognise by its mobile.
    known.user.setTargetId(owner.id);
    for (int i = 0; i < 2; ++i)
        addFile(1, 50, [&](File &f) { f.customer.setTarget(known); });
    openPage(u8(R"({"page_type":0})"));
    chooseKind(1, 50);
    FormInputField *mobile = field("customer.mobile_1");
    EXPECT_TRUE(mobile->customerFilesButton()->isHidden());
    mobile->typeText(u8("09127654321"));
    EXPECT_TRUE(form().state().customerHasFiles);
    // The field is looked up again instead of reusing the pointer from above, so the check holds
    // even if the list was rebuilt once the customer was recognised.
    EXPECT_FALSE(field("customer.mobile_1")->customerFilesButton()->isHidden());

    FormInputField *name = field("customer.name_family");
    ASSERT_NE(name->ownerField(), nullptr) << "the manager is offered the agency's contacts";
}

TEST_F(FileFormPageTest, TheMrOrMsChoiceStaysAtTheStartOfTheNameBox)
{
    Contact known;
    known.fullName = u8("سیما");
    known.mobile = u8("09127654321");
    // A value other than the 1 that a new form shows, so the editing round proves that the choice
    // comes from the stored contact.
    known.gender = 2;
    known.user.setTargetId(owner.id);
    const File file = addFile(1, 50, [&](File &f) { f.customer.setTarget(known); });
    // The choice must sit in the same place on both paths, although the edited form starts with a
    // customer and the new one without.
    for (const bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "editing a file" : "a new file");
        if (editing) {
            openPage(FileFormArgs{file.id, 2}.toText());
        } else {
            openPage(u8(R"({"page_type":0})"));
            chooseKind(1, 50);
        }
        clock.advance(400);
        FormInputField *name = field("customer.name_family");
        ASSERT_NE(name, nullptr);
        ASSERT_NE(name->genderSelector(), nullptr);
        ASSERT_NE(name->ownerField(), nullptr);
        const QWidget *box = name->ownerField()->inputBox();
        // The box may lie deeper inside the field, so its corner is mapped to the field's
        // coordinates, those in which the choice's geometry is compared.
        const QRect boxArea(box->mapTo(name, QPoint(0, 0)), box->size());
        const QRect choice = name->genderSelector()->geometry();
        EXPECT_TRUE(boxArea.contains(choice)) << choice.x() << "," << choice.y() << " in " << boxArea.x() << ","
                                              << boxArea.y() << " " << boxArea.width() << "x" << boxArea.height();
        // The start of a right-to-left box is its right end.
        EXPECT_GT(choice.center().x(), boxArea.center().x());
        EXPECT_EQ(name->shownGender(), editing ? 2 : 1);
    }
}

// However the mobile was filled first, the name box takes a click anywhere on it, and Tab
// and Shift+Tab go between the name and the mobile.
TEST_F(FileFormPageTest, TheNameBoxTakesAClickAnywhereAndTabsToAndFromTheMobile)
{
    Contact known;
    known.fullName = u8("سیما");
    known.mobile = u8("09127654321");
    known.user.setTargetId(owner.id);
    addFile(1, 50, [&](File &f) { f.customer.setTarget(known); });
    openPage(u8(R"({"page_type":0})"));
    chooseKind(1, 50);
    clock.advance(400);
    FormInputField *name = field("customer.name_family");
    FormInputField *mobile = field("customer.mobile_1");
    ASSERT_NE(name, nullptr);
    ASSERT_NE(mobile, nullptr);
    ASSERT_NE(name->ownerField(), nullptr);
    QWidget *nameEditor = name->editor();
    QWidget *mobileEditor = mobile->editor();
    // Each letter travels as the text of a key event, so the result does not depend on a key code.
    // Within this test the lambda hides the helper of the same name that other tests call.
    const auto typeInto = [](QWidget *editor, const QString &text) {
        for (const QChar letter : text)
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(letter), Qt::NoModifier);
    };
    mobileEditor->setFocus(Qt::MouseFocusReason);
    // This number is not the known contact's 09127654321, so the name stays free to be typed by
    // hand.
    typeInto(mobileEditor, u8("09121112233"));
    clock.advance(400);

    // Points of the drawn box, right to left: beside the Mr/Ms choice, over the caption's
    // row, in the middle, under the line and at the far end.
    const QWidget *box = name->ownerField()->inputBox();
    // Leaves out the widget's upper 8 pixels, so the point called "top" lies 14 pixels below the
    // widget's own upper edge.
    const QRect drawn = box->rect().adjusted(0, 8, 0, 0);
    struct Point {
        const char *where;
        QPoint at;
    };
    const Point points[] = {
        {"beside the choice", QPoint(drawn.right() - 90, drawn.center().y())},
        {"top", QPoint(drawn.center().x(), drawn.top() + 6)},
        {"middle", drawn.center()},
        {"bottom", QPoint(drawn.center().x(), drawn.bottom() - 3)},
        {"far end", QPoint(drawn.left() + 25, drawn.center().y())},
    };
    for (const Point &point : points) {
        SCOPED_TRACE(point.where);
        // Focus goes back to the mobile before each click; otherwise a click that did nothing
        // would pass on the focus left by the point before.
        mobileEditor->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(mobileEditor->hasFocus());
        // The click goes where the window sends it: the deepest widget under the point.
        const QPoint inWindow = box->mapTo(&window, point.at);
        // Clicking the name editor directly would pass even with a label or an icon lying over it.
        // childAt() finds what is really under the point, and the click has to reach the editor
        // from there.
        QWidget *target = window.childAt(inWindow);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&window, inWindow));
        EXPECT_TRUE(nameEditor->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        EXPECT_EQ(name->shownGender(), 1) << "the choice was not touched";
    }

    // Back from the mobile to the name, typed into, and on to the mobile again.
    mobileEditor->setFocus(Qt::TabFocusReason);
    QTest::keyClick(mobileEditor, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(nameEditor->hasFocus());
    // Sent to whichever widget has the focus and not to the name editor by name, so the text
    // turning up in the name proves where Shift+Tab went.
    typeInto(QApplication::focusWidget(), u8("Ali"));
    EXPECT_EQ(name->text(), u8("Ali"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(mobileEditor->hasFocus());
    EXPECT_EQ(mobile->text(), u8("09121112233"));
}

TEST_F(FileFormPageTest, PickerFieldsAreTappedNotTypedAndClearTheirValue)
{
    openPage(u8(R"({"page_type":0})"));
    FormInput year = inputOf("info", "build_year", 2);
    // A field built on its own, outside the page's list. The local name hides the fixture's
    // field() in this test.
    FormInputField field(form(), year, FormKeyAction::done, &window);
    field.show();
    EXPECT_TRUE(field.textField()->lineEdit()->isReadOnly());
    EXPECT_TRUE(field.clearButton()->isHidden()) << "nothing to clear";
    form().add(FileFormInputChanged{u8("1400"), year});
    // The event went to the bloc directly and nothing passes the new state on to this lone field,
    // so it is refreshed by hand. Tapping the clear button below needs no such call.
    field.refresh(form().state());
    EXPECT_EQ(field.text(), u8("1400"));
    EXPECT_FALSE(field.clearButton()->isHidden());
    tap(field.clearButton());
    EXPECT_EQ(field.text(), QString());
    EXPECT_EQ(form().state().file->detailValue(u8("build_year"), u8("info")), QString());
}

// Runs the picker view without a dialog in three rounds: single choice through a filter, adding a
// district through the server, and several choices at once.
TEST_F(FileFormPageTest, TheSingleDistrictPickerHandsOneDistrictAndCanAddOne)
{
    withServer();
    std::vector<District> all(3);
    for (int i = 0; i < 3; ++i) {
        all[std::size_t(i)].id = i + 1;
        all[std::size_t(i)].title = QStringList{u8("ونک"), u8("ونک شمالی"), u8("پونک")}[i];
    }
    // One entry for each submission, shared by all three rounds, which is why the last round finds
    // its list at index 1.
    std::vector<std::vector<District>> submitted;
    std::vector<District> added;
    auto picker = std::make_shared<DistrictMultiPicker>();
    picker->all = all;
    picker->onSubmit = [&](const std::vector<District> &chosen) { submitted.push_back(chosen); };
    picker->onAdded = [&](const District &district) { added.push_back(district); };
    // No page is opened here, so the session that districtCreator() needs is made by hand.
    session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr, baseUrl);
    picker->create = districtCreator(*session, hub(), [] { return TokenPair{u8("tok-1"), u8("ref-1")}; });
    {
        DistrictPickerView view(picker);
        view.filter(u8("ونک"));
        // The filter matches anywhere in a title, not only at its start: all three titles contain
        // the typed letters, the third one after its first letter.
        EXPECT_EQ(view.shown().size(), 3u);
        view.filter(u8("شمالی"));
        ASSERT_EQ(view.shown().size(), 1u);
        // Row numbers count the rows shown and not the whole list. After the filter, row 0 is the
        // district with id 2.
        view.tapRow(0);
        ASSERT_EQ(submitted.size(), 1u);
        ASSERT_EQ(submitted[0].size(), 1u);
        EXPECT_EQ(submitted[0][0].id, 2);
    }
    {
        DistrictPickerView view(picker);
        // The first press only enters add mode; the second, with a name in the search field, sends
        // it.
        view.pressAdd();
        EXPECT_TRUE(view.isAddMode());
        view.searchField()->controller()->setText(u8("سعادت آباد"));
        view.pressAdd();
        // The new district passes through the server, so its arrival is awaited in real time.
        ASSERT_TRUE(waitFor([&] { return !added.empty(); }));
        EXPECT_EQ(added[0].title, u8("سعادت آباد"));
        EXPECT_NE(added[0].id, 0) << "stored at once";
        const auto posts = received("POST", "district");
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0].at("body").at("title"), "سعادت آباد");
    }
    picker->multiSelect = true;
    picker->preselected = {all[0]};
    DistrictPickerView multi(picker);
    // Ticking and unticking leaves just the preselected district. The tap on row 2 then makes two
    // and hands nothing on by itself; only submit() does, which keeps the count of submissions at
    // two.
    multi.toggleSelection(all[2], true);
    multi.toggleSelection(all[2], false);
    EXPECT_EQ(multi.selection().size(), 1u) << "ticked and unticked";
    multi.tapRow(2);
    multi.submit();
    ASSERT_EQ(submitted.size(), 2u);
    EXPECT_EQ(submitted[1].size(), 2u);
}

namespace {

// What the filter page's district field keeps: the districts it offers and those chosen.
// It opens the picker as the filter page does: several at once, adding allowed, its
// chosen districts ticked.
struct StandInDistrictField {
    std::vector<District> all;
    std::vector<District> chosen;
    std::vector<std::vector<District>> handedOn;

    // Each call makes a fresh picker from the lists as they are now, so a second opening shows
    // earlier choices and additions. The callbacks keep this object's address, so it must stay in
    // place and outlive the picker.
    std::shared_ptr<DistrictMultiPicker> picker(DistrictCreator create)
    {
        auto picker = std::make_shared<DistrictMultiPicker>();
        picker->all = all;
        picker->multiSelect = true;
        picker->canAdd = true;
        picker->preselected = chosen;
        // A new district is offered and chosen at once but does not count as handed on, so the
        // tests can tell an addition from a submission.
        picker->onAdded = [this](const District &district) {
            all.push_back(district);
            chosen.push_back(district);
        };
        // The submitted list replaces the choice as a whole instead of being merged into it, so a
        // district unticked in the dialog is gone from the field.
        picker->onSubmit = [this](const std::vector<District> &list) {
            chosen = list;
            handedOn.push_back(list);
        };
        picker->create = std::move(create);
        return picker;
    }
};

// The ids 1 to 3 are set by hand and are enough for lists that are never stored. A test that
// stores these districts has to reset the id to 0 first.
std::vector<District> threeDistricts()
{
    std::vector<District> all(3);
    for (int i = 0; i < 3; ++i) {
        all[std::size_t(i)].id = i + 1;
        all[std::size_t(i)].serverId = u8("d-%1").arg(i + 1);
        all[std::size_t(i)].title = QStringList{u8("ونک"), u8("ونک شمالی"), u8("پونک")}[i];
    }
    return all;
}

// Keeps the order of the list, so comparing the result also checks the order of the districts.
QList<qint64> idsOf(const std::vector<District> &list)
{
    QList<qint64> out;
    for (const District &district : list)
        out.append(district.id);
    return out;
}

} // namespace

// The filter page's settings: ticks with "ثبت", the add controls, the field's choice
// ticked; the choice goes back whole, and a district added on the spot joins the
// field's list and its choice while the dialog closes.
TEST_F(FileFormPageTest, TheFilterFieldsPickerTicksSeveralAndAdds)
{
    withServer();
    session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr, baseUrl);
    session->onMessage = [this](const QString &message) { messages.append(message); };
    StandInDistrictField field{threeDistricts(), {}, {}};
    field.chosen = {field.all[1]};

    // The guarded pointer turns null when the dialog is destroyed, which is how the test sees that
    // it has closed. A plain pointer would dangle.
    QPointer<AppDialog> dialog = showDistrictMultiPicker(field.picker(districtCreator(*session, hub())), &window);
    ASSERT_TRUE(dialog);
    // The opening animation runs on the test clock, so time is pushed on until it is complete, for
    // at most 3000 ms.
    ASSERT_TRUE(clock.advanceUntil([&] { return dialog->progress() >= 1; }, 3000));
    EXPECT_EQ(dialog->options().title, u8("انتخاب محله"));
    EXPECT_EQ(dialog->options().width, 550);
    EXPECT_FALSE(dialog->options().showSearch);
    auto *view = dialog->findChild<DistrictPickerView *>();
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->submitButton());
    ASSERT_TRUE(view->addButton());
    ASSERT_TRUE(view->cancelButton());
    ASSERT_EQ(view->rows().size(), 3);
    // Reads the check boxes that are drawn and not the view's selection, so a tick that failed to
    // show would be noticed.
    const auto ticks = [&] {
        QList<bool> out;
        for (QWidget *row : view->rows())
            out.append(row->findChild<AppCheckBox *>()->value());
        return out;
    };
    EXPECT_EQ(ticks(), (QList<bool>{false, true, false})) << "the field's choice ticked";
    view->tapRow(2);
    EXPECT_EQ(ticks(), (QList<bool>{false, true, true}));
    // Unticks the district that came ticked. Of ids 2 and 3 only 3 is left to be handed on.
    view->tapRow(1);
    view->submit();
    ASSERT_TRUE(clock.advanceUntil([&] { return dialog.isNull(); }, 3000));
    ASSERT_EQ(field.handedOn.size(), 1u);
    EXPECT_EQ(idsOf(field.handedOn[0]), QList<qint64>{3});

    // The first dialog is gone and its view with it, so both pointers are set anew. This picker
    // starts with id 3 ticked.
    dialog = showDistrictMultiPicker(field.picker(districtCreator(*session, hub())), &window);
    ASSERT_TRUE(clock.advanceUntil([&] { return dialog->progress() >= 1; }, 3000));
    view = dialog->findChild<DistrictPickerView *>();
    view->pressAdd();
    view->searchField()->controller()->setText(u8("سعادت آباد"));
    view->pressAdd();
    EXPECT_TRUE(view->isSaving());
    // Two kinds of waiting follow each other: the server answers in real time, but the closing
    // animation moves only when the test clock is advanced.
    ASSERT_TRUE(waitFor([&] { return field.all.size() == 4; }));
    ASSERT_TRUE(clock.advanceUntil([&] { return dialog.isNull(); }, 3000)) << "closed on success";
    EXPECT_EQ(field.all.back().title, u8("سعادت آباد"));
    EXPECT_NE(field.all.back().id, 0) << "stored at once";
    // The addition is put after the choice made in the first dialog, which therefore survives the
    // second one.
    EXPECT_EQ(idsOf(field.chosen), (QList<qint64>{3, field.all.back().id}));
    EXPECT_EQ(field.handedOn.size(), 1u) << "an addition is no submission";
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// Add mode: the cancel button grows in over 150 ms, the hint names the new district and
// the typed name narrows the list; a failed creation (the server's refusal of a blank
// name, or its error) ends add mode and saving and keeps the dialog; cancel ends add mode.
TEST_F(FileFormPageTest, TheAddModeAndAFailedAddition)
{
    withServer();
    session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr, baseUrl);
    session->onMessage = [this](const QString &message) { messages.append(message); };
    StandInDistrictField field{threeDistricts(), {}, {}};
    QPointer<AppDialog> dialog = showDistrictMultiPicker(field.picker(districtCreator(*session, hub())), &window);
    ASSERT_TRUE(clock.advanceUntil([&] { return dialog->progress() >= 1; }, 3000));
    auto *view = dialog->findChild<DistrictPickerView *>();
    // The button exists from the start with no width, so its state is read from the width and not
    // from a null check.
    EXPECT_EQ(view->cancelButton()->width(), 0);
    view->pressAdd();
    EXPECT_TRUE(view->isAddMode());
    // Half of the growing time must give a width strictly between 0 and 40; a button that jumped
    // to its full size would fail here.
    clock.advance(DistrictPickerView::kGrowMs / 2);
    EXPECT_GT(view->cancelButton()->width(), 0);
    EXPECT_LT(view->cancelButton()->width(), 40);
    clock.advance(DistrictPickerView::kGrowMs);
    EXPECT_EQ(view->cancelButton()->width(), 40);
    EXPECT_EQ(view->searchField()->placeholderText(), u8("نام محله"));
    typeInto(view->searchField(), u8("شمالی"));
    EXPECT_EQ(view->shown().size(), 1u) << "the new name narrows the list";

    struct Case {
        const char *name;
        const char *typed;
        const char *plan;
        const char *message;
    };
    // The blank name has no plan, since the server itself refuses it. For the other name the
    // server is told beforehand to answer "district" with status 500.
    const Case cases[] = {
        {"a blank name", "  ", nullptr, "مقدار title نامعتبر است"},
        {"the server's error", "سعادت آباد", R"({"path":"district","status":500,"message":"خطای سرور"})", "خطای سرور"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        if (c.plan) {
            ASSERT_TRUE(server.fail(boost::json::parse(c.plan)));
        }
        // In the first round add mode is still on from the checks above. The failure ends it, so
        // the second round has to enter it again before its name can be sent.
        if (!view->isAddMode())
            view->pressAdd();
        view->searchField()->controller()->setText(u8(c.typed));
        view->pressAdd();
        // Saving is on from the press until the answer arrives, whether that is a success or a
        // refusal, so its end marks the answer.
        ASSERT_TRUE(waitFor([&] { return !view->isSaving(); }));
        EXPECT_FALSE(view->isAddMode());
        EXPECT_EQ(messages, QStringList{u8(c.message)});
        EXPECT_FALSE(dialog.isNull()) << "the dialog stays";
        EXPECT_EQ(field.all.size(), 3u);
    }
    // The failed attempts count too. The first body still has its two blanks, so the picker
    // neither trims a name nor holds a blank one back.
    EXPECT_EQ(received("POST", "district").size(), 2u) << "each name went as typed";
    EXPECT_EQ(received("POST", "district")[0].at("body").at("title"), "  ");
    view->pressAdd();
    view->pressCancel();
    EXPECT_FALSE(view->isAddMode());
    // Slightly longer than the full animation, so the button has surely shrunk back to nothing.
    clock.advance(DistrictPickerView::kGrowMs + 16);
    EXPECT_EQ(view->cancelButton()->width(), 0);
    EXPECT_EQ(view->searchField()->placeholderText(), u8("جستجو"));
}

// With adding off (the file form of a user who is no manager) the header holds only the
// search field; in single mode a tap hands on exactly that district and closes.
TEST_F(FileFormPageTest, WithoutAddingThePickerOnlySearches)
{
    auto picker = std::make_shared<DistrictMultiPicker>();
    picker->all = threeDistricts();
    picker->canAdd = false;
    // A way to create districts is given all the same, so the missing add and cancel buttons can
    // only be due to canAdd.
    picker->create = [](QString) -> QCoro::Task<std::optional<District>> { co_return std::nullopt; };
    std::vector<std::vector<District>> submitted;
    picker->onSubmit = [&](const std::vector<District> &chosen) { submitted.push_back(chosen); };
    QPointer<AppDialog> dialog = showDistrictMultiPicker(picker, &window);
    ASSERT_TRUE(clock.advanceUntil([&] { return dialog->progress() >= 1; }, 3000));
    auto *view = dialog->findChild<DistrictPickerView *>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->addButton(), nullptr);
    EXPECT_EQ(view->cancelButton(), nullptr);
    EXPECT_EQ(view->submitButton(), nullptr) << "single mode has no ثبت";
    EXPECT_TRUE(view->findChildren<AppCheckBox *>().isEmpty());
    // In single mode the tap itself submits and closes, with no call to submit().
    view->tapRow(2);
    ASSERT_TRUE(clock.advanceUntil([&] { return dialog.isNull(); }, 3000));
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(idsOf(submitted[0]), QList<qint64>{3});
}

// The requested districts' panel: submitted with nothing ticked, it empties the form's
// chosen districts too, so the form saves none of the districts the user just removed.
TEST_F(FileFormPageTest, ThePanelsEmptySubmissionEmptiesTheForm)
{
    for (const District &district : threeDistricts()) {
        District stored = district;
        // An id of 0 marks a new record, so the store gives each district its own id instead of
        // taking the preset one. The owner's id makes them districts of this agency, and they are
        // stored before the page opens so that the form finds them.
        stored.id = 0;
        stored.user.setTargetId(owner.id);
        repo<FileRepository>()->put(stored);
    }
    openPage(u8(R"({"page_type":1})"));
    // A copy, not a reference: the events added below change the form's state, and the districts
    // are needed after that.
    const std::vector<District> all = *form().state().districts;
    ASSERT_EQ(all.size(), 3u);
    form().add(FileFormDistrictsAdded{std::vector<District>{all[0], all[2]}});
    RequestedDistrictsPanel panel(form(), &window);
    panel.show();
    EXPECT_EQ(panel.districts().size(), 2u);
    panel.openPicker();
    // The panel opens the dialog itself, so the test takes it from the window's topmost modal
    // route.
    auto *dialog = qobject_cast<AppDialog *>(ModalRoute::topmost(&window));
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(clock.advanceUntil([&] { return dialog->progress() >= 1; }, 3000));
    auto *view = dialog->findChild<DistrictPickerView *>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->selection().size(), 2u) << "the chips ticked";
    // Rows 0 and 2 are the two districts already chosen, so these taps untick them and an empty
    // list is submitted.
    view->tapRow(0);
    view->tapRow(2);
    view->submit();
    clock.advance(400);
    EXPECT_TRUE(panel.districts().empty());
    // The panel and the form each keep a list of the chosen districts, so both are checked; the
    // form's list is the one that gets saved.
    EXPECT_TRUE(form().state().selectedDistricts->empty()) << "the form follows";
    EXPECT_TRUE(panel.removeButtons().isEmpty());
}

// ---- the page

TEST_F(FileFormPageTest, OnlyTheCardsShowUntilATradeAndATypeAreChosen)
{
    openPage(u8(R"({"page_type":0})"));
    // What the column of 700 leaves is split between both sides: (1100 - 700) / 2 = 200, and
    // nothing at a width of 700.
    EXPECT_EQ(page->gap(), 200) << "a window of 1100 keeps a column of 700";
    EXPECT_EQ(FileFormPage::sideGap(700), 0);
    EXPECT_EQ(FileFormPage::sideGap(1100), 200);
    EXPECT_EQ(page->cardSections().size(), 1);
    EXPECT_FALSE(page->showsSections());
    EXPECT_FALSE(page->showsBottomBar());
    // With nothing chosen there is nothing to lose, so the page may close without asking. Once a
    // trade and a type are set it no longer may.
    EXPECT_TRUE(page->leavesAtOnce());

    chooseKind(1, 50);
    EXPECT_TRUE(page->showsSections());
    EXPECT_TRUE(page->showsBottomBar());
    EXPECT_FALSE(page->leavesAtOnce());
    EXPECT_EQ(page->dateRow()->title(), u8("تاریخ ثبت"));
    EXPECT_EQ(page->visitRow()->value(), u8("انتخاب کنید"));
    ASSERT_NE(page->agentRow(), nullptr) << "the manager of an agency with an agent";
    EXPECT_EQ(page->agentRow()->value(), u8("مدیر"));
    ASSERT_NE(page->draftButton(), nullptr);
    ASSERT_NE(page->mapButton(), nullptr);
    EXPECT_EQ(page->optionBoxes().size(), 2) << "private and archive: no channel, no SMS";

    // Typing keeps the field: the list is not built again for a letter.
    FormInputField *name = field("customer.name_family");
    name->editor()->setFocus();
    name->typeText(u8("علی"));
    // The same pointer means that the widget survived the letters. A rebuilt field would lose the
    // focus and the cursor in the middle of a word.
    EXPECT_EQ(field("customer.name_family"), name);

    QPointer<MessageSheetRoute> question = page->confirmLeaveFileForm();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->sheet().title, u8("بازگشت به صفحه قبل"));
    EXPECT_EQ(question->sheet().firstLabel, u8("بله مطمئنم"));
    EXPECT_EQ(question->sheet().secondLabel, u8("منصـــرف شدم"));
}

TEST_F(FileFormPageTest, TheDescriptionWritesItsLineEndsAsTheServerKeepsThem)
{
    struct Case {
        const char *typed;
        const char *kept;
    };
    // Every line end becomes CR LF, and one that already is stays as it is. A pair of line ends
    // gets a space between its two, and pairs do not overlap: four in a row give two pairs, so the
    // space stands after the first and the third but not after the second.
    for (const Case &c : {Case{"a\nb", "a\r\nb"}, Case{"a\r\nb", "a\r\nb"}, Case{"a\n\nb", "a\r\n \r\nb"},
                          Case{"a\n\n\n\nb", "a\r\n \r\n\r\n \r\nb"}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(normalizeDescriptionLines(u8(c.typed)), u8(c.kept));
    }
}

TEST_F(FileFormPageTest, MediaArePickedOnlyWhileOnline)
{
    openPage(u8(R"({"page_type":0})"));
    chooseKind(1, 50);
    online = false;
    // Offline, the picker is not even opened, so the count stays at 0 and no media are added.
    page->pickFileFormMedia();
    EXPECT_EQ(pickerOpenings, 0);
    EXPECT_EQ(form().state().media->size(), 0u);
    online = true;
    // One empty path and one that names no file here. Only the empty one is filtered out; the
    // other is listed and its upload starts.
    picked = {QString(), u8("/nowhere/a.png")};
    page->pickFileFormMedia();
    EXPECT_EQ(pickerOpenings, 1);
    ASSERT_EQ(form().state().media->size(), 1u) << "the empty path is dropped";
    EXPECT_TRUE(form().state().busy) << "an upload runs";
    // While the form is busy both buttons carry the waiting text, so the user sees that
    // registering has to wait for the upload as well.
    EXPECT_EQ(page->registerButton()->labelText()->text(), u8("لطفا منتظر بمانید ..."));
    EXPECT_EQ(page->mediaButton()->labelText()->text(), u8("لطفا منتظر بمانید ..."));
}

TEST_F(FileFormPageTest, AnOfferAndARequestAreRegisteredThroughThePage)
{
    withServer();
    openPage(u8(R"({"page_type":0})"));
    chooseKind(1, 50);
    fillOffer();
    tap(page->registerButton());
    // Tapped again at once, before the server's answer is awaited, so the first registration is
    // still running.
    tap(page->registerButton());
    ASSERT_TRUE(sheetShown()) << server.output().toStdString();
    const auto posts = received("POST", "property");
    ASSERT_EQ(posts.size(), 1u) << "a second tap while it runs sends nothing";
    const json::object &body = posts[0].at("body").as_object();
    EXPECT_EQ(body.at("trade_ref"), 1);
    EXPECT_EQ(body.at("type"), 50);
    EXPECT_EQ(body.at("customer_ref").at("name_family"), "علی رضایی");
    EXPECT_EQ(body.at("customer_ref").at("mobile_1"), "09121234567");
    // Copied before the next page is opened, as the state belongs to the current page. The code is
    // set during registration, so the message is built from it and not from a fixed number.
    const qint64 code = *form().state().savedFileCode;
    EXPECT_EQ(page->resultSheet()->sheet().message, u8("فایل با کد %1 با موفقیت ثبت شد.").arg(code));
    EXPECT_EQ(page->resultSheet()->sheet().thirdLabel, u8("خُب!"));
    EXPECT_EQ(form().state().tradeType, -1) << "an empty form waits behind the sheet";

    openPage(u8(R"({"page_type":1})"));
    chooseKind(5, 50);
    field("customer.name_family")->typeText(u8("مریم"));
    field("customer.mobile_1")->typeText(u8("09351112233"));
    tap(page->registerButton());
    ASSERT_TRUE(sheetShown());
    const auto requests = received("POST", "property");
    // The server's record covers the whole test, so the request is the second POST, at index 1,
    // after the offer.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].at("body").at("trade_ref"), 5);
    EXPECT_TRUE(page->resultSheet()->sheet().message.startsWith(u8("متقاضی با کد ")));
}

TEST_F(FileFormPageTest, ADraftIsKeptHereAndAnEditedFileGoesBackToItsOpener)
{
    withServer();
    openPage(u8(R"({"page_type":1})"));
    chooseKind(5, 50);
    // Only the name is filled in; a draft is accepted without a mobile.
    field("customer.name_family")->typeText(u8("مریم"));
    tap(page->draftButton());
    ASSERT_TRUE(sheetShown());
    EXPECT_EQ(page->resultSheet()->sheet().message, u8("متقاضی با موفقیت پیش نویس شد."));
    EXPECT_TRUE(received("POST", "property").empty()) << "a draft stays on this computer";

    openPage(u8(R"({"page_type":0})"));
    chooseKind(1, 50);
    fillOffer();
    tap(page->registerButton());
    ASSERT_TRUE(sheetShown());
    // The id is copied out because openPage() below deletes this page together with its state.
    const qint64 registered = *form().state().savedFileId;

    std::optional<FileViewModel> handed;
    // The callback is left in a shared slot before the page is built. The page takes it on opening
    // and empties the slot, so the result can go only to this opener.
    pendingRouteResult() = routeResultOf<FileViewModel>([&](const FileViewModel &view) { handed = view; });
    openPage(FileFormArgs{registered, 2}.toText());
    EXPECT_FALSE(pendingRouteResult()) << "the page took the opener's callback";
    EXPECT_EQ(page->draftButton(), nullptr) << "a registered file has no draft";
    ASSERT_EQ(page->optionBoxes().size(), 1) << "no channel, archive or SMS option when editing";
    EXPECT_EQ(page->optionBoxes()[0]->labelText()->text(), u8("فایل شخصی و غیر قابل مشاهده برای دیگران"));
    // Replaces the 20 from fillOffer(), so the 30 in the body and in the handed file proves that
    // the edit went through.
    field("price.price_1")->typeText(u8("30"));
    tap(page->registerButton());
    ASSERT_TRUE(waitFor([&] { return handed.has_value(); }));
    const auto puts = received("PUT", "property/edit/");
    ASSERT_EQ(puts.size(), 1u);
    // The price was typed as text but is sent as a number.
    EXPECT_EQ(puts[0].at("body").at("price").at("price_1"), 30);
    EXPECT_EQ(handed->file().id, registered);
    EXPECT_EQ(handed->file().price1, 30) << "the opener sees the file as the server keeps it";
}

// The picker with several ticked (the filter page's settings, in add mode with a name
// typed) and the single one of the form (no add controls), over the window.
TEST_F(FileFormPageTest, ThePickersAreDrawnInBothModes)
{
    withServer();
    session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr, baseUrl);
    // The block runs once for each appearance, so it has to leave the window clear: a dialog left
    // open would show up in the next round's pictures.
    inBothAppearances([this] {
        StandInDistrictField field{threeDistricts(), {}, {}};
        field.chosen = {field.all[0], field.all[2]};
        QPointer<AppDialog> dialog = showDistrictMultiPicker(field.picker(districtCreator(*session, hub())), &window);
        ASSERT_TRUE(clock.advanceUntil([&] { return dialog->progress() >= 1; }, 3000));
        shot(&window, u8("district_picker_multi"));
        auto *view = dialog->findChild<DistrictPickerView *>();
        view->pressAdd();
        // This name occurs in all three titles, so the picture shows add mode with the full list
        // under it.
        view->searchField()->controller()->setText(u8("ونک"));
        shot(&window, u8("district_picker_add"));
        delete dialog;

        auto single = std::make_shared<DistrictMultiPicker>();
        single->all = threeDistricts();
        dialog = showDistrictMultiPicker(single, &window);
        ASSERT_TRUE(clock.advanceUntil([&] { return dialog->progress() >= 1; }, 3000));
        shot(&window, u8("district_picker_single"));
        delete dialog;
    });
}

TEST_F(FileFormPageTest, TheFormIsDrawnEmptyFilledAndAsARequest)
{
    inBothAppearances([this] {
        openPage(u8(R"({"page_type":0})"));
        shot(page, u8("file_form_empty"));
        chooseKind(1, 50);
        fillOffer();
        tap(chipOf(4, 701));
        shot(page, u8("file_form_offer_filled"));
        // Scrolls to the end so that the lower part of the filled form gets a picture too.
        page->scrollArea()->verticalScrollBar()->setValue(page->scrollArea()->verticalScrollBar()->maximum());
        shot(page, u8("file_form_offer_filled_end"));
        tap(page->draftButton());
        // Checked without waiting: a draft is kept on this computer, so its sheet is there right
        // after the tap and no server is started for this test.
        ASSERT_TRUE(page->resultSheet());
        EXPECT_EQ(page->resultSheet()->sheet().message, u8("فایل با موفقیت پیش نویس شد."));
        shot(&window, u8("file_form_result_sheet"));
        // The sheet lies over the window, so it is removed before the request form is opened and
        // drawn.
        delete page->resultSheet();
        openPage(u8(R"({"page_type":1})"));
        chooseKind(5, 50);
        shot(page, u8("file_form_request"));
    });
}

} // namespace
