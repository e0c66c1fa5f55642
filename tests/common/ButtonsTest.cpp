/*
 * These tests build single controls from the kit (buttons, spinner, colour dot, progress overlay,
 * door curtain, images) and check their size, colours, tap signal and animation state. Taps are
 * sent as real mouse clicks and counted through the tapped signal, while animations move when the
 * fixture's clock is advanced by hand. Appearance, door setting and assets directory are
 * process-wide, so a test that changes them relies on the fixture to put them back. The two image
 * loads that fail finish in the event loop, not on the clock, and are waited for with a timeout.
 */
#include "KitTestEnvironment.h"
#include "TestClock.h"

#include "common/assets/AssetImage.h"
#include "common/controls/Buttons.h"
#include "common/controls/Indicators.h"
#include "common/desktop/AppGlobals.h"
#include "common/media/AppImage.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace dv {
namespace {

// Shared fixture: it holds the hand-driven clock and resets the process-wide settings after each
// test, so the tests can run in any order.
class ButtonsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        test::useAppearance(false);
        // The setting has three states, and nullopt means "not set". Resetting to false instead
        // would leave the curtain at 10 ms for later tests.
        AppGlobals::setOpenStartingDoor(std::nullopt);
        AppGlobals::setAssetsDirectory({});
    }

    // As a member it exists before the test body runs, so a control created in the body already
    // finds it in place.
    test::TestClock clock;
};

TEST_F(ButtonsTest, AppButtonTapsEmitTapped)
{
    int taps = 0;
    AppButton::Options options;
    options.label = QStringLiteral("ثبت");
    options.width = 200;
    options.height = 55;
    AppButton button(options);
    QObject::connect(&button, &TapArea::tapped, [&] { ++taps; });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(button.size(), QSize(200, 55));
    // The options leave both colours unset, so this and the next check pin the defaults.
    EXPECT_EQ(button.shownBackground(), QColor(0x0D, 0x47, 0xA1));
    EXPECT_EQ(button.shownLabelColor(), QColor(Qt::white));
}

TEST_F(ButtonsTest, DisabledAppButtonIsGreyAndIgnoresTaps)
{
    int taps = 0;
    AppButton::Options options;
    options.label = QStringLiteral("لطفا منتظر بمانید ...");
    options.background = QColor(Qt::red);
    options.labelColor = QColor(Qt::yellow);
    options.enabled = false;
    AppButton button(options);
    QObject::connect(&button, &TapArea::tapped, [&] { ++taps; });
    button.resize(200, 50);
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(taps, 0);
    // While disabled, the palette greys replace the red and yellow from the options. The chosen
    // colours are kept, not overwritten, since the red is back once the button is enabled below.
    EXPECT_EQ(button.shownBackground(), AppPalette::fieldBackground());
    EXPECT_EQ(button.shownLabelColor(), AppPalette::textSecondary());
    button.setButtonEnabled(true);
    QTest::mouseClick(&button, Qt::LeftButton);
    // The count is 1, not 2: the click made while disabled was dropped rather than delivered on
    // enabling.
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(button.shownBackground(), QColor(Qt::red));
}

TEST_F(ButtonsTest, AppIconButtonIsTwiceItsRadius)
{
    AppIconButton::Options options;
    options.radius = 18;
    options.margin = QMargins(2, 2, 2, 2);
    // The margin is added outside the disc: 2 * 18 + 2 + 2 = 40 in each direction.
    EXPECT_EQ(AppIconButton(options).size(), QSize(40, 40));
    options.width = 50;
    // An explicit width replaces the doubled radius horizontally, 50 + 2 + 2 = 54, while the
    // height still comes from the radius and stays 40.
    EXPECT_EQ(AppIconButton(options).size(), QSize(54, 40));
}

TEST_F(ButtonsTest, SpinnerDiametersByDeclaredPosition)
{
    const std::pair<SpinnerSize, double> sizes[] = {{SpinnerSize::small, 18},  {SpinnerSize::normal, 25},
                                                    {SpinnerSize::big, 35},    {SpinnerSize::large, 55},
                                                    {SpinnerSize::humongous, 85}};
    for (const auto &[kind, diameter] : sizes) {
        EXPECT_EQ(spinnerDiameter(kind), diameter);
        EXPECT_EQ(AppSpinner(kind).width(), diameter);
    }
    // The numeric positions are pinned at both ends, so reordering the enum or inserting a size
    // fails here even if the diameters still match.
    EXPECT_EQ(static_cast<int>(SpinnerSize::small), 0);
    EXPECT_EQ(static_cast<int>(SpinnerSize::humongous), 4);
}

