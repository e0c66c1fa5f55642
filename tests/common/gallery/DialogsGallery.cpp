/*
 * Registers gallery pages that show the app's dialogs, sheets and toasts lying over a page. Each
 * registration gives a name, a size, the shared backdrop builder and a function that opens the
 * overlay on the page once that is built. The overlays are filled with sample text, and where a
 * callback is passed it is empty, so pressing a button changes no data. The toast page also
 * switches a global window mode while its messages are being shown.
 */
#include "GalleryRegistry.h"

#include "common/controls/Buttons.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ExitConfirmation.h"
#include "common/icons/IconView.h"
#include "common/dialogs/ListDialogs.h"
#include "common/dialogs/Sheets.h"
#include "common/dialogs/TextInputDialog.h"
#include "common/messages/AppToast.h"
#include "common/text/AppText.h"

#include <QtWidgets/QVBoxLayout>

using namespace dv;

namespace {

// A page behind the overlays, so the barrier and the blur have something to cover.
QWidget *backdropPage()
{
    // Gives a bold heading and six similar lines, numbered 1 to 6, so there is text of two sizes
    // and colours beneath an overlay.
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(30, 30, 30, 30);
    AppTextOptions big;
    big.size = 26;
    big.bold = true;
    big.color = PaletteSlot::accent;
    column->addWidget(new AppText(QStringLiteral("فایل های من"), big));
    for (int i = 1; i <= 6; ++i) {
        AppTextOptions line;
        line.color = PaletteSlot::textSecondary;
        column->addWidget(new AppText(QStringLiteral("آپارتمان ۱۲۰ متری، خیابان ولیعصر، طبقه %1").arg(i), line));
    }
    // Keeps the lines together at the top, whatever height the page is given.
    column->addStretch();
    return page;
}

// Makes a check list of any length from nine names: the index modulo 9 starts the names again
// after the ninth, so 10 entries would repeat the first. The flag next to the name is true for
// every third entry, so with nine entries those at 0, 3 and 6 have it.
std::shared_ptr<CheckListDialog> agents(int count)
{
    auto dialog = std::make_shared<CheckListDialog>();
    dialog->title = QStringLiteral("انتخاب مشاورین");
    dialog->icon = AppIcon::mdi(QStringLiteral("accountMultiple"));
    dialog->showSelectAll = true;
    // The loop below divides by the number of names here, 9. Change both together, or an index
    // could run past the end of the array.
    const QString names[] = {QStringLiteral("رضا احمدی"), QStringLiteral("مریم کریمی"), QStringLiteral("علی محمدی"),
                             QStringLiteral("سارا رضایی"), QStringLiteral("حسین نوری"), QStringLiteral("زهرا موسوی"),
                             QStringLiteral("محمد صادقی"), QStringLiteral("فاطمه حسینی"), QStringLiteral("امیر جعفری")};
    for (int i = 0; i < count; ++i)
        dialog->entries.append({names[i % 9], i % 3 == 0, {}, {}});
    return dialog;
}

} // namespace

// Asks for nine entries, so each name appears once and the list mixes flagged and unflagged ones.
static const gallery::Registrar checkListPage(gallery::GalleryPage{
    QStringLiteral("checkListDialog"), QSize(900, 760), &backdropPage,
    [](QWidget *page) { CheckListDialog::show(agents(9), page); }, 400});

