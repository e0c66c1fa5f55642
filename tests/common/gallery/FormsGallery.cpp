/*
 * Builds the gallery pages for form controls: text fields, switches, tabs, chips, the owner
 * search, quick actions, the wardrobe carousel and code boxes. During static initialisation only
 * the page descriptions are registered; the widgets are made later, when the runner calls a page's
 * build function. That happens once light, once dark and once more for the live switch, so each
 * build returns a new, parentless tree that its caller owns. Most pages put samples on a
 * SampleSheet, which takes them over, while pages needing their own layout or a step after showing
 * return a plain widget.
 */
#include "GalleryRegistry.h"

#include "common/controls/CheckControls.h"
#include "common/controls/CodeBoxRow.h"
#include "common/controls/ListDialogRow.h"
#include "common/controls/OwnerAutocompleteField.h"
#include "common/controls/QuickActionPanel.h"
#include "common/controls/SegmentedTabBar.h"
#include "common/controls/TextFields.h"
#include "common/controls/ToggleChip.h"
#include "common/controls/WardrobeDesignCarousel.h"
#include "common/text/AppText.h"
#include "common/theme/ThemeChange.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

using namespace dv;


DV_GALLERY_PAGE(textFields, 900, 660)
{
    auto *sheet = new gallery::SampleSheet(2);
    AppTextField::Options plain;
    plain.hint = QStringLiteral("نام مالک");
    sheet->add(QStringLiteral("AppTextField hint"), new AppTextField(plain));
    AppTextField::Options price;
    price.text = QStringLiteral("1,250,000,000");
    price.thousands = true;
    price.cornerRadius = 25;
    sheet->add(QStringLiteral("AppTextField thousands, radius 25"), new AppTextField(price));
    // Starts as a copy of plain, so the hint comes along and only the text and the error flag
    // differ. The text mixes two Latin digits with two Persian ones.
    AppTextField::Options error = plain;
    error.text = QStringLiteral("09۱۲");
    error.error = true;
    sheet->add(QStringLiteral("AppTextField error"), new AppTextField(error));
    AppTextField::Options note;
    note.maxLines = 4;
    note.text = QStringLiteral("یادداشت چند خطی\nبرای بازدید روز شنبه\nساعت ۱۰ صبح");
    sheet->add(QStringLiteral("AppTextField 4 lines"), new AppTextField(note));
    AppTextField::Options hidden;
    hidden.text = QStringLiteral("secret");
    hidden.hidden = true;
    sheet->add(QStringLiteral("AppTextField hidden"), new AppTextField(hidden));
    LabeledTextField::Options labeled;
    labeled.label = QStringLiteral("متراژ زمین");
    labeled.text = QStringLiteral("۲۴۰");
    sheet->add(QStringLiteral("LabeledTextField tinted"), new LabeledTextField(labeled));
    // The same options object serves both fields, so whatever is not set again here carries over
    // from the tinted sample above.
    labeled.tinted = false;
    labeled.label = QStringLiteral("آدرس");
    labeled.text = QStringLiteral("تهران، خیابان ولیعصر، کوچه بهار، پلاک ۱۲");
    sheet->add(QStringLiteral("LabeledTextField muted"), new LabeledTextField(labeled));
    OwnerInputBox *box = new OwnerInputBox(QStringLiteral("نام مالک"), 40);
    box->lineEdit()->setText(QStringLiteral("رضا احمدی"));
    sheet->add(QStringLiteral("OwnerInputBox"), box);
    return sheet;
}

