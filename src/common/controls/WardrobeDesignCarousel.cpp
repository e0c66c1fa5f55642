/*
 * Shows a row of design pages around a fractional position, with dots beneath for the chosen
 * design. Drags follow the pointer through setPosition(), while clicks, the wheel, the arrow keys
 * and goToPage() glide there through animateTo(), whose steps also end in setPosition(). The
 * chosen design is a separate state: setColorNumber() changes it and the dots, and scrolling does
 * not. A resize recomputes the share of the width that a page takes, and when that share changes
 * the carousel returns to the chosen design.
 */
#include "WardrobeDesignCarousel.h"

#include "common/theme/AppPalette.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>

#include <algorithm>
#include <cmath>

namespace dv {

namespace {
// The strip under the pages: 10 above, 12 for the largest dot, 10 below.
constexpr int kDotsHeight = 10 + 12 + 10;
}

WardrobeDesignCarousel::WardrobeDesignCarousel(int colorNumber, PageBuilder pages, QWidget *parent)
    : QWidget(parent), m_colorNumber(std::clamp(colorNumber, 0, kDesigns - 1)), m_builder(std::move(pages)),
      m_previousDot(m_colorNumber)
{
    setLayoutDirection(Qt::LeftToRight);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const int windowHeight = window() ? window()->height() : height();
    for (int i = 0; i < kDesigns; ++i) {
        QWidget *built = m_builder ? m_builder(i, windowHeight, this) : nullptr;
        // An empty widget fills in for a missing builder or a null page, so that m_pages holds one
        // entry for each design, as layoutPages() expects.
        if (!built)
            built = new QWidget(this);
        built->setParent(this);
        // Only the order of the pages runs left to right; their texts stay right to left.
        built->setLayoutDirection(Qt::RightToLeft);
        built->installEventFilter(this);
        m_pages.push_back(built);
    }
    m_snap.setDuration(300);
    m_snap.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_snap, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setPosition(v.toDouble()); });
    m_dots.setDuration(150);
    m_dots.setStartValue(0.0);
    m_dots.setEndValue(1.0);
    connect(&m_dots, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_dotProgress = v.toDouble();
        update();
    });
    m_position = m_colorNumber;
    m_reported = m_colorNumber;
}

void WardrobeDesignCarousel::setColorNumber(int colorNumber)
{
    colorNumber = std::clamp(colorNumber, 0, kDesigns - 1);
    if (colorNumber == m_colorNumber)
        return;
    // Remembered before the new number overwrites it, because dotDiameter() shrinks this dot while
    // the new one grows.
    m_previousDot = m_colorNumber;
    m_colorNumber = colorNumber;
    m_dots.stop();
    m_dotProgress = 0;
    m_dots.start();
    update();
}

int WardrobeDesignCarousel::shownPage() const
{
    return std::clamp(static_cast<int>(std::lround(m_position)), 0, kDesigns - 1);
}

// The chosen dot grows from 8 to 12 while the previous one shrinks by the same amount: at a
// progress of 0.25 they measure 9 and 11.
double WardrobeDesignCarousel::dotDiameter(int index) const
{
    const double large = 12;
    const double small = 8;
    if (index == m_colorNumber)
        return small + (large - small) * m_dotProgress;
    if (index == m_previousDot && m_previousDot != m_colorNumber)
        return large - (large - small) * m_dotProgress;
    return small;
}

QRect WardrobeDesignCarousel::pagesArea() const
{
    return QRect(0, 0, width(), std::max(0, height() - kDotsHeight));
}

void WardrobeDesignCarousel::ensureController()
{
    const int windowWidth = window() && window() != this ? window()->width() : width();
    if (windowWidth <= 0)
        return;
    // A page is 400 wide when the carousel is as wide as its window. In a window of 1600 the
    // fraction is 0.25, so a carousel 800 wide gets pages of 200.
    const double fraction = 400.0 / windowWidth;
    if (m_controllers > 0 && std::abs(fraction - m_fraction) < 1e-9)
        return;
    // A new controller for the new fraction starts again at the chosen design.
    m_fraction = fraction;
    ++m_controllers;
    m_snap.stop();
    m_position = m_colorNumber;
    m_reported = m_colorNumber;
}

void WardrobeDesignCarousel::layoutPages()
{
    const QRect area = pagesArea();
    const double pageWidth = m_fraction * area.width();
    for (int i = 0; i < kDesigns; ++i) {
        // The page at m_position sits in the middle. In an area 1000 wide with pages of 400 and a
        // position of 1, page 1 starts at 300 and page 0 at -100.
        const double left = area.width() / 2.0 - pageWidth / 2 + (i - m_position) * pageWidth;
        m_pages[static_cast<size_t>(i)]->setGeometry(QRect(static_cast<int>(std::lround(left)), area.top(),
                                                           static_cast<int>(std::lround(pageWidth)), area.height()));
    }
}

