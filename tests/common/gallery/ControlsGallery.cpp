/*
 * Builds three gallery pages that show buttons, indicators and painters as captioned samples, each
 * frozen in a chosen state. A page function fills a sample sheet and returns it. The first two
 * pages are registered through a macro, the painters page through a registrar object constructed
 * during static initialisation. Painters are plain values: their fields are set first, then they
 * are handed to a view widget of fixed size, which goes on the sheet.
 */
#include "GalleryRegistry.h"

#include "common/controls/Buttons.h"
#include "common/controls/Indicators.h"
#include "common/media/AppImage.h"
#include "common/painters/DayPeriodControlBox.h"
#include "common/painters/PainterView.h"
#include "common/painters/Painters.h"
#include "common/theme/ColorCodes.h"
#include "common/theme/ThemeChange.h"

#include <QtWidgets/QHBoxLayout>

#include <numbers>

using namespace dv;


DV_GALLERY_PAGE(buttons, 900, 620)
{
    auto *sheet = new gallery::SampleSheet(2);
    AppButton::Options submit;
    submit.label = QStringLiteral("ثبت");
    submit.height = 55;
    submit.labelSize = 25;
    submit.margin = QMargins(5, 5, 5, 5);
    sheet->add(QStringLiteral("AppButton ثبت"), new AppButton(submit));
    // Copied from the first button, so height 55 and the margins stay the same and only the label,
    // its size and the enabled state differ.
    AppButton::Options waiting = submit;
    waiting.label = QStringLiteral("لطفا منتظر بمانید ...");
    waiting.enabled = false;
    waiting.labelSize = 18;
    sheet->add(QStringLiteral("AppButton disabled"), new AppButton(waiting));
    // Starts from fresh options rather than a copy, so the label size and margins are the
    // defaults. The long label has to break into two lines within 260 by 60.
    AppButton::Options twoLines;
    twoLines.label = QStringLiteral("ارسال فایل به همکاران و مشاورین بنگاه برای بررسی بیشتر و پیگیری");
    twoLines.width = 260;
    twoLines.height = 60;
    sheet->add(QStringLiteral("AppButton two lines 260"), new AppButton(twoLines));

    // Radius and icon colour are fixed here, so the three samples differ only in icon, background
    // and elevation. The name arrives as a char pointer, which QStringLiteral cannot take, hence
    // fromLatin1.
    const auto iconButton = [](const char *name, ThemeColor background, double elevation) {
        AppIconButton::Options options;
        options.icon = AppIcon::mdi(QString::fromLatin1(name));
        options.radius = 18;
        options.background = background;
        options.elevation = elevation;
        options.iconColor = PaletteSlot::accent;
        return new AppIconButton(options);
    };
    sheet->add(QStringLiteral("AppIconButton"),
               gallery::row({iconButton("pencil", PaletteSlot::background, 2), iconButton("check", PaletteSlot::tint, 0),
                    iconButton("close", PaletteSlot::background, 0)}));
    // The last button is built with false, so its place in the row shows the hidden state next to
    // two shown ones.
    sheet->add(QStringLiteral("PopInIconButton shown / hidden"),
               gallery::row({new PopInIconButton(true, QColor(0x21, 0x96, 0xF3), AppIcon::mdi(QStringLiteral("pencil"))),
                    new PopInIconButton(true, QColor(0xF4, 0x43, 0x36), AppIcon::mdi(QStringLiteral("deleteForever"))),
                    new PopInIconButton(false, QColor(0xF4, 0x43, 0x36), AppIcon::mdi(QStringLiteral("deleteForever")))}));
    // The dot gets a colour code and a function that turns the code into a colour. The five
    // samples cover a ring of 3 and no ring, each both selected and not selected.
    const auto dot = [](int value, double ring, bool selected) {
        ColorDotButton::Options options;
        options.value = value;
        options.colorOfValue = swatchForColorCode;
        options.ringWidth = ring;
        options.selected = selected;
        return new ColorDotButton(options);
    };
    sheet->add(QStringLiteral("ColorDotButton ring 3 / none"),
               gallery::row({dot(1, 3, true), dot(6, 3, false), dot(10, 0, true), dot(16, 0, false), dot(20, 3, false)}));
    // The button sits on a small header-coloured widget of its own, because the sample is about
    // how it looks on that background. There is no layout in it, so the button is placed by hand.
    auto *quick = new QWidget;
    fillBackground(quick, PaletteSlot::header);
    quick->setFixedSize(80, 64);
    (new QuickActionButton(quick))->move(10, 2);
    sheet->add(QStringLiteral("QuickActionButton on header"), quick);
    sheet->add(QStringLiteral("AppImage.avatar (no picture), 22 / 50 / 80"),
               gallery::row({AppImage::avatar({}, 22, 22), AppImage::avatar({}, 50, 50),
                    AppImage::avatar({}, 80, 80, AppImage::Border{QColor(0x21, 0x96, 0xF3), 2})}));
    AppImage::Options empty;
    empty.width = 80;
    empty.height = 50;
    // Copied from the empty sample to keep both at 80 by 50; only the placeholder icon differs.
    AppImage::Options icon = empty;
    icon.placeholderIcon = AppIcon::mdi(QStringLiteral("imageOff"));
    icon.placeholderIconSize = 30;
    sheet->add(QStringLiteral("AppImage empty / icon placeholder"), gallery::row({new AppImage(empty), new AppImage(icon)}));
    return sheet;
}

