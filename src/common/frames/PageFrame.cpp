#include "common/frames/PageFrame.h"

#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTab.h"
#include "common/frames/PageScaffold.h"
#include "common/routing/DesktopTabScope.h"

#include <QtWidgets/QVBoxLayout>

namespace dv {

PageFrame::PageFrame(Options options, QWidget *parent) : QWidget(parent), m_body(options.body)
{
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new PageHeaderBar(std::move(options.header), this);
    column->addWidget(m_header);
    if (m_body)
        column->addWidget(m_body, 1);
    for (QWidget *element : options.bottom) {
        const bool full = element->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
        column->addWidget(element, 0, full ? Qt::Alignment() : Qt::AlignHCenter);
    }
    if (!m_body)
        column->addStretch(1);
}

void PageFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A page of a desktop tab without a scaffold of its own keeps the bottom free for the
    // desktop's taskbar, as a scaffold does: its last controls stay in reach.
    bool scaffolded = false;
    for (const QWidget *above = parentWidget(); above && !scaffolded; above = above->parentWidget())
        scaffolded = qobject_cast<const PageScaffold *>(above) != nullptr;
    const bool inTab = AppGlobals::multiWindowMode() && DesktopTabScope::maybeOf(this);
    layout()->setContentsMargins(0, 0, 0, !scaffolded && inTab ? PageScaffold::kTabBarRoom : 0);
}

} // namespace dv
