#include "FileFormTestFixture.h"
#include "FilePartsFixture.h"

#include "common/controls/Buttons.h"
#include "common/controls/CheckRows.h"
#include "common/controls/FormToggleChip.h"
#include "common/controls/OwnerAutocompleteField.h"
#include "common/controls/TextFields.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ModalRoute.h"
#include "common/dialogs/Sheets.h"
#include "common/routing/PendingRouteResult.h"
#include "common/text/AppText.h"
#include "files/form/DistrictPicker.h"
#include "files/form/FileFormPage.h"
#include "files/form/FormCardSection.h"
#include "files/form/FormInputField.h"
#include "files/form/FormStepper.h"
#include "repositories/FileRepository.h"
#include "store/entities/Contact.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace dv;
using namespace dv::test;
namespace json = boost::json;

namespace {

FormToggle toggleOf(const char *group, qint64 key, const QString &title)
{
    FormToggle toggle;
    toggle.parentKey = u8(group);
    toggle.key = key;
    toggle.title = title;
    return toggle;
}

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
    qint64 key = 1;
    for (const int length : lengths)
        card.toggles.add(toggleOf(group, key++, QString(length, QChar(0x627))));
    return card;
}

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
    void SetUp() override
    {
        FileFormTest::SetUp();
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(1100, 900);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        AppGlobals::setMultiWindowMode(false);
        AppGlobals::setRootNavigator(&window);
    }
    void TearDown() override
    {
        delete page;
        for (auto *route : ModalRoute::openRoutes(&window))
            delete route;
        AppGlobals::setRootNavigator(nullptr);
        AppGlobals::setMultiWindowMode(true);
        useAppearance(false);
        FileFormTest::TearDown();
    }

    FileFormPage *openPage(const QString &query)
    {
        delete page;
        session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr, baseUrl);
        session->onMessage = [this](const QString &message) { messages.append(message); };
        FileFormPageServices services{FileFormServices{hub(), *session, {}, [] { return kNow; },
                                                       [this](const QString &text) { toasts.append(text); }, {}}};
        services.isRealtimeOnline = [this] { return online; };
        services.pickFiles = [this](QWidget *, std::function<void(const QStringList &)> done) {
            ++pickerOpenings;
            done(picked);
        };
        page = new FileFormPage(std::move(services), query, &window);
        page->setGeometry(0, 0, window.width(), window.height());
        page->show();
        return page;
    }
    FileFormBloc &form() const { return page->bloc(); }

    FormCardSection *section(int index) const { return page->cardSections().value(index); }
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
    void tap(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    void chooseKind(qint64 trade, qint64 property)
    {
        tap(chipOf(0, trade));
        tap(chipOf(1, property));
    }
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
    bool sheetShown() { return waitFor([this] { return page->resultSheet() != nullptr; }); }

    TestClock clock;
    QWidget window;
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
    for (const Case &c : {
             Case{"12, 10, 4, 3: 29 in all", "feature", {12, 10, 4, 3}, {4}},
             Case{"12, 10, 4, 4: 30 in all", "feature", {12, 10, 4, 4}, {3, 1}},
             Case{"one title of 13", "feature", {13, 1, 1, 1}, {3, 1}},
             Case{"five options", "feature", {3, 3, 3, 3, 3}, {3, 2}},
             Case{"eight trades", "trade", {4, 4, 4, 4, 4, 4, 4, 4}, {4, 4}},
             Case{"six trades", "trade", {20, 4, 4, 4, 4, 4}, {4, 2}},
         }) {
        SCOPED_TRACE(c.what);
        FormCardSection section(form(), cardOf(c.group, c.lengths));
        EXPECT_EQ(rowSizes(section), c.rows);
    }
}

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
    counted.stepper.setTarget(inputOf("info", "room"));
    FormCardSection counter(form(), counted);
    ASSERT_NE(counter.title(), nullptr);
    ASSERT_NE(counter.stepper(), nullptr);
    EXPECT_TRUE(counter.inputFields().isEmpty()) << "a counter card does not draw its inputs";
    EXPECT_EQ(counter.stepper()->value(), 0) << "an empty value starts at 0";
    counter.stepper()->decrement();
    EXPECT_EQ(counter.stepper()->value(), 0) << "minus stops at 0";
    EXPECT_EQ(form().state().file->detailValue(u8("room"), u8("info")), QString()) << "and sends nothing";
    counter.stepper()->increment();
    counter.stepper()->increment();
    EXPECT_EQ(form().state().file->detailValue(u8("room"), u8("info")), u8("2"));
}

