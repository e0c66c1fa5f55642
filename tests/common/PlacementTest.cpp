/*
 * Checks how Placement turns boxes counted from the reading start into real coordinates, mirroring
 * them inside an area when the direction is right to left. Most of it is arithmetic on boxes,
 * bands of a row and columns, with whole and fractional rectangles. The last test draws text and
 * looks at the pixels, because a painter can mirror an alignment by itself and the flags have to
 * come out right either way.
 */
#include "common/geometry/Placement.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace dv {
namespace {

// It starts at 0 and is 300 wide, so a mirrored box begins at 300 - x - width.
const QRectF kArea(0, 0, 300, 100);

TEST(Placement, BoxesGivenFromTheStartLandOnTheReadingSide)
{
    struct Case {
        Qt::LayoutDirection direction;
        QRectF fromStart;
        QRectF shown;
    };
    // In the second case 300 - 10 - 40 gives 250. A box as wide as the area stays put, and the
    // right half (150 to 300) becomes the left half. The y values do not change.
    const Case cases[] = {
        {Qt::LeftToRight, QRectF(10, 5, 40, 20), QRectF(10, 5, 40, 20)},
        {Qt::RightToLeft, QRectF(10, 5, 40, 20), QRectF(250, 5, 40, 20)},
        {Qt::RightToLeft, QRectF(0, 0, 300, 100), QRectF(0, 0, 300, 100)},
        {Qt::RightToLeft, QRectF(150, 0, 150, 100), QRectF(0, 0, 150, 100)},
    };
    for (const auto &c : cases) {
        const Placement placement(c.direction, kArea);
        EXPECT_EQ(placement.place(c.fromStart), c.shown);
        // QRect::right() is x + width - 1, unlike that of QRectF, so mirroring by that edge would
        // be one pixel off. Whole-number boxes must land in the same place.
        EXPECT_EQ(placement.place(c.fromStart.toRect()), c.shown.toRect());
    }
    // An area that does not start at 0 mirrors in itself.
    EXPECT_EQ(Placement(Qt::RightToLeft, QRectF(100, 0, 200, 50)).place(QRectF(110, 0, 30, 10)),
              QRectF(260, 0, 30, 10));
    // The area runs from 100 to 300. The box starts 10 after its left edge, so the mirrored one
    // ends 10 before the right edge, at 290, and starts at 260.
    EXPECT_EQ(Placement(Qt::RightToLeft, QRectF(100, 0, 200, 50)).place(QRect(110, 0, 30, 10)), QRect(260, 0, 30, 10));
}

TEST(Placement, StartAndEndBandsOfARow)
{
    // The row runs from 20 to 220 and does not fill kArea, so bands must be cut from the row's own
    // edges: 30 wide on the right starts at 220 - 30 = 190.
    const QRectF row(20, 10, 200, 40);
    const Placement ltr(Qt::LeftToRight, kArea);
    const Placement rtl(Qt::RightToLeft, kArea);
    EXPECT_EQ(ltr.atStart(row, 30), QRectF(20, 10, 30, 40));
    EXPECT_EQ(rtl.atStart(row, 30), QRectF(190, 10, 30, 40));
    EXPECT_EQ(ltr.atEnd(row, 30), QRectF(190, 10, 30, 40));
    EXPECT_EQ(rtl.atEnd(row, 30), QRectF(20, 10, 30, 40));
    // The rest of the row is 200 - 30 = 170 wide. It starts at 50 when the band was taken from the
    // left and at 20 when it was taken from the right.
    EXPECT_EQ(ltr.withoutStart(row, 30), QRectF(50, 10, 170, 40));
    EXPECT_EQ(rtl.withoutStart(row, 30), QRectF(20, 10, 170, 40));
    EXPECT_EQ(ltr.withoutEnd(row, 30), QRectF(20, 10, 170, 40));
    EXPECT_EQ(rtl.withoutEnd(row, 30), QRectF(50, 10, 170, 40));
    // This row ends at 4 + 292 = 296, so the band on the right starts at 296 - 48 = 248.
    EXPECT_EQ(rtl.atStart(QRect(4, 0, 292, 48), 48), QRect(248, 0, 48, 48));
    EXPECT_EQ(rtl.atEnd(QRect(4, 0, 292, 48), 48), QRect(4, 0, 48, 48));
    EXPECT_EQ(ltr.column(0, 3), 0);
    // Right to left, a column becomes count - 1 - index: 0 of 3 is drawn as 2, and 2 as 0.
    EXPECT_EQ(rtl.column(0, 3), 2);
    EXPECT_EQ(rtl.column(2, 3), 0);
    EXPECT_EQ(ltr.forward(), 1);
    EXPECT_EQ(rtl.forward(), -1);
}

TEST(Placement, TakesTheDirectionAndRectOfItsWidget)
{
    QWidget widget;
    widget.resize(300, 100);
    widget.setLayoutDirection(Qt::RightToLeft);
    EXPECT_TRUE(Placement(&widget).isRightToLeft());
    EXPECT_EQ(Placement(&widget).place(QRect(10, 0, 40, 10)), QRect(250, 0, 40, 10));
    widget.setLayoutDirection(Qt::LeftToRight);
    EXPECT_FALSE(Placement(&widget).isRightToLeft());
}

// Where the ink of a short text lands in a 300-wide box, drawn through the painter of
// a widget of the given direction: the left or the right half.
bool inkOnTheRight(Qt::LayoutDirection widgetDirection, Qt::LayoutDirection painterDirection, Qt::Alignment align)
{
    QImage image(300, 40, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, which could otherwise be counted as ink.
    image.fill(Qt::white);
    QPainter painter(&image);
    // A QPainter on a widget takes the widget's direction; on an image the application's.
    painter.setLayoutDirection(painterDirection);
    painter.setPen(Qt::black);
    // The flags come from widgetDirection while the painter mirrors by painterDirection, so a case
    // can make the two disagree.
    painter.drawText(QRectF(0, 0, 300, 40), Placement(widgetDirection, QRectF(0, 0, 300, 40)).textAlignment(align),
                     QStringLiteral("ab"));
    painter.end();
    int left = 0;
    int right = 0;
    // Only pixels darker than 128 count, which leaves out the faint edges of smoothed glyphs. The
    // split is at 150, the middle of the box.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                (x < 150 ? left : right) += 1;
    // Without any ink both counts are 0 and the answer is false, the same as for ink on the left.
    return right > left;
}

TEST(Placement, TextGoesToTheStartWhateverThePainterMirrors)
{
    struct Case {
        Qt::LayoutDirection widget;
        Qt::LayoutDirection painter;
        Qt::Alignment align;
        bool right;
    };
    // In Qt, AlignLeading equals AlignLeft and AlignTrailing equals AlignRight, and a
    // right-to-left painter swaps the two unless AlignAbsolute is set. In the second and third
    // cases widget and painter disagree, and the text has to follow the widget.
    const Case cases[] = {
        {Qt::RightToLeft, Qt::RightToLeft, Qt::AlignLeading, true},
        {Qt::RightToLeft, Qt::LeftToRight, Qt::AlignLeading, true},
        {Qt::LeftToRight, Qt::RightToLeft, Qt::AlignLeading, false},
        {Qt::RightToLeft, Qt::RightToLeft, Qt::AlignTrailing, false},
        {Qt::LeftToRight, Qt::LeftToRight, Qt::AlignTrailing, true},
        // Already absolute: kept as it is.
        {Qt::RightToLeft, Qt::RightToLeft, Qt::AlignLeft | Qt::AlignAbsolute, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.align));
        EXPECT_EQ(inkOnTheRight(c.widget, c.painter, c.align | Qt::AlignVCenter), c.right);
    }
    // Leading becomes an explicit right, with AlignAbsolute to keep the painter from flipping it
    // back. The vertical part passes through.
    EXPECT_EQ(Placement(Qt::RightToLeft, kArea).textAlignment(Qt::AlignLeading | Qt::AlignVCenter),
              Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    // Centred text has no side to swap, yet AlignAbsolute is still added.
    EXPECT_EQ(Placement(Qt::RightToLeft, kArea).textAlignment(Qt::AlignHCenter), Qt::AlignHCenter | Qt::AlignAbsolute);
}

} // namespace
} // namespace dv
