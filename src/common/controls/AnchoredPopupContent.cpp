/*
 * Sizes, places and paints a hint bubble whose entrance starts in the constructor. The size is
 * worked out once from the wrapped text, with the pointer above it and the shadow's room below.
 * The animation then moves m_t from 0 to 1, and each step repaints with the opacity and scale
 * derived from it.
 */
#include "AnchoredPopupContent.h"

#include "common/painters/Painters.h"
#include "common/text/AppFont.h"
#include "common/theme/Motion.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace dv {

namespace {
// The share of the entrance spent growing: of 200 ms, 140 go to growing and 60 to settling.
constexpr double kGrowPart = 0.7;
constexpr int kTextSize = 13;
constexpr int kPadX = 12;
constexpr int kPadY = 8;
} // namespace

AnchoredPopupContent::AnchoredPopupContent(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setLayoutDirection(Qt::RightToLeft);
    const QSizeF text = textSize();
    // A text 16 high gives 10 + 16 + 16 + 9 = 51.
    resize(kWidth, kPointerHeight + int(std::ceil(text.height())) + 2 * kPadY + kShadowRoom);
    move(placement(m_options.targetOffset, m_options.targetSize).toPoint());

    m_entrance.setStartValue(0.0);
    m_entrance.setEndValue(1.0);
    m_entrance.setDuration(kEntranceMs);
    connect(&m_entrance, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_t = value.toDouble();
        update();
    });
    m_entrance.start();
}

AnchoredPopupContent::~AnchoredPopupContent()
{
    m_entrance.stop();
}

QPointF AnchoredPopupContent::placement(const QPointF &targetOffset, const QSizeF &targetSize)
{
    // An anchor at x 100 and 40 wide has its middle at 120, so the bubble starts at 20.
    return QPointF(targetOffset.x() + targetSize.width() / 2 - kWidth / 2.0,
                   targetOffset.y() + targetSize.height() + 10);
}

double AnchoredPopupContent::opacityAt(double t)
{
    return std::clamp(t, 0.0, 1.0);
}

double AnchoredPopupContent::scaleAt(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    if (t <= kGrowPart)
        return 1.1 * easeOutCurve().valueForProgress(t / kGrowPart);
    QEasingCurve settle(QEasingCurve::OutElastic);
    settle.setPeriod(0.4);
    settle.setAmplitude(1.0);
    // Here s starts at 0, which gives 1.1 and joins the growing part without a jump, and ends at
    // 1, which gives 1.0. The elastic curve passes 1 on its way, so the scale dips slightly below
    // 1 before it rests.
    const double s = settle.valueForProgress((t - kGrowPart) / (1 - kGrowPart));
    return 1.1 + (1.0 - 1.1) * s;
}

QSizeF AnchoredPopupContent::textSize() const
{
    // The font, the wrapping width (200 − 24 = 176) and the flags must match those in
    // paintEvent(), or the text would not fit the height reserved for it.
    const QFontMetricsF metrics(appFont(kTextSize));
    return metrics
        .boundingRect(QRectF(0, 0, kWidth - 2 * kPadX, 10000), Qt::AlignCenter | Qt::TextWordWrap, m_options.text)
        .size();
}

void AnchoredPopupContent::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacityAt(m_t));
    const double scale = scaleAt(m_t);
    // The shadow's room is left out, so the scaling is about the middle of the pointer and box
    // together.
    const QPointF centre(width() / 2.0, (height() - kShadowRoom) / 2.0);
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);

    const QColor bubble = PointerTrianglePainter::color();
    painter.save();
    painter.translate((width() - kPointerWidth) / 2.0, 0);
    PointerTrianglePainter{}.paint(painter, QSizeF(kPointerWidth, kPointerHeight));
    painter.restore();

    const QRectF body(0, kPointerHeight, width(), height() - kPointerHeight - kShadowRoom);
    QPainterPath shape;
    shape.addRoundedRect(body, 8, 8);
    // A soft shadow 3 below: rings of falling strength stand in for the blur of 6.
    for (int ring = 3; ring >= 0; --ring) {
        QPainterPath spread;
        spread.addRoundedRect(body.adjusted(-ring, -ring + 3, ring, ring + 3), 8 + ring, 8 + ring);
        // The strength falls from 66 for the innermost ring to 16 for the outermost; as the rings
        // overlap, the shadow darkens towards the box.
        painter.fillPath(spread, QColor(0, 0, 0, 0x42 / (ring + 1)));
    }
    painter.fillPath(shape, bubble);
    painter.setPen(Qt::white);
    painter.setFont(appFont(kTextSize));
    // Plain text: hints may carry titles from outside.
    painter.drawText(body.adjusted(kPadX, kPadY, -kPadX, -kPadY), Qt::AlignCenter | Qt::TextWordWrap, m_options.text);
}

} // namespace dv
