/*
 * Checks three voice-note pieces: a download ring that follows a number, a play glyph with pulsing
 * rings, and an action that passes a reply to a thread. The download ring listens to a
 * RealNotifier and moves its controller value toward the target with an animation, and ringPainter
 * turns that value into an arc. Animations are not waited for: tests set their current time, which
 * updates the widget at once. The ring takes up the notifier's value when first shown, so show()
 * comes before progress is expected.
 */
#include "KitTestEnvironment.h"

#include "common/media/RealNotifier.h"
#include "common/media/VoiceDownloadRing.h"
#include "common/media/VoiceNoteReply.h"
#include "common/media/VoiceWaveform.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ColorCodes.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace dv {
namespace {

// Runs the ring's current movement to its end, as the frames would.
void finishMovement(VoiceDownloadRing &ring)
{
    // Setting the time to the duration ends the movement and runs whatever follows from its end.
    // If that starts another movement, it is left running, so one call finishes one leg only.
    auto &movement = ring.movement();
    if (movement.state() == QAbstractAnimation::Running)
        movement.setCurrentTime(movement.duration());
}

TEST(VoiceDownloadRing, MaximumIsReadOnceAndZeroMeansHundred)
{
    RealNotifier received;
    VoiceDownloadRing ring(0, &received);
    EXPECT_EQ(ring.maximum(), 100);
    ring.show();
    received.setValue(250);
    // 250 is limited to the maximum of 100, so the ring ends full instead of running past a whole
    // turn.
    EXPECT_EQ(ring.target(), 100);
    finishMovement(ring);
    EXPECT_EQ(ring.controllerValue(), 100);
    // A whole turn less 0.04: the arc starts at 0.02 and leaves the same 0.02 free at its end.
    EXPECT_NEAR(ring.ringPainter().sweepAngle, 2 * std::numbers::pi - 0.04, 1e-9);

    // A negative total falls back to 100 just as zero does, so progress is still a share of a
    // positive number.
    VoiceDownloadRing negative(-5, nullptr);
    EXPECT_EQ(negative.maximum(), 100);
}

TEST(VoiceDownloadRing, HalfOfTheTotalTakesHalfOfSixSeconds)
{
    RealNotifier received;
    VoiceDownloadRing ring(2'000'000, &received);
    ring.show();
    received.setValue(1'000'000);
    auto &movement = ring.movement();
    ASSERT_EQ(movement.state(), QAbstractAnimation::Running);
    // The duration grows with the distance: 1,000,000 of 2,000,000 is half the ring, so half of
    // 6000 ms.
    EXPECT_EQ(movement.duration(), 3000);
    EXPECT_EQ(movement.startValue().toDouble(), 0);
    EXPECT_EQ(movement.endValue().toDouble(), 1'000'000);
    movement.setCurrentTime(1500);
    // Half of the 3000 ms covers half of the way, 500,000.
    EXPECT_NEAR(ring.controllerValue(), 500'000, 1);
    movement.setCurrentTime(3000);
    EXPECT_EQ(ring.controllerValue(), 1'000'000);
    const auto painter = ring.ringPainter();
    // Half of the total gives 2π × 0.5 − 0.04.
    EXPECT_NEAR(painter.sweepAngle, std::numbers::pi - 0.04, 1e-9);
    EXPECT_NEAR(painter.value, 0.5 * VoiceDownloadRing::kCircleLength, 1e-9);
    EXPECT_EQ(painter.startAngle, 0.02);
    EXPECT_EQ(painter.ringWidth, 15);
    EXPECT_EQ(painter.arcWidth, 2);
    EXPECT_EQ(painter.trackColor, QColor(0x16, 0x26, 0x2D));
    EXPECT_EQ(painter.plainColor, QColor(0x69, 0xF0, 0xAE));
    EXPECT_FALSE(painter.plain);
    ASSERT_EQ(painter.gradient.size(), 2);
    EXPECT_EQ(painter.gradient[0].second, QColor(0x44, 0x8A, 0xFF));
    EXPECT_EQ(painter.gradient[1].second, QColor(0x69, 0xF0, 0xAE));
}

TEST(VoiceDownloadRing, ALowerValueFillsTheRingThenGrowsFromEmpty)
{
    RealNotifier received;
    VoiceDownloadRing ring(2'000'000, &received);
    ring.show();
    received.setValue(1'500'000);
    finishMovement(ring);
    ASSERT_EQ(ring.controllerValue(), 1'500'000);

    received.setValue(500'000);
    auto &movement = ring.movement();
    ASSERT_EQ(movement.state(), QAbstractAnimation::Running);
    // The ring does not run backwards: with 1,500,000 shown and 500,000 asked for, it first goes
    // on to the maximum. The remaining 500,000 is a quarter of the total, so this leg takes 0.25 ×
    // 6000 = 1500 ms.
    EXPECT_EQ(movement.endValue().toDouble(), 2'000'000);
    EXPECT_EQ(movement.duration(), 1500);
    // Reaching the end starts the second leg inside this call and on the same animation object, so
    // the movement reference already shows the new start, end and duration.
    movement.setCurrentTime(1500);
    // Full, then at once back to empty and on toward the new value.
    EXPECT_EQ(ring.controllerValue(), 0);
    EXPECT_EQ(ring.ringPainter().sweepAngle, 0);
    ASSERT_EQ(movement.state(), QAbstractAnimation::Running);
    EXPECT_EQ(movement.startValue().toDouble(), 0);
    EXPECT_EQ(movement.endValue().toDouble(), 500'000);
    // Again a quarter of the total, this time from 0 to 500,000.
    EXPECT_EQ(movement.duration(), 1500);
    finishMovement(ring);
    EXPECT_EQ(ring.controllerValue(), 500'000);
    EXPECT_NEAR(ring.ringPainter().sweepAngle, 2 * std::numbers::pi * 0.25 - 0.04, 1e-9);
}

// A ring that is full because its target is the maximum must rest there; emptying it, as happens
// on the way to a lower value, would hide a finished download.
TEST(VoiceDownloadRing, TheWholeValueStaysFull)
{
    RealNotifier received;
    VoiceDownloadRing ring(1000, &received);
    ring.show();
    received.setValue(1000);
    finishMovement(ring);
    EXPECT_EQ(ring.controllerValue(), 1000);
    EXPECT_NEAR(ring.ringPainter().sweepAngle, 2 * std::numbers::pi - 0.04, 1e-9);
    EXPECT_NE(ring.movement().state(), QAbstractAnimation::Running);
    // The same total again changes nothing.
    received.setValue(999);
    // Passing through 999 makes the second 1000 a real change of value. Both arrive before the
    // movement is run on, and the ring still ends full.
    received.setValue(1000);
    finishMovement(ring);
    EXPECT_EQ(ring.controllerValue(), 1000);
}

// sweepFor takes the shown value and the maximum. For 100 of 1000 it gives 2π × 0.1 − 0.04 ≈
// 0.588. For 1 of 1000 the same formula gives about −0.034, so a fixed 0.015 is used and a
// download that has begun still gets an arc; exactly 0 gets none.
TEST(VoiceDownloadRing, SweepAndProgressAtTheEdges)
{
    struct Case {
        double controller;
        double sweep;
    };
    const Case cases[] = {
        {0, 0},                          // only the start cap
        {1, 0.015},                      // 2π·f − 0.04 is not above 0
        {100, 2 * std::numbers::pi * 0.1 - 0.04},
        {1000, 2 * std::numbers::pi - 0.04},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.controller);
        EXPECT_NEAR(VoiceDownloadRing::sweepFor(c.controller, 1000), c.sweep, 1e-12);
    }
    // With no notifier to follow, the ring can be shown and stays at zero.
    VoiceDownloadRing ring(1000, nullptr);
    ring.show();
    EXPECT_EQ(ring.ringPainter().value, 0);
    EXPECT_EQ(ring.ringPainter().sweepAngle, 0);
}

TEST(VoiceDownloadRing, TheValueHeldWhenFirstShownIsFollowed)
{
    RealNotifier received(400);
    VoiceDownloadRing ring(800, &received);
    // Building the ring does not take up the notifier's value; the first show does. A value set
    // beforehand is therefore not lost, and its movement takes 400 / 800 × 6000 = 3000 ms.
    EXPECT_EQ(ring.target(), 0);
    ring.show();
    EXPECT_EQ(ring.target(), 400);
    EXPECT_EQ(ring.movement().duration(), 3000);
}

class VoiceWaveformTest : public ::testing::Test {
protected:
    // The appearance is global, so a test that ends in dark would otherwise change the colours
    // seen by later ones.
    void TearDown() override { test::useAppearance(false); }
};

TEST_F(VoiceWaveformTest, GlyphFollowsThePlayingFlag)
{
    VoiceWaveform waveform({false, QColor(0x21, 0x96, 0xF3)});
    EXPECT_EQ(waveform.glyph(), AppIcon::material(VoiceWaveform::kPlayGlyph));
    EXPECT_FALSE(waveform.isPulsing());
    EXPECT_EQ(waveform.pulse(), 0);

    waveform.setConfiguration({true, QColor(0x21, 0x96, 0xF3)});
    EXPECT_EQ(waveform.glyph(), AppIcon::material(VoiceWaveform::kPauseGlyph));
    EXPECT_TRUE(waveform.isPulsing());
    // 400 ms into the 1000 ms loop is a pulse of 0.4.
    waveform.pulseAnimation().setCurrentTime(400);
    EXPECT_NEAR(waveform.pulse(), 0.4, 1e-9);

    // Stopping keeps the phase; playing again goes on from there.
    waveform.setConfiguration({false, QColor(0x21, 0x96, 0xF3)});
    EXPECT_EQ(waveform.glyph(), AppIcon::material(VoiceWaveform::kPlayGlyph));
    EXPECT_FALSE(waveform.isPulsing());
    // The phase has to survive the stop. Rewinding the animation would make the pulse jump back to
    // 0 here or after the next setConfiguration.
    EXPECT_NEAR(waveform.pulse(), 0.4, 1e-9);
    waveform.setConfiguration({true, QColor(0x21, 0x96, 0xF3)});
    EXPECT_TRUE(waveform.isPulsing());
    EXPECT_NEAR(waveform.pulse(), 0.4, 1e-9);
    // The pulse repeats without end.
    EXPECT_EQ(waveform.pulseAnimation().loopCount(), -1);
    EXPECT_EQ(waveform.pulseAnimation().duration(), 1000);
}

TEST_F(VoiceWaveformTest, CreatedPlayingStartsAtOnce)
{
    // No setConfiguration follows, so the constructor itself must start the pulse.
    VoiceWaveform waveform({true, Qt::red});
    EXPECT_TRUE(waveform.isPulsing());
    EXPECT_EQ(waveform.glyph(), AppIcon::material(VoiceWaveform::kPauseGlyph));
}

TEST_F(VoiceWaveformTest, GlyphColourIsWhiteInLightAndDarkenedInDark)
{
    // Light ignores the input colour and dark depends on it. Black is the input that cannot get
    // any darker.
    const QColor inputs[] = {QColor(0x21, 0x96, 0xF3), QColor(0xF4, 0x43, 0x36), QColor(0, 0, 0)};
    for (const QColor &input : inputs) {
        SCOPED_TRACE(input.name().toStdString());
        test::useAppearance(false);
        EXPECT_EQ(VoiceWaveform({false, input}).glyphColor(), AppPalette::white());
        test::useAppearance(true);
        EXPECT_EQ(VoiceWaveform({true, input}).glyphColor(), darkenColor(input, 0.5));
    }
}

TEST_F(VoiceWaveformTest, RingsOnlyWhilePlaying)
{
    // Counts pixels with some opacity in the top and left strips, 8 pixels wide. The widget takes
    // its size hint first, so the image and the strips match its natural size.
    const auto paintedPixels = [](VoiceWaveform &waveform) {
        waveform.resize(waveform.sizeHint());
        QImage image(waveform.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background, so pixels the widget does not paint
        // keep alpha 0 and are not counted.
        waveform.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Only the ring band outside the glyph box counts.
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0 && (x < 8 || y < 8))
                    ++count;
        return count;
    };
    VoiceWaveform waveform({true, QColor(0x21, 0x96, 0xF3)});
    waveform.pulseAnimation().setCurrentTime(250); // the widest breath
    EXPECT_GT(paintedPixels(waveform), 0);
    waveform.setConfiguration({false, QColor(0x21, 0x96, 0xF3)});
    // The phase is still 0.25 from above, so the rings are missing because the widget is not
    // playing, not because the pulse has gone back to its start.
    EXPECT_EQ(paintedPixels(waveform), 0);
}

// Keeps the messages in order of arrival, so a test can compare both their content and their
// number.
struct FakeNoteThread : NoteReplyReceiver<QString> {
    void add(ReplyToNoteMessage<QString> event) override { replies.push_back(event.message); }
    std::vector<QString> replies;
};

TEST(VoiceNoteReply, HandsTheMessageToTheThreadAndNothingElse)
{
    FakeNoteThread thread;
    VoiceNoteReplyAction<QString> action(&thread);
    action.run(QStringLiteral("voice-42"));
    EXPECT_EQ(thread.replies, std::vector<QString>{QStringLiteral("voice-42")});
    EXPECT_EQ(VoiceNoteReplyAction<QString>::label(), QStringLiteral("پاسخ به"));
    // Outside a thread the entry does nothing.
    VoiceNoteReplyAction<QString>(nullptr).run(QStringLiteral("voice-43"));
    // Still 1: with a null receiver run() returns without delivering, and the first thread gets
    // nothing more.
    EXPECT_EQ(thread.replies.size(), 1u);
}

} // namespace
} // namespace dv