TEST_F(ButtonsTest, ColorDotFillAndTick)
{
    ColorDotButton::Options ringed;
    ringed.diameter = 40;
    ringed.ringWidth = 3;
    // The ring is taken from both sides of the diameter: 40 - 2 * 3 = 34. With no ring the fill
    // takes the full 40.
    EXPECT_EQ(ColorDotButton(ringed).fillDiameter(), 34);
    EXPECT_EQ(ColorDotButton(ringed).fillColor(), QColor(0x21, 0x96, 0xF3));
    ringed.ringWidth = 0;
    EXPECT_EQ(ColorDotButton(ringed).fillDiameter(), 40);
    ringed.color = ThemeColor(QColor(Qt::red));
    EXPECT_EQ(ColorDotButton(ringed).fillColor(), QColor(Qt::red));
    ringed.value = 7;
    ringed.colorOfValue = [](int v) { return QColor(v, v, v); };
    // The red from the step above is still set, so this shows that a value with its colour
    // function wins over the plain colour. The function gets 7 and returns (7, 7, 7).
    EXPECT_EQ(ColorDotButton(ringed).fillColor(), QColor(7, 7, 7));

    ColorDotButton dot(ringed);
    EXPECT_EQ(dot.tickOpacity(), 0);
    dot.setSelected(true);
    // The tick fades in over 350 ms. Stopping at 349 proves it is still under way, and the last
    // millisecond must land on exactly 1.
    clock.advance(349);
    EXPECT_GT(dot.tickOpacity(), 0);
    EXPECT_LT(dot.tickOpacity(), 1);
    clock.advance(1);
    EXPECT_EQ(dot.tickOpacity(), 1);
}