static const gallery::Registrar searchListPage(gallery::GalleryPage{
    QStringLiteral("searchableListDialog"), QSize(900, 700), &backdropPage,
    [](QWidget *page) {
        auto dialog = std::make_shared<SearchableListDialog>();
        dialog->title = QStringLiteral("انتخاب شهر");
        dialog->icon = HeaderIcon{AppIcon::mdi(QStringLiteral("city")), 22, PaletteSlot::accent};
        const QString cities[] = {QStringLiteral("تهران"), QStringLiteral("مشهد"), QStringLiteral("اصفهان"),
                                  QStringLiteral("شیراز"), QStringLiteral("تبریز"), QStringLiteral("کرج"),
                                  QStringLiteral("قم"), QStringLiteral("اهواز"), QStringLiteral("رشت")};
        // Only the text is given; the five optional fields stay empty, which shows the plainest
        // form of an entry.
        for (const auto &city : cities)
            dialog->entries.append({city, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
        // Must follow the loop, as the first entry does not exist before it. One entry with an
        // icon among plain ones shows how the two line up.
        dialog->entries[0].icon = AppIcon::mdi(QStringLiteral("mapMarker"));
        SearchableListDialog::show(dialog, page);
    },
    400});

static const gallery::Registrar textInputPage(gallery::GalleryPage{
    QStringLiteral("textInputDialog"), QSize(900, 600), &backdropPage,
    [](QWidget *page) {
        // The callback takes the entered text and drops it, since nothing is renamed in the
        // gallery.
        auto dialog = std::make_shared<TextInputDialog>(QStringLiteral("نام جدید دراونل"), [](const QString &) {},
                                                        QStringLiteral("ویرایش نام"));
        // Text is filled in from the start, so the field appears with content rather than empty.
        dialog->initialText = QStringLiteral("فایل های فروش");
        dialog->description = QStringLiteral("نام تازه ای برای این دراونل بنویسید");
        dialog->icon = HeaderIcon{AppIcon::mdi(QStringLiteral("pencil")), 22, PaletteSlot::accent};
        TextInputDialog::show(dialog, page);
    },
    400});

static const gallery::Registrar messageSheetPage(gallery::GalleryPage{
    QStringLiteral("messageSheet"), QSize(1000, 600), &backdropPage,
    [](QWidget *page) {
        // Uses the ready-made confirmation with an empty second argument, so only the message is
        // chosen here.
        MessageSheetRoute::present(MessageSheet::confirmation(QStringLiteral("این فایل به سطل بازیافت منتقل می شود."), {}),
                                   page);
    },
    500});

static const gallery::Registrar messageSheetThreePage(gallery::GalleryPage{
    QStringLiteral("messageSheetThreeButtons"), QSize(700, 600), &backdropPage,
    [](QWidget *page) {
        // Fills the sheet field by field instead of using the confirmation helper, because this
        // sample needs three buttons, each with its own label and icon.
        MessageSheet sheet;
        sheet.title = QStringLiteral("نسخه جدید");
        sheet.message = QStringLiteral("نسخه جدید برنامه آماده است. آن را دریافت می کنید؟");
        sheet.firstLabel = QStringLiteral("دریافت");
        sheet.secondLabel = QStringLiteral("بعدا");
        sheet.thirdLabel = QStringLiteral("جزئیات");
        // Showing the second and third button is a setting apart from their labels, so both are
        // set; the first has no such flag here.
        sheet.showSecond = true;
        sheet.showThird = true;
        sheet.firstIcon = AppIcon::mdi(QStringLiteral("download"));
        sheet.secondIcon = AppIcon::mdi(QStringLiteral("clockOutline"));
        sheet.thirdIcon = AppIcon::mdi(QStringLiteral("informationOutline"));
        MessageSheetRoute::present(sheet, page);
    },
    500});

static const gallery::Registrar bottomSheetPage(gallery::GalleryPage{
    QStringLiteral("bottomSheet"), QSize(1000, 600), &backdropPage,
    [](QWidget *page) {
        AppBottomSheetOptions options;
        options.title = QStringLiteral("تصویر پروفایل");
        // The sheet takes functions rather than finished widgets. Each is given the parent and
        // creates its widget under it, so Qt deletes that widget together with the parent.
        options.leading = [](QWidget *parent) -> QWidget * {
            return new IconView(AppIcon::mdi(QStringLiteral("camera")), 22, PaletteSlot::accent, parent);
        };
        // The redraw argument has no name because this body never changes after it is built.
        options.body = [](QWidget *parent, const Redraw &) -> QWidget * {
            auto *body = new QWidget(parent);
            auto *column = new QVBoxLayout(body);
            AppButton::Options pick;
            pick.label = QStringLiteral("انتخاب از گالری");
            pick.height = 50;
            column->addWidget(new AppButton(pick, body));
            // The same options serve the second button: the height of 50 carries over, while label
            // and background are replaced. The red background marks the button that deletes.
            pick.label = QStringLiteral("حذف تصویر");
            pick.background = QColor(0xF4, 0x43, 0x36);
            column->addWidget(new AppButton(pick, body));
            return body;
        };
        AppBottomSheet::present(options, page);
    },
    500});

// Needs no options of its own: the confirmation is given nothing but the page it lies over.
static const gallery::Registrar exitPage(gallery::GalleryPage{
    QStringLiteral("exitConfirmation"), QSize(800, 500), &backdropPage,
    [](QWidget *page) { ExitConfirmation::present(page); }, 400});

static const gallery::Registrar toastPage(gallery::GalleryPage{
    QStringLiteral("toasts"), QSize(900, 560), &backdropPage,
    [](QWidget *page) {
        // Multi-window mode is off while the three toasts are shown and on again afterwards. The
        // setting is global and outlives this page, so a return added between the two calls would
        // leave it off for the pages that follow.
        AppGlobals::setMultiWindowMode(false);
        AppToast{QStringLiteral("برچسب های فایل با موفقیت ویرایش شد."), ToastStatus::success}.show(page, page);
        auto *error = AppToast{QStringLiteral("خطایی در ارتباط با سرور رخ داد (کد 101)"), ToastStatus::error}.show(page, page);
        // move sets a position in the parent and does not add to the old one. The heights -110
        // here and -220 for the third toast lift them in steps of 110, so that the three cards do
        // not cover one another.
        error->card()->parentWidget()->move(0, -110);
        // The text itself says why it is this long: it should break over several lines without the
        // card growing wider than the window.
        auto *message = AppToast{QStringLiteral("لطفا از اتصال دستگاه خود به اینترنت مطمئن شوید. این پیام بلند است تا شکسته شدن متن در چند خط دیده شود و کارت از پهنای پنجره بیرون نزند."),
                                 ToastStatus::message}
                            .show(page, page);
        message->move(0, -220);
        AppGlobals::setMultiWindowMode(true);
    },
    500});
