/*
 * Holds the tab for the widgets below it, which reach it by walking up their parents. The tab is
 * not owned, and reads as null once destroyed.
 */
#include "common/routing/DesktopTabScope.h"

#include "common/desktop/DesktopTab.h"

namespace dv {

DesktopTabScope::DesktopTabScope(DesktopTab *tab, QWidget *parent) : QWidget(parent), m_tab(tab)
{
}

void DesktopTabScope::setTab(DesktopTab *tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    Q_EMIT tabChanged();
}

DesktopTabScope *DesktopTabScope::maybeOf(const QWidget *context)
{
    // The walk starts at the widget itself, so a scope finds itself.
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *scope = qobject_cast<DesktopTabScope *>(const_cast<QWidget *>(w)))
            return scope;
    }
    return nullptr;
}

DesktopTab *DesktopTabScope::tabOf(const QWidget *context)
{
    DesktopTabScope *scope = maybeOf(context);
    return scope ? scope->tab() : nullptr;
}

} // namespace dv
