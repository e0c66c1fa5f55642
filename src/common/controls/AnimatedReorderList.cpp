/*
 * Keeps one child widget stretched over its whole area and swaps it when new options name another.
 * Beyond the child, the options are only stored for callers to read.
 */
#include "AnimatedReorderList.h"

namespace dv {

AnimatedReorderList::AnimatedReorderList(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    adopt();
}

void AnimatedReorderList::setConfiguration(Options options)
{
    m_options = std::move(options);
    adopt();
}

void AnimatedReorderList::adopt()
{
    // The same child passed again stays, so a parent that draws again does not delete a widget in
    // use.
    if (m_child == m_options.child)
        return;
    // Deleted later, as the swap may come from an event the old child is still handling.
    if (m_child)
        m_child->deleteLater();
    m_child = m_options.child;
    if (m_child) {
        m_child->setParent(this);
        m_child->setGeometry(rect());
        m_child->show();
    }
}

QSize AnimatedReorderList::sizeHint() const
{
    return m_child ? m_child->sizeHint() : QSize(0, 0);
}

void AnimatedReorderList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // At 0 from every edge; children are clipped to the list's rectangle.
    if (m_child)
        m_child->setGeometry(rect());
}

} // namespace dv