DV_GALLERY_PAGE(formControls, 1000, 620)
{
    auto *sheet = new gallery::SampleSheet(2);
    sheet->add(QStringLiteral("AppCheckBox off / on"), gallery::row({new AppCheckBox(false), new AppCheckBox(true)}));
    auto *on = new AppSwitch(true);
    // The constructor flag is not the switch's position: as the caption shows, AppSwitch(true) is
    // drawn off and AppSwitch(false) disabled. The on position therefore has to be set separately,
    // unlike AppCheckBox, whose flag is its value.
    on->setShownValue(true);
    auto *disabled = new AppSwitch(false);
    sheet->add(QStringLiteral("AppSwitch off / on / disabled"), gallery::row({new AppSwitch(true), on, disabled}));
    SegmentedTabBar::Options tabs;
    tabs.labels = {QStringLiteral("فروش"), QStringLiteral("اجاره"), QStringLiteral("مشارکت")};
    tabs.width = 360;
    tabs.selectedIndex = 1;
    tabs.elevation = 1;
    sheet->add(QStringLiteral("SegmentedTabBar"), new SegmentedTabBar(tabs));
    SegmentedTabBar::Options counted;
    counted.labels = {QStringLiteral("فایل"), QStringLiteral("متقاضی")};
    counted.icons = {AppIcon::mdi(QStringLiteral("home")), AppIcon::mdi(QStringLiteral("accountSearch"))};
    // Labels, icons and counts are matched by position, so the three lists keep the same length
    // and order: 12 belongs to the first tab and 5 to the second.
    counted.counts = QList<int>{12, 5};
    counted.width = 360;
    counted.elevation = 1;
    sheet->add(QStringLiteral("SegmentedTabBar icons and counts"), new SegmentedTabBar(counted));
    auto *rows = new QWidget;
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    // With no margins and no spacing the rows touch, so any gap or line seen in the picture is
    // drawn by the rows themselves.
    column->setSpacing(0);
    // The options are filled by position, so an unset one still needs its nullopt. The last row
    // below, for example, writes three of them to reach its fifth and sixth values, 22.0 and the
    // accent colour.
    column->addWidget(new ListDialogRow({QStringLiteral("جدیدترین"), 0, AppIcon::mdi(QStringLiteral("sortClockDescending")),
                                         std::nullopt, std::nullopt, std::nullopt}));
    column->addWidget(new ListDialogRow({QStringLiteral("تهران"), std::nullopt, std::nullopt, std::nullopt,
                                         std::nullopt, std::nullopt}));
    column->addWidget(new ListDialogRow({QStringLiteral("کرج"), std::nullopt, std::nullopt, std::nullopt, 22.0,
                                         ThemeColor(PaletteSlot::accent)}));
    rows->setFixedWidth(380);
    sheet->add(QStringLiteral("ListDialogRow icon / divider / coloured"), rows);
    auto *chips = new QWidget;
    auto *grid = new QGridLayout(chips);
    grid->setContentsMargins(0, 0, 0, 0);
    const char16_t *titles[] = {u"پارکینگ", u"آسانسور", u"انباری", u"بالکن", u"سند تک برگ", u"استخر"};
    // The bound must equal the number of titles. Chips fill three columns row by row, and i % 3 ==
    // 1 switches on the middle one of each row: i = 4 lands in row 1, column 1, and is on.
    for (int i = 0; i < 6; ++i) {
        // Each chip gets an entry of its own; a shared one would tie their on and off states
        // together.
        auto entry = std::make_shared<ToggleEntry>(ToggleEntry{QString::fromUtf16(titles[i]), i % 3 == 1});
        grid->addWidget(new ToggleChip(entry), i / 3, i % 3);
    }
    chips->setFixedWidth(440);
    sheet->add(QStringLiteral("ToggleChip off / on"), chips);
    return sheet;
}

// Registered by hand because DV_GALLERY_PAGE has no place for an after-show step or a settling
// time. The name also becomes the test's name, so it must be unique and made of letters, digits or
// underscores.
static const gallery::Registrar ownerPage(gallery::GalleryPage{
    QStringLiteral("ownerAutocomplete"), QSize(700, 520),
    [] {
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(40, 30, 40, 30);
        OwnerAutocompleteField::Options options;
        options.caption = QStringLiteral("نام مالک");
        options.options = {{QStringLiteral("رضا احمدی"), QStringLiteral("09121234567")},
                           {QStringLiteral("رضا کریمی"), QStringLiteral("09351112233")},
                           {QStringLiteral("مریم رضایی"), QStringLiteral("09129876543")},
                           {QStringLiteral("علی محمدی"), QStringLiteral("09124445566")}};
        auto *field = new OwnerAutocompleteField(options, page);
        // This name is how the after-show step finds the field again, since that step receives
        // only the page.
        field->setObjectName(QStringLiteral("owner"));
        column->addWidget(field);
        column->addStretch();
        return page;
    },
    [](QWidget *page) {
        // The name must match the one given in the build step; findChild returns null otherwise,
        // and the next line uses the result at once.
        auto *field = page->findChild<OwnerAutocompleteField *>(QStringLiteral("owner"));
        field->lineEdit()->setFocus();
        // The text is entered only once the page is on screen, where suggestions can open over it.
        // It starts the first two names and occurs inside the family name of the third; the fourth
        // does not contain it.
        field->lineEdit()->setText(QStringLiteral("رضا"));
    },
    200});