TEST_F(FileFormPageTest, OnlyTheLastSelectedToggleOfARowBringsItsFieldsUnderThatRow)
{
    openPage(u8(R"({"page_type":0})"));
    FormCard card = cardOf("feature", {3, 3, 3, 3});
    for (int i : {0, 1, 3}) {
        FormToggle &toggle = card.toggles[std::size_t(i)];
        FormToggle extra = toggleOf("feature", 100 + i, u8("فرعی"));
        toggle.attachedToggles.add(extra);
        toggle.attachedInputs.add(inputOf("meter", i == 0 ? "home" : "area"));
    }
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
    mobile->typeText(u8("+98 912 345-6789"));
    EXPECT_EQ(mobile->text(), u8("09123456789"));
    EXPECT_EQ(form().state().file->file().customer.target()->mobile, u8("09123456789"));

    mobile->typeText(u8("0912345678"));
    EXPECT_EQ(form().state().file->file().customer.target()->mobile, u8("0912345678")) << "one deleted digit";
    mobile->typeText(QString());
    EXPECT_EQ(form().state().file->file().customer.target()->mobile.value_or(u8("?")), QString())
        << "the whole number selected and deleted";

    FormInputField *area = field("meter.home");
    typeInto(area->editor(), u8("۱"));
    EXPECT_EQ(form().state().file->detailValue(u8("home"), u8("meter")), u8("1")) << "ASCII digits";
}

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
        openPage(u8(R"({"page_type":0})"));
        chooseKind(1, 50);
        FormInputField *input = field(c.field);
        ASSERT_NE(input, nullptr);
        auto *line = qobject_cast<QLineEdit *>(input->editor());
        ASSERT_NE(line, nullptr);
        line->setFocus();
        typeInto(line, u8(c.typed));
        EXPECT_EQ(line->text(), u8(c.shown));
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
    known.user.setTargetId(owner.id);
    for (int i = 0; i < 2; ++i)
        addFile(1, 50, [&](File &f) { f.customer.setTarget(known); });
    openPage(u8(R"({"page_type":0})"));
    chooseKind(1, 50);
    FormInputField *mobile = field("customer.mobile_1");
    EXPECT_TRUE(mobile->customerFilesButton()->isHidden());
    mobile->typeText(u8("09127654321"));
    EXPECT_TRUE(form().state().customerHasFiles);
    EXPECT_FALSE(field("customer.mobile_1")->customerFilesButton()->isHidden());

    FormInputField *name = field("customer.name_family");
    ASSERT_NE(name->ownerField(), nullptr) << "the manager is offered the agency's contacts";
}

TEST_F(FileFormPageTest, TheMrOrMsChoiceStaysAtTheStartOfTheNameBox)
{
    Contact known;
    known.fullName = u8("سیما");
    known.mobile = u8("09127654321");
    known.gender = 2;
    known.user.setTargetId(owner.id);
    const File file = addFile(1, 50, [&](File &f) { f.customer.setTarget(known); });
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
        const QRect boxArea(box->mapTo(name, QPoint(0, 0)), box->size());
        const QRect choice = name->genderSelector()->geometry();
        EXPECT_TRUE(boxArea.contains(choice)) << choice.x() << "," << choice.y() << " in " << boxArea.x() << ","
                                              << boxArea.y() << " " << boxArea.width() << "x" << boxArea.height();
        // The start of a right-to-left box is its right end.
        EXPECT_GT(choice.center().x(), boxArea.center().x());
        EXPECT_EQ(name->shownGender(), editing ? 2 : 1);
    }
}

TEST_F(FileFormPageTest, PickerFieldsAreTappedNotTypedAndClearTheirValue)
{
    openPage(u8(R"({"page_type":0})"));
    FormInput year = inputOf("info", "build_year", 2);
    FormInputField field(form(), year, FormKeyAction::done, &window);
    field.show();
    EXPECT_TRUE(field.textField()->lineEdit()->isReadOnly());
    EXPECT_TRUE(field.clearButton()->isHidden()) << "nothing to clear";
    form().add(FileFormInputChanged{u8("1400"), year});
    field.refresh(form().state());
    EXPECT_EQ(field.text(), u8("1400"));
    EXPECT_FALSE(field.clearButton()->isHidden());
    tap(field.clearButton());
    EXPECT_EQ(field.text(), QString());
    EXPECT_EQ(form().state().file->detailValue(u8("build_year"), u8("info")), QString());
}