DV_GALLERY_PAGE(indicators, 900, 420)
{
    auto *sheet = new gallery::SampleSheet(2);
    sheet->add(QStringLiteral("AppSpinner 18 25 35 55 85"),
               gallery::row({new AppSpinner(SpinnerSize::small), new AppSpinner(SpinnerSize::normal),
                    new AppSpinner(SpinnerSize::big), new AppSpinner(SpinnerSize::large),
                    new AppSpinner(SpinnerSize::humongous, PaletteSlot::accent)}));
    sheet->add(QStringLiteral("PleaseWaitRow"), new PleaseWaitRow);
    // The picture is the parent of the overlay, so adding the picture to the sheet brings both. No
    // layout places the overlay, and its geometry must repeat the avatar's 120 by 120 to cover it.
    // 40 out of 100 gives the 40 % of the caption.
    auto *picture = AppImage::avatar({}, 120, 120);
    auto *overlay = new ProgressFillOverlay(100, 40, picture);
    overlay->setGeometry(0, 0, 120, 120);
    sheet->add(QStringLiteral("ProgressFillOverlay 40 %"), picture);
    auto *area = new QWidget;
    area->setFixedSize(200, 120);
    // The pointer is not kept, since the parent widget owns the curtain and deletes it.
    new DoorCurtain(true, area);
    sheet->add(QStringLiteral("DoorCurtain closed (no assets)"), area);
    return sheet;
}

// Declared ahead because the registrar below takes its address before the body appears.
static QWidget *buildPainters();
// The painters hold their colours as values, as their owners give them.
static const gallery::Registrar paintersPage(
    gallery::GalleryPage{QStringLiteral("painters"), QSize(900, 560), &buildPainters, {}, 350, false});

static QWidget *buildPainters()
{
    auto *sheet = new gallery::SampleSheet(3);
    const QGradientStops stops{{0.0, QColor(0x44, 0x8A, 0xFF)}, {1.0, QColor(0x69, 0xF0, 0xAE)}};
    // The values cover an empty ring, two very short arcs, a middle one and the full turn. The
    // sweep is the value's share of 2 pi: 1.5 gives 5.4 degrees, 40 gives 144 degrees and 100 the
    // whole circle.
    for (double value : {0.0, 0.5, 1.5, 40.0, 100.0}) {
        GradientRingPainter ring;
        ring.gradient = stops;
        ring.value = value;
        ring.startAngle = -std::numbers::pi / 2;
        ring.sweepAngle = 2 * std::numbers::pi * value / 100;
        ring.plainColor = QColor(0x69, 0xF0, 0xAE);
        auto *view = new PainterView<GradientRingPainter>(ring);
        view->setOverflow(8);
        view->setFixedSize(116, 116);
        sheet->add(QStringLiteral("ring %1").arg(value), view);
    }
    // Only the flag and the plain colour are set; gradient, value and angles keep their defaults.
    GradientRingPainter plain;
    plain.plain = true;
    plain.plainColor = QColor(0x69, 0xF0, 0xAE);
    auto *plainView = new PainterView<GradientRingPainter>(plain);
    plainView->setOverflow(8);
    plainView->setFixedSize(116, 116);
    sheet->add(QStringLiteral("ring plain"), plainView);

    // Two lists with the same labels in the same order and font, differing only in colour, so that
    // an index means the same hour in both. Keep them in step when changing one.
    auto primary = std::make_shared<QList<DialLabel>>();
    auto selected = std::make_shared<QList<DialLabel>>();
    // Twelve comes first, so the index is the hour modulo 12.
    const QString digits[] = {QStringLiteral("۱۲"), QStringLiteral("۱"), QStringLiteral("۲"), QStringLiteral("۳"),
                              QStringLiteral("۴"),  QStringLiteral("۵"), QStringLiteral("۶"), QStringLiteral("۷"),
                              QStringLiteral("۸"),  QStringLiteral("۹"), QStringLiteral("۱۰"), QStringLiteral("۱۱")};
    for (const auto &d : digits) {
        primary->append({d, appFont(16), AppPalette::text()});
        selected->append({d, appFont(16), Qt::white});
    }
    TimeDialPainter dial;
    dial.primaryLabels = primary;
    dial.selectedLabels = selected;
    // One step between labels is 2 pi / 12, about 0.524. The angle lies one step and a further 0.2
    // below pi / 2, about 0.847, and since 0.2 is less than a step the hand stops between two
    // labels.
    dial.theta = std::numbers::pi / 2 - 0.2 - 2 * std::numbers::pi / 12;
    dial.dotColor = Qt::white;
    auto *dialView = new PainterView<TimeDialPainter>(dial);
    dialView->setFixedSize(240, 240);
    sheet->add(QStringLiteral("TimeDialPainter between labels"), dialView);

    PlayingPulsePainter pulse;
    // A fixed t shows one still moment of the pulse, so the sample looks the same each time.
    pulse.playing = true;
    pulse.t = 0.25;
    pulse.color = darkenColor(paletteColorForCode(3), 0.5);
    auto *pulseView = new PainterView<PlayingPulsePainter>(pulse);
    pulseView->setOverflow(12);
    pulseView->setFixedSize(69, 69);
    sheet->add(QStringLiteral("PlayingPulsePainter t=0.25"), pulseView);

    auto *dashes = new PainterView<DashedLinePainter>(DashedLinePainter{AppPalette::hint()});
    dashes->setFixedSize(220, 4);
    sheet->add(QStringLiteral("DashedLinePainter"), dashes);
    auto *triangle = new PainterView<PointerTrianglePainter>(PointerTrianglePainter{});
    triangle->setFixedSize(20, 10);
    sheet->add(QStringLiteral("PointerTrianglePainter 20x10"), triangle);
    return sheet;
}
