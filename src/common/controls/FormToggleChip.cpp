/*
 * Draws a selectable pill that swells when tapped. A tap runs react(), which flips the chip's own
 * flag unless the owner controls it, then starts the pulse. Colours and font size are worked out
 * afresh on each paint from isSelected(), the label and the width, so a repaint is enough to show
 * a change. The widget is larger than the resting pill by TapPulse::kRoom both ways, which leaves
 * the swell room inside the widget.
 */
#include "common/controls/FormToggleChip.h"

#include "common/controls/Surface.h"
#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {
constexpr double kHeight = 45;
// Room around the pill for its pulse.
constexpr double kPulseRoom = TapPulse::kRoom;
constexpr double kInset = 10;
} // namespace

FormToggleChip::FormToggleChip(Options options, QWidget *parent)
    : TapArea(parent), m_options(std::move(options)), m_selected(m_options.selected)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setTapFeedback(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    setEnabled(!m_options.disabled);
    setAccessibleName(label());
    // Qt calls slots in the order they were connected, so a handler the owner adds later already
    // finds the flag flipped.
    connect(this, &TapArea::tapped, this, [this] { react(); });
}

void FormToggleChip::setSelected(bool selected)
{
    // Without visible effect on an externally controlled chip, since isSelected() does not read
    // this flag there.
    m_selected = selected;
    update();
}

QString FormToggleChip::label() const
{
    QString title = m_options.toggle.title.value_or(QString());
    if (m_options.toggle.parentKey == u"trade"_s)
        title.remove(u"متقاضی "_s);
    return title;
}

bool FormToggleChip::isExternallyControlled() const
{
    const QString group = m_options.toggle.parentKey.value_or(QString());
    return group == u"trade" || group == u"property" || m_options.controlled;
}

bool FormToggleChip::isSelected() const
{
    // A controlled chip with no selectedState function keeps the state it was built with, whatever
    // is tapped.
    if (isExternallyControlled())
        return m_options.selectedState ? m_options.selectedState() : m_options.selected;
    return m_selected;
}

void FormToggleChip::react()
{
    if (!isExternallyControlled())
        m_selected = !m_selected;
    // update() only schedules the paint, so a controlled chip is drawn after the owner's own tap
    // handlers have run and shows the state they set.
    update();
    m_pulse.start();
}

QColor FormToggleChip::textColor() const
{
    if (m_options.disabled)
        return AppPalette::hint();
    return isSelected() ? AppPalette::choiceSelectedText() : AppPalette::choiceText();
}

QColor FormToggleChip::pillColor() const
{
    if (m_options.disabled)
        return AppPalette::tintMuted();
    return isSelected() ? QColor(0x0D, 0x47, 0xA1) : AppPalette::chipBackground();
}

int FormToggleChip::labelFontSize() const
{
    // Measured on the resting pill, not the widget: a pill 100 wide leaves 80 for the label. The
    // loop stops at 5 even if the label is still too wide, and paintEvent() then elides it.
    const double room = width() / kPulseRoom - 2 * kInset;
    int size = 16;
    while (size > 5 && QFontMetricsF(appFont(size)).horizontalAdvance(label()) > room)
        --size;
    return size;
}

QSize FormToggleChip::sizeHint() const
{
    return QSize(120, static_cast<int>(std::ceil(kHeight * kPulseRoom)));
}

QSize FormToggleChip::minimumSizeHint() const
{
    return QSize(40, static_cast<int>(std::ceil(kHeight * kPulseRoom)));
}

void FormToggleChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QSizeF rest(width() / kPulseRoom, kHeight);
    // With the origin at the centre, the scale swells the pill evenly to all sides, and the label
    // grows with it without being measured again.
    painter.translate(QRectF(rect()).center());
    const double scale = m_pulse.scale();
    painter.scale(scale, scale);
    const QRectF pill(-rest.width() / 2, -rest.height() / 2, rest.width(), rest.height());
    paintSurface(painter, pill, CornerRadii::all(22.5), pillColor(), 0);
    painter.setFont(appFont(labelFontSize()));
    painter.setPen(textColor());
    painter.setLayoutDirection(Qt::RightToLeft);
    const QRectF text = pill.adjusted(kInset, 0, -kInset, 0);
    painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetricsF(painter.font()).elidedText(label(), Qt::ElideRight, text.width()));
}

} // namespace dv