DV_GALLERY_PAGE(quickActions, 900, 200)
{
    auto *page = new QWidget;
    // Filled here so that the runner, which paints the normal background only on pages without
    // autoFillBackground, leaves the header colour in place.
    fillBackground(page, PaletteSlot::header);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(30, 20, 30, 20);
    QList<QuickAction> actions{
        {QStringLiteral("ثبت فایل ملکی"), AppIcon::mdi(QStringLiteral("notePlus"))},
        {QStringLiteral("ثبت متقاضی"), AppIcon::mdi(QStringLiteral("accountPlus"))},
        {QStringLiteral("کمد جدید"), AppIcon::mdi(QStringLiteral("wardrobe"))},
        {QStringLiteral("جستجو"), AppIcon::mdi(QStringLiteral("magnify"))},
        {QStringLiteral("نقشه"), AppIcon::mdi(QStringLiteral("map"))},
        {QStringLiteral("دفترچه تلفن"), AppIcon::mdi(QStringLiteral("contacts"))},
    };
    column->addWidget(new QuickActionPanel(actions, page));
    // Takes up the height that is left, so the panel stays at the top instead of being stretched
    // or centred.
    column->addStretch();
    return page;
}

DV_GALLERY_PAGE(wardrobeCarousel, 1600, 560)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 20, 0, 0);
    auto *carousel = new WardrobeDesignCarousel(
        3,
        [](int index, int, QWidget *parent) -> QWidget * {
            auto *design = new QWidget(parent);
            auto *inner = new QVBoxLayout(design);
            inner->setContentsMargins(20, 20, 20, 20);
            auto *door = new QWidget(design);
            fillBackground(door, index == 3 ? PaletteSlot::wardrobeColor10 : PaletteSlot::wardrobeColor7);
            inner->addWidget(door, 5);
            // Stretch factors 5 and 1 give the door about five sixths of the height. The label
            // counts from one, so index 0 reads as design 1.
            inner->addWidget(centeredAppText(PaletteSlot::text, QStringLiteral("طرح %1").arg(index + 1), {}, design), 1);
            return design;
        },
        page);
    column->addWidget(carousel);
    return page;
}

DV_GALLERY_PAGE(codeBoxes, 700, 330)
{
    auto *sheet = new gallery::SampleSheet(1);
    const auto row = [](int count, const QString &text, CodeBoxRow::Options options) {
        auto *input = new VerifyCodeInput(count, text);
        auto *boxes = new CodeBoxRow(input, options);
        // The row's constructor takes the input, so the input has to exist first; making it a
        // child afterwards ties its lifetime to the row that uses it.
        input->setParent(boxes);
        return boxes;
    };
    // Each sample is only partly filled, so typed and empty boxes appear together: here 7 digits
    // in 11 boxes leave 4 empty, then 2 of 6 leave 4, and 3 of 4 leave 1.
    sheet->add(QStringLiteral("CodeBoxRow mobile, 2 locked"), row(11, QStringLiteral("0912345"), {.readOnlyCount = 2}));
    sheet->add(QStringLiteral("CodeBoxRow code"), row(6, QStringLiteral("12"), {}));
    sheet->add(QStringLiteral("CodeBoxRow hidden"), row(4, QStringLiteral("123"), {.obscured = true}));
    return sheet;
}
