/*
 * Draws the waiting and progress indicators: a turning spinner, a row that sets one beside a text,
 * a layer that rises over a picture and a curtain that slides away. The moving ones share a
 * pattern: a QVariantAnimation writes its value into a field, then the widget repaints or moves
 * itself from that field. The spinner loops only while shown. The layer and the curtain start each
 * new move from where they stand, so a change in mid-move does not jump.
 */
#include "Indicators.h"

#include "common/assets/AssetImage.h"
#include "common/desktop/AppGlobals.h"
#include "common/text/AppText.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>

#include <cmath>
#include <numbers>

namespace dv {

double spinnerDiameter(SpinnerSize size)
{
    switch (size) {
    case SpinnerSize::small: return 18;
    case SpinnerSize::normal: return 25;
    case SpinnerSize::big: return 35;
    case SpinnerSize::large: return 55;
    case SpinnerSize::humongous: return 85;
    }
    return 85;
}

AppSpinner::AppSpinner(SpinnerSize size, ThemeColor color, double strokeWidth, QWidget *parent)
    : QWidget(parent), m_size(size), m_color(std::move(color)), m_stroke(strokeWidth)
{
    setAttribute(Qt::WA_TranslucentBackground);
    const int side = static_cast<int>(std::ceil(diameter()));
    setFixedSize(side, side);
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(1.0);
    m_turn.setDuration(1333);
    // -1 repeats the turn until stop(), which hideEvent() calls so that a hidden spinner costs no
    // timer ticks.
    m_turn.setLoopCount(-1);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_phase = value.toDouble();
        update();
    });
}

QSize AppSpinner::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(diameter()));
    return QSize(side, side);
}

void AppSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_turn.start();
}

void AppSpinner::hideEvent(QHideEvent *event)
{
    m_turn.stop();
    QWidget::hideEvent(event);
}

void AppSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = m_stroke / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // The arc grows to three quarters and shrinks back while the whole turns.
    const double grow = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * m_phase);
    // At phase 0 the arc spans 20 degrees; at 0.5 the cosine is -1, grow is 1 and the span 270; at
    // phase 1 it is back to 20.
    const double span = 20 + 250 * grow;
    const double start = -360.0 * m_phase * 1.5;
    painter.setPen(QPen(m_color.resolve(), m_stroke, Qt::SolidLine, Qt::FlatCap));
    // drawArc() counts in sixteenths of a degree and takes negative angles as clockwise, so a span
    // of 270 is passed as -4320.
    painter.drawArc(box, static_cast<int>(start * 16), static_cast<int>(-span * 16));
}

PleaseWaitRow::PleaseWaitRow(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    row->addStretch();
    row->addWidget(new AppSpinner(SpinnerSize::normal, QColor(0xF4, 0x43, 0x36), 2, this), 0, Qt::AlignVCenter);
    AppTextOptions bold;
    bold.bold = true;
    bold.color = PaletteSlot::textSecondary;
    row->addWidget(new AppText(text(), bold, this), 0, Qt::AlignVCenter);
    row->addStretch();
}

ProgressFillOverlay::ProgressFillOverlay(qint64 total, qint64 done, QWidget *parent)
    : QWidget(parent), m_total(total), m_done(done), m_height(0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The first height is set directly, so a layer created in mid-upload appears at its share
    // instead of rising from 0.
    m_height = targetHeight();
    m_move.setDuration(50);
    connect(&m_move, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_height = value.toDouble();
        update();
    });
}

double ProgressFillOverlay::targetHeight() const
{
    // A total not known yet counts as 1, so the layer never divides by zero.
    const double total = m_total > 0 ? static_cast<double>(m_total) : 1.0;
    // 300 of 1200 gives 0.25 and a height of 30; done beyond the total stays at 120. While the
    // total is 0, a done of 1 or more already counts as full.
    return std::clamp(static_cast<double>(m_done) / total, 0.0, 1.0) * 120;
}

void ProgressFillOverlay::setProgress(qint64 total, qint64 done)
{
    m_total = total;
    m_done = done;
    // Needed before start(), which leaves a running animation as it is.
    m_move.stop();
    m_move.setStartValue(m_height);
    m_move.setEndValue(targetHeight());
    m_move.start();
}

void ProgressFillOverlay::paintEvent(QPaintEvent *)
{
    if (m_height <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    // A radius of 60 turns the clip into a circle on a widget 120 square, the height a full layer
    // reaches.
    clip.addRoundedRect(QRectF(rect()), 60, 60);
    painter.setClipPath(clip);
    painter.fillRect(QRectF(0, height() - m_height, width(), m_height), QColor(0, 0, 0, 97));
}

DoorCurtain::DoorCurtain(bool closed, QWidget *covered) : QWidget(covered), m_closed(closed), m_offset(closed ? 0 : 1)
{
    // A child is not told when its parent is resized, so the curtain watches the parent's events.
    // covered must not be null.
    covered->installEventFilter(this);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_offset = value.toDouble();
        place();
    });
    place();
    // Puts the curtain above the children covered has at this moment; one created later is stacked
    // on top of it.
    raise();
}

int DoorCurtain::openingDuration()
{
    // A setting with no value counts as true and gives 2000. setClosed() uses the same duration
    // for closing.
    return AppGlobals::openStartingDoor().value_or(true) ? 2000 : 10;
}

void DoorCurtain::setClosed(bool closed)
{
    if (closed == m_closed)
        return;
    m_closed = closed;
    m_slide.stop();
    // Only the distance shrinks when a slide is reversed, not the time: going back from 0.4 to 0
    // still takes the full duration.
    m_slide.setStartValue(m_offset);
    m_slide.setEndValue(closed ? 0.0 : 1.0);
    m_slide.setDuration(openingDuration());
    m_slide.setEasingCurve(QEasingCurve::Linear);
    m_slide.start();
}

void DoorCurtain::place()
{
    const QWidget *covered = parentWidget();
    const int h = covered->height();
    // With a height of 800 and an offset of 0.25 the curtain sits at y = -200. At offset 1 it is
    // hidden altogether, and the first smaller value of a closing slide shows it again.
    setGeometry(0, static_cast<int>(std::lround(-m_offset * h)), covered->width(), h);
    setVisible(m_offset < 1);
}

bool DoorCurtain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The base class returns false, so the covered widget still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

const QPixmap &DoorCurtain::CachedImage::get(const QString &name, QWidget *owner)
{
    // Asked for again only when the file is another one (day and night variants);
    // the picture arrives from a worker and the owner draws again.
    const QString path = assetImage(name);
    // requested covers the first call, when an empty path would equal the field's initial value.
    // Until the picture arrives, the caller gets the previous pixmap or a null one.
    if (path != this->path || !requested) {
        this->path = path;
        requested = true;
        loadAssetImage(name, true, owner, [this, owner, path](const QPixmap &picture) {
            // Drops a picture whose path has been replaced while it was loading, so a late day
            // picture cannot overwrite the night one.
            if (path != this->path)
                return;
            pixmap = picture;
            owner->update();
        });
    }
    return pixmap;
}

void DoorCurtain::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppPalette::fieldBackground());
    const QPixmap &line = m_line.get(QStringLiteral("general/img_line"), this);
    if (!line.isNull())
        painter.drawTiledPixmap(rect(), line);
    const QPixmap &logo = m_logo.get(QStringLiteral("general/img_logo"), this);
    if (!logo.isNull()) {
        // Size in layout units: a picture 200 pixels wide with a device pixel ratio of 2 counts as
        // 100, which keeps it centred on dense screens.
        const QSizeF size = logo.deviceIndependentSize();
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), logo);
    }
}

} // namespace dv
