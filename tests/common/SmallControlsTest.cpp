/*
 * Exercises small widgets without the application around them: controls are built in the test
 * body, fed mouse, key, touch or direct calls, and read back through getters and signals. Signals
 * are collected in local lists, so the order and number of reports are checked as well as the
 * final value. Much turns on who owns a value: some controls change what they show by themselves,
 * others show only what the parent passes to setConfiguration. The zoom and popup tests compare
 * plain geometry, so their expected numbers can be worked out by hand.
 */
#include "KitTestEnvironment.h"

#include "common/controls/AnchoredPopupContent.h"
#include "common/controls/AnimatedReorderList.h"
#include "common/controls/AppSearchField.h"
#include "common/controls/CheckControls.h"
#include "common/controls/CheckRows.h"
#include "common/controls/TextController.h"
#include "common/media/ZoomableImage.h"
#include "common/text/AppText.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPointingDevice>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace dv {
namespace {

TEST(ZoomableImage, DoubleTapZoomsThreeTimesAboutThePointAndBack)
{
    ZoomableImage image({});
    image.resize(400, 300);
    image.doubleTapAt(QPointF(100, 50));
    EXPECT_TRUE(image.isZoomed());
    EXPECT_DOUBLE_EQ(image.scale(), 3);
    EXPECT_EQ(image.transformation().map(QPointF(100, 50)), QPointF(100, 50));
    // Zooming about a point maps p to 3p + t with t = (100, 50) − 3 × (100, 50) = (−200, −100), so
    // the tapped point stays put and the origin lands on t.
    EXPECT_EQ(image.transformation().map(QPointF(0, 0)), QPointF(-200, -100));
    // Once zoomed, a double tap resets wherever it lands; the point (10, 10) leaves no offset
    // behind.
    image.doubleTapAt(QPointF(10, 10));
    EXPECT_FALSE(image.isZoomed());
    EXPECT_TRUE(image.transformation().isIdentity());
}

TEST(ZoomableImage, PinchStaysBetweenOneAndFour)
{
    ZoomableImage image({});
    image.resize(400, 300);
    // The factor 10 is cut to 4, and the offset must come from the 4 that is applied: (200, 150) −
    // 4 × (200, 150) = (−600, −450). Using 10 there would move the focal point.
    image.zoomBy(10, QPointF(200, 150));
    EXPECT_DOUBLE_EQ(image.scale(), 4);
    // The focal point stays where it was.
    EXPECT_EQ(image.transformation().map(QPointF(200, 150)), QPointF(200, 150));
    // 4 × 0.01 = 0.04 is raised to 1. Shrinking to a quarter about the origin would alone leave an
    // offset of (−150, −112.5), so the identity checked below also needs the offset brought back
    // to zero.
    image.zoomBy(0.01, QPointF(0, 0));
    EXPECT_DOUBLE_EQ(image.scale(), 1);
    // At scale 1 there is nothing to pan to.
    image.panBy(QPointF(50, 50));
    EXPECT_TRUE(image.transformation().isIdentity());
}

// pinchChanged is sent for each pointer going down or up, not only when its answer flips: counts
// of 1, 2, 1 and 0 give true, false, true, true, with two equal reports at the end.
TEST(ZoomableImage, ReportsWhetherFewerThanTwoPointersAreDown)
{
    std::vector<bool> reports;
    ZoomableImage image({});
    QObject::connect(&image, &ZoomableImage::pinchChanged, [&](bool fewer) { reports.push_back(fewer); });
    image.resize(300, 300);
    image.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&image));
    auto *device = QTest::createTouchDevice();
    // Each touchEvent temporary sends its event when destroyed at the end of the statement, so
    // these are four separate events. A finger that stays down is listed as stationary beside the
    // one that changes.
    QTest::touchEvent(&image, device).press(0, QPoint(100, 100));
    QTest::touchEvent(&image, device).stationary(0).press(1, QPoint(200, 200));
    QTest::touchEvent(&image, device).stationary(0).release(1, QPoint(200, 200));
    QTest::touchEvent(&image, device).release(0, QPoint(100, 100));
    EXPECT_EQ(reports, (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(image.pointersDown(), 0);
}

TEST(LabeledCheckbox, AChangeShowsAndReportsTheValue)
{
    std::vector<bool> reports;
    // Without a given value the checkbox starts unchecked and keeps its own state, so the click
    // below shows at once with no parent answering.
    LabeledCheckbox box({QStringLiteral("فقط فایل‌های من"), std::nullopt, 14});
    QObject::connect(&box, &LabeledCheckbox::changed, [&](bool v) { reports.push_back(v); });
    EXPECT_FALSE(box.value());
    EXPECT_EQ(box.labelText()->color(), AppPalette::textSecondary());
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_TRUE(box.value());
    EXPECT_TRUE(box.box()->value());
    // An empty optional counts as false and is reported as a plain bool, so the listener gets
    // false after the click's true.
    box.change(std::nullopt);
    EXPECT_FALSE(box.value());
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
    // A parent drawing again with a value is obeyed.
    box.setConfiguration({QStringLiteral("فقط فایل‌های من"), true, 14});
    EXPECT_TRUE(box.box()->value());
}

TEST(CheckboxLabelRow, ATapOnTheLabelSetsTheOppositeOfTheRowValue)
{
    std::vector<bool> reports;
    QWidget window;
    // The row belongs to window, which deletes it at the end of the test.
    auto *row = new CheckboxLabelRow({QStringLiteral("انتخاب همه"), PaletteSlot::text, false, 200}, &window);
    QObject::connect(row, &CheckboxLabelRow::changed, [&](bool v) { reports.push_back(v); });
    window.resize(220, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The label's geometry is in row coordinates, which is what mouseClick on the row expects. It
    // is read once the window is up, so the label has been laid out.
    const QPoint onLabel = row->labelText()->geometry().center();
    QTest::mouseClick(row, Qt::LeftButton, {}, onLabel);
    EXPECT_TRUE(row->box()->value());
    EXPECT_EQ(reports, std::vector<bool>{true});
    // The box itself reports its own flip.
    QTest::mouseClick(row->box(), Qt::LeftButton);
    // The row was configured with false and nobody passed true back, yet the box flips from the
    // true it now shows, giving false.
    EXPECT_FALSE(row->box()->value());
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
}

// The row only asks: a click reports the opposite of the configured value, and the toggle goes on
// showing the configuration until setConfiguration brings a new one.
TEST(RadioOptionRow, KeepsShowingTheInputWhenTheParentIgnoresTheChange)
{
    std::vector<bool> reports;
    RadioOptionRow row({QStringLiteral("نمایش قیمت"), false});
    QObject::connect(&row, &RadioOptionRow::changed, [&](bool v) { reports.push_back(v); });
    QTest::mouseClick(row.toggle(), Qt::LeftButton);
    EXPECT_EQ(reports, std::vector<bool>{true});
    EXPECT_FALSE(row.toggle()->value());
    EXPECT_EQ(row.toggle()->layoutDirection(), Qt::LeftToRight);

    // A parent that passes the new value back in shows it.
    const RadioOptionRow::Options options{QStringLiteral("نمایش قیمت"), false};
    auto obeying = std::make_unique<RadioOptionRow>(options);
    QObject::connect(obeying.get(), &RadioOptionRow::changed, [&](bool v) {
        // Copying the options keeps the label and changes only the value. setConfiguration runs
        // while changed is still being emitted, so the row has to accept a new configuration in
        // the middle of its own click.
        auto next = options;
        next.value = v;
        obeying->setConfiguration(next);
    });
    QTest::mouseClick(obeying->toggle(), Qt::LeftButton);
    EXPECT_TRUE(obeying->toggle()->value());
}

TEST(AppSearchField, ClearButtonFollowsTheTextAndClearingReportsToBoth)
{
    QStringList changed;
    QStringList submitted;
    AppSearchField field({});
    QObject::connect(&field, &AppSearchField::changed, [&](const QString &t) { changed.append(t); });
    QObject::connect(&field, &AppSearchField::submitted, [&](const QString &t) { submitted.append(t); });
    EXPECT_EQ(field.placeholderText(), QStringLiteral("جستجو ..."));
    EXPECT_EQ(field.maxLength(), 50);
    EXPECT_FALSE(field.showsClearButton());
    QTest::keyClicks(&field, QStringLiteral("t"));
    EXPECT_TRUE(field.showsClearButton());
    EXPECT_EQ(changed, QStringList{QStringLiteral("t")});
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(submitted, QStringList{QStringLiteral("t")});
    // Clearing counts as an edit and as a submit: both lists gain an empty string, so a listener
    // on submitted alone also hears of it.
    field.clearText();
    EXPECT_FALSE(field.showsClearButton());
    EXPECT_EQ(changed, (QStringList{QStringLiteral("t"), QString()}));
    EXPECT_EQ(submitted, (QStringList{QStringLiteral("t"), QString()}));
    EXPECT_TRUE(field.controller()->text().isEmpty());
}

TEST(AppSearchField, EveryEditReachesTheControllerBeforeItIsReported)
{
    // What a listener reads from the controller on changed() is what the field shows,
    // for keys typed and for a paste alike.
    AppSearchField field({});
    QStringList reported;
    QStringList read;
    // The controller has to be read inside the handler. If the field wrote to it only after
    // emitting, read would lag by one edit, with an empty string where 1 is expected and 1 where
    // 10 is.
    QObject::connect(&field, &AppSearchField::changed, [&](const QString &t) {
        reported.append(t);
        read.append(field.controller()->text());
    });
    field.show();
    QTest::keyClicks(&field, QStringLiteral("1006"));
    QGuiApplication::clipboard()->setText(QStringLiteral("ونک"));
    // Selecting all reports nothing. The paste then replaces 1006 in one edit, so there is a
    // single report and no empty text in between; backspace drops the last letter as the sixth.
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_Backspace);
    const QStringList expected{QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("100"),
                               QStringLiteral("1006"), QStringLiteral("ونک"), QStringLiteral("ون")};
    EXPECT_EQ(reported, expected);
    EXPECT_EQ(read, expected);
}

TEST(AppSearchField, KeepsItsControllerAcrossUpdates)
{
    // Given a controller: it is used, and still after a new drawing.
    TextController given(QStringLiteral("تهران"));
    QStringList changed;
    AppSearchField::Options options;
    options.controller = &given;
    // The field works on given through a pointer, so given is declared first and outlives it.
    AppSearchField field(options);
    QObject::connect(&field, &AppSearchField::changed, [&](const QString &t) { changed.append(t); });
    EXPECT_EQ(field.text(), QStringLiteral("تهران"));
    field.setConfiguration(options);
    EXPECT_EQ(field.controller(), &given);
    // Puts the cursor at the end without selecting, so insert appends the digit rather than
    // replacing or splitting the text.
    field.end(false);
    field.insert(QStringLiteral("۱"));
    EXPECT_EQ(given.text(), QStringLiteral("تهران۱"));
    // Text set by the owner shows, and is not reported as an edit.
    given.setText(QStringLiteral("کرج"));
    EXPECT_EQ(field.text(), QStringLiteral("کرج"));
    // Only the insertion appears: neither the repeated setConfiguration nor the owner's setText
    // emitted changed.
    EXPECT_EQ(changed, QStringList{QStringLiteral("تهران۱")});

    // Given none: one of its own, made once and kept.
    AppSearchField bare({});
    TextController *own = bare.controller();
    ASSERT_NE(own, nullptr);
    bare.setConfiguration({});
    EXPECT_EQ(bare.controller(), own);
    // Two fields never share a controller they made.
    AppSearchField other({});
    // Both fields are alive here, so different addresses really mean different controllers.
    EXPECT_NE(other.controller(), own);
    // From a given controller back to none: the own one returns.
    AppSearchField::Options withGiven;
    withGiven.controller = &given;
    bare.setConfiguration(withGiven);
    EXPECT_EQ(bare.controller(), &given);
    // The field's own controller must survive while a given one is in use; deleting it on the
    // switch would break the comparison below.
    bare.setConfiguration({});
    EXPECT_EQ(bare.controller(), own);
}

TEST(AnchoredPopupContent, HangsTenBelowTheAnchorCentredOnIt)
{
    // x is the anchor's middle less half the popup width: 300 + 60 / 2 − 200 / 2 = 230. y is the
    // anchor's bottom plus the gap: 40 + 30 + 10 = 80.
    EXPECT_EQ(AnchoredPopupContent::placement(QPointF(300, 40), QSizeF(60, 30)), QPointF(230, 80));
    QWidget overlay;
    overlay.resize(800, 600);
    auto *bubble = new AnchoredPopupContent({QStringLiteral("برای دیدن عنوان کامل ضربه بزنید"), QPointF(300, 40),
                                             QSizeF(60, 30)},
                                            &overlay);
    EXPECT_EQ(bubble->pos(), QPoint(230, 80));
    EXPECT_EQ(bubble->width(), 200);
    // The entrance starts at once.
    EXPECT_EQ(bubble->entrance().state(), QAbstractAnimation::Running);
    EXPECT_EQ(bubble->entrance().duration(), 200);
}

TEST(AnchoredPopupContent, EntranceOvershootsThenSettles)
{
    EXPECT_DOUBLE_EQ(AnchoredPopupContent::scaleAt(0), 0);
    // The scale climbs past full size to 1.1 at 0.7 of the run, 140 of the 200 ms, then falls back
    // to 1. A straight climb would give 0.55 at 0.35, so the check for more than that shows the
    // curve is steeper at first.
    EXPECT_NEAR(AnchoredPopupContent::scaleAt(0.7), 1.1, 1e-9);
    EXPECT_NEAR(AnchoredPopupContent::scaleAt(1), 1.0, 1e-9);
    EXPECT_GT(AnchoredPopupContent::scaleAt(0.35), 0.55); // ease-out: past half in half the time
    EXPECT_DOUBLE_EQ(AnchoredPopupContent::opacityAt(0.5), 0.5);
    EXPECT_DOUBLE_EQ(AnchoredPopupContent::opacityAt(1), 1);
}

TEST(AnimatedReorderList, TheChildFillsTheWholeArea)
{
    // The list takes grid as its child, so grid is deleted along with it.
    auto *grid = new QWidget;
    AnimatedReorderList list({grid});
    list.resize(320, 240);
    list.show();
    EXPECT_EQ(grid->parentWidget(), &list);
    EXPECT_EQ(grid->geometry(), QRect(0, 0, 320, 240));
    // Only the child was given, so this is the default drag time.
    EXPECT_EQ(list.options().drag.durationMs, 400);
}

} // namespace
} // namespace dv
