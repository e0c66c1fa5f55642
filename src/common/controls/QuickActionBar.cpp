#include "common/controls/QuickActionBar.h"

#include "common/controls/Buttons.h"
#include "common/theme/Motion.h"

#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <cmath>

namespace dv {

QuickActionBar::QuickActionBar(QList<QuickAction> actions, QWidget *parent)
    : QWidget(parent), m_button(new QuickActionButton(this)), m_panel(new QuickActionPanel(std::move(actions), this))
{
    connect(m_button, &TapArea::tapped, this, &QuickActionBar::expand);
    connect(m_panel, &QuickActionPanel::submitted, this, &QuickActionBar::submitted);
    connect(m_panel, &QuickActionPanel::actionTriggered, this, &QuickActionBar::actionTriggered);
    setLayoutDirection(Qt::RightToLeft);
    m_panel->hide();
    m_animation.setDuration(kAnimationMs);
    m_animation.setEasingCurve(easeInOutCurve());
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_openness = value.toDouble();
        place();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        m_panel->setVisible(m_expanded);
        m_button->setVisible(!m_expanded);
        place();
    });
}

QSize QuickActionBar::sizeHint() const
{
    const QSize open = m_panel->sizeHint().expandedTo(QSize(360, m_panel->sizeHint().height()));
    const QSize closed = m_button->sizeHint();
    const auto mix = [this](int a, int b) { return int(std::lround(a + (b - a) * m_openness)); };
    return QSize(mix(closed.width(), open.width()), mix(closed.height(), open.height()));
}

void QuickActionBar::expand()
{
    setExpanded(true);
}

void QuickActionBar::collapse()
{
    setExpanded(false);
}

void QuickActionBar::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    if (expanded) {
        m_panel->show();
        m_button->hide();
        m_panel->searchField()->setFocus();
    } else if (m_panel->searchField()->hasFocus()) {
        m_panel->searchField()->clearFocus();
    }
    m_animation.stop();
    m_animation.setStartValue(m_openness);
    m_animation.setEndValue(expanded ? 1.0 : 0.0);
    if (isVisible()) {
        m_animation.start();
    } else {
        m_openness = expanded ? 1.0 : 0.0;
        m_panel->setVisible(expanded);
        m_button->setVisible(!expanded);
        place();
    }
    updateGeometry();
}

void QuickActionBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void QuickActionBar::place()
{
    // The bar grows from the start side, the right of the page.
    m_button->setGeometry(width() - m_button->width(), 0, m_button->width(), m_button->height());
    const int shown = int(std::lround(width() * std::clamp(m_openness, 0.0, 1.0)));
    m_panel->setGeometry(width() - shown, 0, shown, height());
    updateGeometry();
}

} // namespace dv
