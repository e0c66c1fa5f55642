/*
 * Hosts a calendar in a scroll area without frame or bars and switches its content between a month
 * pager and a year grid. One state object is shared by the header and both views: when it emits
 * viewChanged, showView() removes the view no longer wanted, builds the other and lays the
 * children out again. Changes of the choice go straight from the state to this widget's own
 * signal.
 */
#include "common/pickers/JalaliCalendarPicker.h"

#include "common/pickers/CalendarModeHeader.h"
#include "common/pickers/JalaliMonthPager.h"
#include "common/pickers/JalaliYearGrid.h"

#include <QtWidgets/QScrollArea>

namespace dv {

JalaliCalendarPicker::JalaliCalendarPicker(JalaliCalendarPickerState::Options options, QWidget *parent)
    : QWidget(parent), m_state(new JalaliCalendarPickerState(std::move(options), this))
{
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The calendar lies on whatever card holds it.
    QPalette clear = m_scroll->palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    clear.setColor(QPalette::Base, Qt::transparent);
    m_scroll->setPalette(clear);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent because QScrollArea::setWidget() takes ownership of it.
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    m_scroll->setWidget(m_content);
    if (m_state->isDayCapable())
        m_header = new CalendarModeHeader(m_state, m_content);
    connect(m_state, &JalaliCalendarPickerState::changed, this, &JalaliCalendarPicker::changed);
    connect(m_state, &JalaliCalendarPickerState::viewChanged, this, &JalaliCalendarPicker::showView);
    // The signal reports later switches only, so the first view has to be built by hand.
    showView();
}

JalaliMonthPager *JalaliCalendarPicker::monthPager() const
{
    return m_pager;
}

JalaliYearGrid *JalaliCalendarPicker::yearGrid() const
{
    return m_years;
}

void JalaliCalendarPicker::showView()
{
    if (m_state->view() == PDatePickerMode::day) {
        if (m_years) {
            m_years->hide();
            // Deletion waits for the event loop, since the switch may have been started from
            // inside this grid. The pointer is cleared at once, so placeChildren() and yearGrid()
            // no longer see the dying widget.
            m_years->deleteLater();
            m_years = nullptr;
        }
        // The pager is made afresh each time and opens on the displayed month.
        if (!m_pager) {
            m_pager = new JalaliMonthPager(m_state, m_content);
            m_pager->show();
        }
    } else {
        if (m_pager) {
            m_pager->hide();
            m_pager->deleteLater();
            m_pager = nullptr;
        }
        if (!m_years) {
            m_years = new JalaliYearGrid(m_state, m_content);
            m_years->show();
        }
    }
    // A newly made child is stacked above its older siblings, so without this the pager would
    // cover the header.
    if (m_header)
        m_header->raise();
    placeChildren();
}

void JalaliCalendarPicker::placeChildren()
{
    m_scroll->setGeometry(rect());
    m_content->setFixedSize(width(), kContentHeight);
    // The header lies over the top of the view; the year grid is pushed below it.
    const int yearsTop = m_header ? CalendarModeHeader::kHeight : 0;
    if (m_pager)
        m_pager->setGeometry(0, 0, width(), kContentHeight);
    if (m_years)
        m_years->setGeometry(0, yearsTop, width(), kContentHeight - yearsTop);
    if (m_header)
        m_header->setGeometry(0, 0, width(), CalendarModeHeader::kHeight);
}

void JalaliCalendarPicker::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void JalaliCalendarPicker::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_state->announceInitialDate();
}

} // namespace dv