void WardrobeDesignCarousel::setPosition(double position)
{
    m_position = std::clamp(position, 0.0, static_cast<double>(kDesigns - 1));
    layoutPages();
    const int page = shownPage();
    // The signal goes out when the rounded page changes, not at each step: moving from 0 to 1, it
    // comes once, around the halfway point.
    if (page != m_reported) {
        m_reported = page;
        Q_EMIT pageChanged(page);
    }
}

void WardrobeDesignCarousel::animateTo(double position)
{
    m_snap.stop();
    m_snap.setStartValue(m_position);
    // Clamping here lets the wheel and the keys ask for a page past either end; the glide then
    // stops at the last one.
    m_snap.setEndValue(std::clamp(position, 0.0, static_cast<double>(kDesigns - 1)));
    m_snap.start();
}

void WardrobeDesignCarousel::goToPage(int index)
{
    animateTo(index);
}

void WardrobeDesignCarousel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ensureController();
    layoutPages();
}

void WardrobeDesignCarousel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double slot = 12 + 6; // the largest dot and its margins
    const double rowWidth = slot * kDesigns;
    const double cy = height() - 10 - 6;
    double x = (width() - rowWidth) / 2;
    for (int i = 0; i < kDesigns; ++i) {
        const double d = dotDiameter(i);
        const QColor tone = i == m_colorNumber ? AppPalette::actionIcon() : AppPalette::background();
        painter.setPen(i == m_colorNumber ? Qt::NoPen : QPen(AppPalette::divider(), 1));
        painter.setBrush(tone);
        painter.drawEllipse(QPointF(x + slot / 2, cy), d / 2, d / 2);
        x += slot;
    }
}

void WardrobeDesignCarousel::mousePressEvent(QMouseEvent *event)
{
    m_dragging = true;
    m_snap.stop();
    m_dragStartX = event->position().x();
    m_dragStartPosition = m_position;
}

void WardrobeDesignCarousel::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const double pageWidth = std::max(1.0, m_fraction * width());
    // Dragging left moves forward: with pages 400 wide, 200 to the left from position 1 gives 1.5.
    // The distance is measured from the press, so rounding errors do not add up.
    setPosition(m_dragStartPosition - (event->position().x() - m_dragStartX) / pageWidth);
}

void WardrobeDesignCarousel::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    const double moved = event->position().x() - m_dragStartX;
    if (std::abs(moved) < 4) {
        // A click on a neighbour brings it to the middle.
        const double pageWidth = std::max(1.0, m_fraction * width());
        // The distance from the middle, in pages. In a carousel 1000 wide with pages of 400, a
        // click at 850 gives 0.875, so from position 1 it rounds to page 2.
        const double offset = (event->position().x() - width() / 2.0) / pageWidth;
        animateTo(std::round(m_position + offset));
        return;
    }
    animateTo(std::round(m_position));
}

void WardrobeDesignCarousel::wheelEvent(QWheelEvent *event)
{
    const int steps = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (steps == 0)
        return;
    // During a glide the step is added to its target rather than to the position, so quick turns
    // of the wheel add up: a second notch on the way from 0 to 1 aims at 2.
    animateTo(std::round(m_snap.state() == QAbstractAnimation::Running ? m_snap.endValue().toDouble() : m_position) +
              (steps < 0 ? 1 : -1));
}

void WardrobeDesignCarousel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Right)
        animateTo(shownPage() + 1);
    else if (event->key() == Qt::Key_Left)
        animateTo(shownPage() - 1);
    else
        QWidget::keyPressEvent(event);
}

bool WardrobeDesignCarousel::eventFilter(QObject *watched, QEvent *event)
{
    // Drags that start on a page move the carousel.
    auto *page = qobject_cast<QWidget *>(watched);
    if (page && page->parentWidget() == this) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
            event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // The position is mapped to the carousel's coordinates because the page itself moves
            // during a drag; measured within the page, the pointer's distance would shrink as the
            // page follows it.
            QMouseEvent mapped(mouse->type(), page->mapToParent(mouse->position()), mouse->globalPosition(),
                               mouse->button(), mouse->buttons(), mouse->modifiers());
            if (event->type() == QEvent::MouseButtonPress)
                mousePressEvent(&mapped);
            else if (event->type() == QEvent::MouseMove)
                mouseMoveEvent(&mapped);
            else
                mouseReleaseEvent(&mapped);
            return true;
        }
        if (event->type() == QEvent::Wheel) {
            wheelEvent(static_cast<QWheelEvent *>(event));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace dv
