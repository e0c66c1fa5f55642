/*
 * Lays out samples of the text widgets, the icons and the number and date texts, so that their
 * look can be compared side by side. The samples go straight into a sheet with a caption naming
 * the call or setting shown. Where wrapping, cutting or fitting is the point, the widget gets a
 * fixed size first, since the result depends on the room it has.
 */
#include "GalleryRegistry.h"

#include "common/icons/IconView.h"
#include "common/pickers/JalaliMonths.h"
#include "common/text/AppText.h"
#include "common/text/NumberTexts.h"

#include <QtWidgets/QHBoxLayout>

using namespace dv;

DV_GALLERY_PAGE(appText, 820, 700)
{
    auto *sheet = new gallery::SampleSheet(2);
    sheet->add(QStringLiteral("AppText"), new AppText(QStringLiteral("به دراونل، دستیار مشاوران املاک، خوش آمدید")));
    // Each options object changes only the fields named here; the others stay at their defaults.
    AppTextOptions bold;
    bold.bold = true;
    bold.size = 22;
    sheet->add(QStringLiteral("AppText bold 22"), new AppText(QStringLiteral("فایل های من"), bold));
    AppTextOptions accent;
    accent.color = PaletteSlot::accent;
    accent.size = 20;
    accent.padding = QMargins(12, 6, 12, 6);
    sheet->add(QStringLiteral("accent 20 padded"), new AppText(QStringLiteral("آیا مطمئن هستید؟"), accent));
    sheet->add(QStringLiteral("centeredAppText"),
               centeredAppText(PaletteSlot::textSecondary, QStringLiteral("لطفا منتظر بمانید ...")));
    auto *ellipsis = ellipsisText(PaletteSlot::accent,
                                  QStringLiteral("یک عنوان بسیار طولانی که در یک خط جا نمی شود و باید کوتاه شود"), 20);
    // The fixed width is what makes the long title run out of room; otherwise the label could grow
    // with its text.
    ellipsis->setFixedWidth(300);
    sheet->add(QStringLiteral("ellipsisText 300 wide"), ellipsis);
    AppTextOptions two;
    // The two settings belong together: the line limit decides where the text stops, and the
    // overflow mode how the cut is shown.
    two.maxLines = 2;
    two.overflow = TextOverflow::ellipsis;
    auto *wrapped = new AppText(QStringLiteral("متن بلندی که در دو خط شکسته می شود و پس از خط دوم با سه نقطه پایان می یابد تا "
                                               "از جای خود بیرون نزند و خوانا بماند"),
                                two);
    wrapped->setFixedWidth(330);
    sheet->add(QStringLiteral("two lines, ellipsis"), wrapped);
    auto *fit = fitText(PaletteSlot::text, 1, QStringLiteral("۱۲۳٬۴۵۶ فایل"), 30);
    // The box is 90 × 40 while the text starts from size 30, so the sample shows how the text is
    // fitted to a given space.
    fit->setFixedSize(90, 40);
    sheet->add(QStringLiteral("fitText 90x40 from 30"), fit);
    auto *centeredFit = centeredFitText(PaletteSlot::accent, QStringLiteral("مشاورین"), 40);
    centeredFit->setFixedSize(140, 60);
    sheet->add(QStringLiteral("centeredFitText 140x60"), centeredFit);
    AppTextOptions mixed;
    mixed.maxLines = 3;
    // The string holds Latin digits, separators and a Latin word inside a right-to-left sentence,
    // so both digit shapes and run order can be seen.
    auto *mix = new AppText(QStringLiteral("قیمت: 1,250,000,000 تومان - کد 1024 - Dravonel 7.2.3"), mixed);
    mix->setFixedWidth(330);
    sheet->add(QStringLiteral("mixed digits and Latin"), mix);
    // Covers the widget with no text at all, which still has to take its place in the sheet.
    sheet->add(QStringLiteral("empty AppText"), new AppText());
    return sheet;
}

DV_GALLERY_PAGE(icons, 820, 420)
{
    auto *sheet = new gallery::SampleSheet(6);
    const char *names[] = {"checkCircle", "exclamationThick", "messageBulleted", "chevronLeft", "close", "check",
                           "magnify", "pencil", "deleteForever", "wifiOff", "closeBox", "windowMinimize",
                           "accountCircle", "plus", "map", "printer", "handshake", "televisionClassic"};
    // The name is both the caption and the key of the lookup, so a misspelt entry shows up under
    // its own label.
    for (const char *name : names)
        sheet->add(QString::fromLatin1(name), new IconView(AppIcon::mdi(QString::fromLatin1(name)), 30,
                                                           PaletteSlot::accent));
    // These icons are chosen by code point instead of name; caption and number have to be changed
    // together.
    sheet->add(QStringLiteral("U+E5C9"), new IconView(AppIcon::material(0xE5C9), 30, PaletteSlot::accent));
    sheet->add(QStringLiteral("U+E314"), new IconView(AppIcon::material(0xE314), 30, PaletteSlot::accent));
    sheet->add(QStringLiteral("U+E043"), new IconView(AppIcon::material(0xE043), 30, PaletteSlot::accent));
    return sheet;
}

// The number and date texts as the screens show them, next to the Jalali texts of
// the calendar.
DV_GALLERY_PAGE(numberTexts, 820, 420)
{
    auto *sheet = new gallery::SampleSheet(2);
    const auto sample = [&](const QString &caption, const QString &text) {
        sheet->add(caption, new AppText(text));
    };
    sample(QStringLiteral("groupThousands 1234567"), groupThousands({}, 1234567));
    // The other form of the call: the number arrives as text and no numeric argument is given.
    sample(QStringLiteral("groupThousands text 1000"), groupThousands(QStringLiteral("1000")));
    // 1402/05/10 09:05 in Tehran.
    const qint64 moment = jalaliLocalMidnightMillis({1402, 5, 10}) + (9 * 60 + 5) * 60 * 1000;
    // The moment is local midnight plus 9 × 60 + 5 = 545 minutes, or 32,700,000 ms. The first text
    // shows the date alone, the next one the time too.
    sample(QStringLiteral("formatJalaliDate"), formatJalaliDate(moment));
    sample(QStringLiteral("formatJalaliDate with time"), formatJalaliDate(moment, true));
    // 12,500,000,000 does not fit in 32 bits, so this sample also covers amounts beyond the range
    // of an int.
    sample(QStringLiteral("price"), QStringLiteral("قیمت کل: ") + groupThousands({}, 12500000000) + QStringLiteral(" تومان"));
    // One value below ten and one above it, to show both cases side by side.
    sample(QStringLiteral("twoDigits 7 / 12"), twoDigits(7) + QStringLiteral(" / ") + twoDigits(12));
    sample(QStringLiteral("jalaliMonthYearTitle"), jalaliMonthYearTitle({1402, 5, 1}));
    sample(QStringLiteral("jalaliDayLabel"), jalaliDayLabel({1402, 5, 10}));
    return sheet;
}