TEST_F(FileFormPageTest, TheSingleDistrictPickerHandsOneDistrictAndCanAddOne)
{
    withServer();
    std::vector<District> all(3);
    for (int i = 0; i < 3; ++i) {
        all[std::size_t(i)].id = i + 1;
        all[std::size_t(i)].title = QStringList{u8("ونک"), u8("ونک شمالی"), u8("پونک")}[i];
    }
    std::vector<std::vector<District>> submitted;
    std::vector<District> added;
    auto picker = std::make_shared<DistrictMultiPicker>();
    picker->all = all;
    picker->onSubmit = [&](const std::vector<District> &chosen) { submitted.push_back(chosen); };
    picker->onAdded = [&](const District &district) { added.push_back(district); };
    session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr, baseUrl);
    picker->create = [this](QString title) {
        return createDistrict(*session, hub(), [] { return TokenPair{u8("tok-1"), u8("ref-1")}; }, std::move(title));
    };
    {
        DistrictPickerView view(picker);
        view.filter(u8("ونک"));
        EXPECT_EQ(view.shown().size(), 3u);
        view.filter(u8("شمالی"));
        ASSERT_EQ(view.shown().size(), 1u);
        view.tapRow(0);
        ASSERT_EQ(submitted.size(), 1u);
        ASSERT_EQ(submitted[0].size(), 1u);
        EXPECT_EQ(submitted[0][0].id, 2);
    }
    {
        DistrictPickerView view(picker);
        view.pressAdd();
        EXPECT_TRUE(view.isAddMode());
        view.searchField()->controller()->setText(u8("سعادت آباد"));
        view.pressAdd();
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
    multi.toggleSelection(all[2], true);
    multi.toggleSelection(all[2], false);
    EXPECT_EQ(multi.selection().size(), 1u) << "ticked and unticked";
    multi.tapRow(2);
    multi.submit();
    ASSERT_EQ(submitted.size(), 2u);
    EXPECT_EQ(submitted[1].size(), 2u);
}

// ---- the page

TEST_F(FileFormPageTest, OnlyTheCardsShowUntilATradeAndATypeAreChosen)
{
    openPage(u8(R"({"page_type":0})"));
    EXPECT_EQ(page->gap(), 200) << "a window of 1100 keeps a column of 700";
    EXPECT_EQ(FileFormPage::sideGap(700), 0);
    EXPECT_EQ(FileFormPage::sideGap(1100), 200);
    EXPECT_EQ(page->cardSections().size(), 1);
    EXPECT_FALSE(page->showsSections());
    EXPECT_FALSE(page->showsBottomBar());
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
    page->pickFileFormMedia();
    EXPECT_EQ(pickerOpenings, 0);
    EXPECT_EQ(form().state().media->size(), 0u);
    online = true;
    picked = {QString(), u8("/nowhere/a.png")};
    page->pickFileFormMedia();
    EXPECT_EQ(pickerOpenings, 1);
    ASSERT_EQ(form().state().media->size(), 1u) << "the empty path is dropped";
    EXPECT_TRUE(form().state().busy) << "an upload runs";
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
    tap(page->registerButton());
    ASSERT_TRUE(sheetShown()) << server.output().toStdString();
    const auto posts = received("POST", "property");
    ASSERT_EQ(posts.size(), 1u) << "a second tap while it runs sends nothing";
    const json::object &body = posts[0].at("body").as_object();
    EXPECT_EQ(body.at("trade_ref"), 1);
    EXPECT_EQ(body.at("type"), 50);
    EXPECT_EQ(body.at("customer_ref").at("name_family"), "علی رضایی");
    EXPECT_EQ(body.at("customer_ref").at("mobile_1"), "09121234567");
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
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].at("body").at("trade_ref"), 5);
    EXPECT_TRUE(page->resultSheet()->sheet().message.startsWith(u8("متقاضی با کد ")));
}

TEST_F(FileFormPageTest, ADraftIsKeptHereAndAnEditedFileGoesBackToItsOpener)
{
    withServer();
    openPage(u8(R"({"page_type":1})"));
    chooseKind(5, 50);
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
    const qint64 registered = *form().state().savedFileId;

    std::optional<FileViewModel> handed;
    pendingRouteResult() = routeResultOf<FileViewModel>([&](const FileViewModel &view) { handed = view; });
    openPage(FileFormArgs{registered, 2}.toText());
    EXPECT_FALSE(pendingRouteResult()) << "the page took the opener's callback";
    EXPECT_EQ(page->draftButton(), nullptr) << "a registered file has no draft";
    ASSERT_EQ(page->optionBoxes().size(), 1) << "no channel, archive or SMS option when editing";
    EXPECT_EQ(page->optionBoxes()[0]->labelText()->text(), u8("فایل شخصی و غیر قابل مشاهده برای دیگران"));
    field("price.price_1")->typeText(u8("30"));
    tap(page->registerButton());
    ASSERT_TRUE(waitFor([&] { return handed.has_value(); }));
    const auto puts = received("PUT", "property/edit/");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].at("body").at("price").at("price_1"), 30);
    EXPECT_EQ(handed->file().id, registered);
    EXPECT_EQ(handed->file().price1, 30) << "the opener sees the file as the server keeps it";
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
        page->scrollArea()->verticalScrollBar()->setValue(page->scrollArea()->verticalScrollBar()->maximum());
        shot(page, u8("file_form_offer_filled_end"));
        tap(page->draftButton());
        ASSERT_TRUE(page->resultSheet());
        EXPECT_EQ(page->resultSheet()->sheet().message, u8("فایل با موفقیت پیش نویس شد."));
        shot(&window, u8("file_form_result_sheet"));
        delete page->resultSheet();
        openPage(u8(R"({"page_type":1})"));
        chooseKind(5, 50);
        shot(page, u8("file_form_request"));
    });
}

} // namespace
