/*
 * Shows the calendar's month title as a button with a turning chevron, driven by the shared
 * calendar state. A tap only calls toggleView() on the state; the chevron moves when the state
 * answers with viewChanged. A change of the displayed month makes the header measure and place the
 * button again. The button keeps no text or angle: it reads both from the header whenever it
 * measures or paints.
 */
#include "common/geometry/Placement.h"
#include "common/pickers/CalendarModeHeader.h"

#include "common/icons/AppIcon.h"
#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>

namespace dv {

namespace {
constexpr double kTitleSize = 22;
constexpr double kModeIconSize = 25;
constexpr double kModeGap = 10;
constexpr double kModePadX = 20;
constexpr double kModePadY = 10;
} // namespace

class CalendarModeHeader::TitleButton : public TapArea {
public:
    TitleButton(CalendarModeHeader *header) : TapArea(header), m_header(header) {}

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(appFont(kTitleSize, true));
        // These paddings and gaps must match those in paintEvent(). A title 100 wide asks for 100
        // + 10 + 25 + 40 = 175, and rounding up keeps a fraction of a pixel from eliding it.
        const double w = metrics.horizontalAdvance(m_header->title()) + kModeGap + kModeIconSize + 2 * kModePadX;
        const double h = std::max(metrics.height(), kModeIconSize) + 2 * kModePadY;
        return QSize(int(std::ceil(w)), int(std::ceil(h)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 15, 15);
        paintInk(painter, shape);
        const QRectF inner = QRectF(rect()).adjusted(kModePadX, kModePadY, -kModePadX, -kModePadY);
        // Title first on the start side, then the chevron.
        const Placement placement(this);
        const QRectF iconBox = placement.atEnd(inner, kModeIconSize);
        const QRectF textBox = placement.withoutEnd(inner, kModeIconSize + kModeGap);
        const QFont font = appFont(kTitleSize, true);
        painter.setFont(font);
        painter.setPen(AppPalette::green());
        // Shortens the title only when resizeEvent() has given the button less than its hint.
        const QString shown = QFontMetricsF(font).elidedText(m_header->title(), Qt::ElideRight, textBox.width());
        painter.drawText(textBox, placement.textAlignment(Qt::AlignLeading | Qt::AlignVCenter), shown);
        painter.save();
        // Moves the origin to the icon's centre and back, so that the chevron turns on the spot
        // and not around the button's corner.
        painter.translate(iconBox.center());
        painter.rotate(m_header->arrowTurns() * 360.0);
        painter.translate(-iconBox.center());
        AppIcon::mdi(QStringLiteral("chevronDown")).paint(painter, iconBox, kModeIconSize, AppPalette::green());
        painter.restore();
    }

private:
    CalendarModeHeader *m_header;
};

// The state must not be null here, since it is connected to and asked for its view. Later uses go
// through the QPointer and cope with its deletion.
CalendarModeHeader::CalendarModeHeader(JalaliCalendarPickerState *state, QWidget *parent)
    : QWidget(parent), m_state(state), m_button(new TitleButton(this))
{
    setFixedHeight(kHeight);
    connect(m_button, &TapArea::tapped, this, [this] {
        if (m_state)
            m_state->toggleView();
    });
    const auto refresh = [this] {
        m_button->updateGeometry();
        // A new title changes the button's width without resizing the header, so the placement is
        // run by hand. The null event is fine only as long as resizeEvent() ignores its argument.
        resizeEvent(nullptr);
        m_button->update();
    };
    connect(state, &JalaliCalendarPickerState::displayedMonthChanged, this, refresh);

    // The chevron turns half a turn with the view, between 0 and 0.5.
    m_turns = state->view() == PDatePickerMode::year ? 0.5 : 0.0;
    m_turn.setDuration(kTurnMs);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_turns = value.toDouble();
        m_button->update();
    });
    connect(state, &JalaliCalendarPickerState::viewChanged, this, [this] {
        if (!m_state)
            return;
        m_turn.stop();
        // Starting from the current angle lets a second tap in mid-turn go back without a jump:
        // stopped at 0.3, the chevron returns from 0.3 to 0.
        m_turn.setStartValue(m_turns);
        m_turn.setEndValue(m_state->view() == PDatePickerMode::year ? 0.5 : 0.0);
        m_turn.start();
    });
}

TapArea *CalendarModeHeader::titleButton() const
{
    return m_button;
}

QString CalendarModeHeader::title() const
{
    return m_state ? jalaliMonthYearTitle(m_state->displayedMonth()) : QString();
}

void CalendarModeHeader::resizeEvent(QResizeEvent *)
{
    const QSize hint = m_button->sizeHint();
    // Keeps 60 free on each side: in a header 300 wide, a button asking for 200 gets 180. At 120
    // or less the width is 0, never negative.
    const int w = std::min(hint.width(), std::max(0, width() - 2 * 60));
    m_button->setGeometry((width() - w) / 2, (height() - hint.height()) / 2, w, hint.height());
}

} // namespace dv
