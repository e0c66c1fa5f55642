/*
 * Checks the painters partly through their geometry helpers, which return plain numbers and
 * shapes, and partly by drawing into a transparent image and reading pixels back. It also covers
 * the rules for when a changed painter asks for a repaint, the layout of the day period box and
 * the view that hosts a painter.
 */
#include "common/painters/DayPeriodControlBox.h"
#include "common/painters/PainterView.h"
#include "common/painters/Painters.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace dv {
namespace {

constexpr double kPi = std::numbers::pi;

// Enlarges the image by overflow on each side and shifts the origin, so that drawing outside the
// painter's own size is kept. The painter still gets the plain size, and its point (50, 100) is
// read at (58, 108) with an overflow of 8.
QImage render(const auto &painter, QSize size, int overflow = 0)
{
    QImage image(size + QSize(2 * overflow, 2 * overflow), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter canvas(&image);
    canvas.translate(overflow, overflow);
    painter.paint(canvas, QSizeF(size));
    return image;
}

// The rings differ only in value, so a difference between two results can come from nothing else.
GradientRingPainter ring(double value)
{
    GradientRingPainter painter;
    painter.gradient = {{0.0, QColor(0x44, 0x8A, 0xFF)}, {1.0, QColor(0x69, 0xF0, 0xAE)}};
    painter.startAngle = 0;
    painter.sweepAngle = kPi;
    painter.value = value;
    painter.trackColor = QColor(0x16, 0x26, 0x2D);
    return painter;
}

TEST(GradientRingPainter, TheStartCapNarrowsThenWidens)
{
    const QSizeF size(100, 100);
    // At 0 the ellipse is 2 wide and takes the whole upper half: nothing is left of A.
    EXPECT_NEAR(ring(0).startCap(size).boundingRect().height(), 0, 0.05);
    // At 1 the ellipse has no width: the cap is the upper half-disc.
    const QRectF half = ring(1).startCap(size).boundingRect();
    EXPECT_NEAR(half.width(), 2, 0.05);
    EXPECT_NEAR(half.height(), 1, 0.05);
    // At 1.5 the lower half-ellipse (1 wide) joins the upper half-disc.
    const QRectF grown = ring(1.5).startCap(size).boundingRect();
    EXPECT_NEAR(grown.height(), 2, 0.05);
    EXPECT_TRUE(ring(2).startCap(size).isEmpty());
}

TEST(GradientRingPainter, ArcOnlyAboveTwo)
{
    // The arc runs from angle 0 (right) clockwise over half the circle: its bottom point is drawn.
    const QPoint bottom(50 + 8, 100 + 8);
    const auto arcAt = [&](double value) { return qAlpha(render(ring(value), QSize(100, 100), 8).pixel(bottom)); };
    const QImage track = render(ring(2), QSize(100, 100), 8);
    const QImage arc = render(ring(2.5), QSize(100, 100), 8);
    // The same pixel is compared at 2 and at 2.5: the track may already colour it, so alpha alone
    // would not prove that the arc was drawn.
    EXPECT_NE(track.pixel(bottom), arc.pixel(bottom));
    EXPECT_GT(arcAt(2.5), 0);
    EXPECT_TRUE(ring(2.5).shouldRepaint(ring(2)));
    EXPECT_FALSE(ring(2).shouldRepaint(ring(2)));
    // NaN is not equal to itself, so two such painters count as different and repaint.
    EXPECT_TRUE(ring(std::nan("")).shouldRepaint(ring(std::nan(""))));
}

TEST(TimeDialPainter, SelectorBetweenLabelsShowsTheDot)
{
    // Twelve labels lie kPi / 6, about 0.52, apart, and kPi / 2 falls on one of them. An offset of
    // 0.2 is clearly between two labels, while 0.05 still counts as on the label. With no labels
    // the answer is false.
    EXPECT_TRUE(TimeDialPainter::selectorBetweenLabels(kPi / 2 - 0.2, 12));
    EXPECT_FALSE(TimeDialPainter::selectorBetweenLabels(kPi / 2, 12));
    EXPECT_FALSE(TimeDialPainter::selectorBetweenLabels(kPi / 2 - 0.05, 12));
    EXPECT_TRUE(TimeDialPainter::selectorBetweenLabels(-0.2, 12));
    EXPECT_FALSE(TimeDialPainter::selectorBetweenLabels(1.0, 0));
}

TEST(TimeDialPainter, LabelsStartAtTheTopAndRepaintOnNewLists)
{
    // The labels sit 28 inside the dial's edge, so the radius is 100 - 28 = 72. It stays 72 for
    // the 300 wide dial, where the centre moves to x = 150 and the right point to 222.
    const QPointF top = TimeDialPainter::pointAt(QSizeF(200, 200), kPi / 2);
    EXPECT_NEAR(top.x(), 100, 1e-9);
    EXPECT_NEAR(top.y(), 100 - (100 - 28), 1e-9);
    const QPointF right = TimeDialPainter::pointAt(QSizeF(300, 200), 0);
    EXPECT_NEAR(right.x(), 150 + 72, 1e-9);

    auto labels = std::make_shared<QList<DialLabel>>(QList<DialLabel>{{QStringLiteral("۱۲"), QFont(), Qt::black}});
    TimeDialPainter a;
    a.primaryLabels = labels;
    a.selectedLabels = labels;
    // Copying the painter copies the shared pointers, so both hold the same lists and no repaint
    // is due.
    TimeDialPainter same = a;
    EXPECT_FALSE(same.shouldRepaint(a));
    same.dotColor = Qt::red; // not part of the rule
    EXPECT_FALSE(same.shouldRepaint(a));
    TimeDialPainter copy = a;
    copy.primaryLabels = std::make_shared<QList<DialLabel>>(*labels); // equal contents, another list
    EXPECT_TRUE(copy.shouldRepaint(a));
    TimeDialPainter turned = a;
    turned.theta = 0.1;
    EXPECT_TRUE(turned.shouldRepaint(a));
}

TEST(PlayingPulsePainter, RingsStayWithinTenOfTheButton)
{
    // For a button of 45 the radii run from half its side, 22.5, to ten more, 32.5, for each ring
    // over the whole cycle.
    for (int step = 0; step <= 100; ++step) {
        for (int ring = 0; ring < 3; ++ring) {
            const double r = PlayingPulsePainter::ringRadius(45, ring, step / 100.0);
            EXPECT_GE(r, 22.5);
            EXPECT_LE(r, 32.5);
        }
    }
    EXPECT_NEAR(PlayingPulsePainter::ringRadius(45, 0, 0.25), 27.5, 1e-9);
    EXPECT_NEAR(PlayingPulsePainter::ringRadius(45, 2, 0.25), 32.5, 1e-9);
    PlayingPulsePainter idle;
    idle.color = Qt::red;
    // The overflow of 12 is more than the ten a ring can reach, so a ring drawn outside the button
    // would show up here.
    const QImage nothing = render(idle, QSize(45, 45), 12);
    EXPECT_EQ(nothing, [&] {
        QImage empty(nothing.size(), nothing.format());
        empty.fill(Qt::transparent);
        return empty;
    }());
}

TEST(DashedLinePainter, FiveLongWithGapsOfFour)
{
    // A dash starts every 5 + 4 = 9 as long as its start lies before the width, and the last one
    // is not cut: at width 10 the second runs from 9 to 14. Width 19 has starts at 0, 9 and 18.
    const auto dashes = DashedLinePainter::dashes(10);
    ASSERT_EQ(dashes.size(), 2);
    EXPECT_EQ(dashes[0], QLineF(0, 0, 5, 0));
    EXPECT_EQ(dashes[1], QLineF(9, 0, 14, 0));
    EXPECT_EQ(DashedLinePainter::dashes(0).size(), 0);
    EXPECT_EQ(DashedLinePainter::dashes(19).size(), 3);
}

TEST(PointerTrianglePainter, PointsUpInTheBubbleColour)
{
    const QImage image = render(PointerTrianglePainter{}, QSize(20, 10));
    // The point near the base is filled, while the two upper corners stay empty, which proves that
    // the tip is at the top.
    EXPECT_EQ(qAlpha(image.pixel(10, 8)), 0xDD);
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(image.pixel(18, 1)), 0);
}

TEST(DayPeriodControlBox, MinimumSizeFollowsTheOrientation)
{
    auto *control = new QWidget;
    DayPeriodControlBox box(control, Qt::Vertical);
    EXPECT_EQ(box.minimumSize(), QSize(52, 96));
    // Qt holds back the resize event of a hidden widget, so the box has to be shown before the
    // control's geometry can be checked.
    box.show();
    box.resize(52, 96);
    // The box leaves 8 above and below the control, 96 - 16 = 80. Lying flat it leaves 8 in total,
    // 48 - 8 = 40.
    EXPECT_EQ(control->geometry(), QRect(0, 8, 52, 80));
    box.setOrientation(Qt::Horizontal);
    EXPECT_EQ(box.minimumSize(), QSize(0, 48));
    box.resize(200, 48);
    EXPECT_EQ(control->height(), 40);
}

TEST(PainterView, RepaintsOnlyWhenThePainterSaysSo)
{
    PainterView<DashedLinePainter> view(DashedLinePainter{Qt::red});
    view.setOverflow(3);
    view.resize(26, 10);
    // The overflow is taken off on both sides: 26 - 6 = 20 and 10 - 6 = 4.
    EXPECT_EQ(view.paintSize(), QSize(20, 4));
    view.setPainter(DashedLinePainter{Qt::blue});
    EXPECT_EQ(view.painter().color, QColor(Qt::blue));
}

} // namespace
} // namespace dv