TEST_F(ButtonsTest, PopInButtonGrowsToTwentyFive)
{
    int taps = 0;
    PopInIconButton button(false, QColor(Qt::red), AppIcon::mdi(QStringLiteral("pencil")));
    QObject::connect(&button, &TapArea::tapped, [&] { ++taps; });
    button.show();
    EXPECT_EQ(button.width(), 0);
    // The button is still hidden at width 0, so this click must not count. Only the click after
    // the 150 ms growth does, which is why taps ends at 1.
    QTest::mouseClick(&button, Qt::LeftButton);
    button.setShown(true);
    clock.advance(150);
    EXPECT_EQ(button.width(), 25);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

TEST_F(ButtonsTest, ProgressOverlayHeight)
{
    ProgressFillOverlay overlay(100, 0, nullptr);
    EXPECT_EQ(overlay.layerHeight(), 0);
    // The arguments are total, then done. The full layer is 120 high, and the height reaches it
    // after a 50 ms animation.
    overlay.setProgress(100, 100);
    clock.advance(50);
    EXPECT_EQ(overlay.layerHeight(), 120);
    // A total of 0 gives no ratio, so the overlay keeps its previous target instead of dividing by
    // zero or dropping to 0.
    overlay.setProgress(0, 5); // total not known yet
    EXPECT_EQ(overlay.targetHeight(), 120);
    overlay.setProgress(200, 50);
    // A quarter done gives a quarter of the full height: 120 * 50 / 200 = 30. The target changes
    // at once, without advancing the clock.
    EXPECT_EQ(overlay.targetHeight(), 30);
}

TEST_F(ButtonsTest, DoorCurtainLeavesFastWhenTheDoorIsOff)
{
    // Not set counts the same as true. An explicit false is what shortens the slide.
    EXPECT_EQ(DoorCurtain::openingDuration(), 2000);
    AppGlobals::setOpenStartingDoor(true);
    EXPECT_EQ(DoorCurtain::openingDuration(), 2000);
    AppGlobals::setOpenStartingDoor(false);
    EXPECT_EQ(DoorCurtain::openingDuration(), 10);

    QWidget page;
    page.resize(300, 200);
    // The page is the parent and deletes the curtain, so the raw pointer must not be deleted here.
    auto *curtain = new DoorCurtain(true, &page);
    page.show();
    EXPECT_EQ(curtain->geometry(), QRect(0, 0, 300, 200));
    curtain->setClosed(false);
    // The 10 ms slide ends within a frame of the test's clock.
    clock.advance(test::TestClock::kFrameMs);
    // The open curtain has moved up by its own height, 200, and is hidden as well, not merely
    // outside the page.
    EXPECT_EQ(curtain->y(), -200);
    EXPECT_FALSE(curtain->isVisible());
}

TEST_F(ButtonsTest, AssetNamesTakeTheNightVariant)
{
    AppGlobals::setAssetsDirectory(QStringLiteral("/data/cache/assets"));
    struct Case {
        const char *name;
        bool allowNight;
        const char *day;
        const char *night;
    };
    // Allowing the night variant is not enough to get one: the logo, the door preview and the
    // broken dravonel picture keep their day name in the dark. Where a variant applies, "_night"
    // goes before the extension. The last row passes false and so keeps the day name too.
    const Case cases[] = {
        {"general/img_logo", true, "general/img_logo.webp", "general/img_logo.webp"},
        {"general/img_line", true, "general/img_line.webp", "general/img_line_night.webp"},
        {"shelves/img_shelves03_door2_preview", true, "shelves/img_shelves03_door2_preview.webp",
         "shelves/img_shelves03_door2_preview.webp"},
        {"dravonel/img_dravonel_broken", true, "dravonel/img_dravonel_broken.webp", "dravonel/img_dravonel_broken.webp"},
        {"label/img_file_label_red", true, "label/img_file_label_red.webp", "label/img_file_label_red_night.webp"},
        {"shelf/img_shelf_01", false, "shelf/img_shelf_01.webp", "shelf/img_shelf_01.webp"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::useAppearance(false);
        EXPECT_EQ(assetImage(QString::fromLatin1(c.name), c.allowNight),
                  u"/data/cache/assets/image/" + QString::fromLatin1(c.day));
        test::useAppearance(true);
        EXPECT_EQ(assetImage(QString::fromLatin1(c.name), c.allowNight),
                  u"/data/cache/assets/image/" + QString::fromLatin1(c.night));
    }
    // A missing file is a load failure of that one picture.
    std::optional<bool> missing;
    QObject context;
    // The optional separates "callback not run yet" from "picture arrived and is not null".
    // Waiting on has_value() therefore ends on either outcome, and the check after it decides
    // which one it was.
    loadAssetImage(QStringLiteral("general/img_logo"), true, &context, [&](const QPixmap &p) { missing = p.isNull(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return missing.has_value(); }, 10000));
    EXPECT_TRUE(*missing);
}

TEST_F(ButtonsTest, AppImagePlaceholders)
{
    AppImage::Options empty;
    empty.width = 80;
    empty.height = 40;
    AppImage box(empty);
    EXPECT_EQ(box.status(), AppImage::Status::empty);
    EXPECT_EQ(box.size(), QSize(80, 40));

    // An avatar without an address shows its placeholder icon, unlike the plain box above, which
    // reports empty. It is created without a parent, so the unique_ptr on the next line takes care
    // of deleting it.
    auto *avatar = AppImage::avatar({}, 50, 50);
    std::unique_ptr<AppImage> owner(avatar);
    EXPECT_EQ(avatar->status(), AppImage::Status::placeholder);
    EXPECT_TRUE(avatar->showsPlaceholderIcon());
    EXPECT_EQ(avatar->options().shape, AppImage::Shape::circle);
    EXPECT_EQ(avatar->options().fit, ImageFit::cover);
    EXPECT_EQ(avatar->options().placeholderIconSize, 50);
    EXPECT_EQ(avatar->options().placeholderIconColor.resolve(), QColor(0x54, 0x6E, 0x7A));

    AppImage::Options failing = empty;
    // A bare word is a media key now, fetched from the media host; a path of this device is no address.
    failing.url = QStringLiteral("/notaurl");
    failing.placeholderIcon = AppIcon::mdi(QStringLiteral("imageOff"));
    AppImage broken(failing);
    // The failure is not reported from the constructor: even a hopeless address starts as loading
    // and turns into the placeholder later.
    EXPECT_EQ(broken.status(), AppImage::Status::loading);
    // A failed load is a real event, not a moment: wait for it as long as it takes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return broken.status() == AppImage::Status::placeholder; }, 15000));
    EXPECT_TRUE(broken.showsPlaceholderIcon());
}

} // namespace
} // namespace dv
