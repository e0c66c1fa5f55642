/*
 * Keeps three things in step: the ordered tabs, the id of the current one and the current tab held
 * in AppGlobals. The constructor puts the home tab in the list first. Each later method that
 * switches tabs sets the id and the global before it emits changed(), so listeners see both agree.
 * Minimising takes two calls: minimizeTab only flags the tab, which stays current while it
 * shrinks, and finishMinimize then hands over to the home tab.
 */
#include "DesktopTabsController.h"

#include "common/desktop/AppGlobals.h"

#include <algorithm>

namespace dv {

DesktopTabsController::DesktopTabsController(QObject *parent) : QObject(parent)
{
    auto *home = new DesktopTab(QString::fromUtf16(DesktopTab::kDesktopId), QStringLiteral("دسکتاپ"),
                                QStringLiteral("Desktop"), QString(), QStringLiteral("/main"), this);
    home->setCurrentPath(QStringLiteral("/"));
    m_tabs.push_back(home);
    m_currentId = home->id();
    AppGlobals::setCurrentDesktopTab(home);
}

DesktopTab *DesktopTabsController::tab(const QString &id) const
{
    const auto it = std::find_if(m_tabs.begin(), m_tabs.end(), [&](const DesktopTab *t) { return t->id() == id; });
    return it == m_tabs.end() ? nullptr : *it;
}

DesktopTab *DesktopTabsController::openRouteInNewTab(const QString &routeName, const QString &title,
                                                     const QString &location, const QString &iconKind,
                                                     const QString &iconKey, const QVariantMap &arguments,
                                                     const ResultCallback &onResult)
{
    // The number is shared by all routes and resetToDesktopTab leaves it alone, so it is not used
    // twice: opening "a", "b" and "a" again gives "a_1", "b_2" and "a_3".
    const QString id = routeName + u'_' + QString::number(m_runningNumber);
    ++m_runningNumber;
    auto *created = new DesktopTab(id, title, iconKind, iconKey, location, this);
    // Set before changed() goes out, so a listener that builds a view for the new tab finds the
    // arguments.
    created->setArguments(arguments);
    m_tabs.push_back(created);
    m_currentId = id;
    AppGlobals::setCurrentDesktopTab(created);
    Q_EMIT changed();
    if (onResult)
        onResult(QVariant());
    return created;
}

void DesktopTabsController::closeTab(const QString &id)
{
    // closeTab and finishMinimize fall back to the home tab by looking up this id, so it has to
    // stay in the list.
    if (id == QStringView(DesktopTab::kDesktopId))
        return;
    const auto it = std::find_if(m_tabs.begin(), m_tabs.end(), [&](const DesktopTab *t) { return t->id() == id; });
    if (it == m_tabs.end())
        return;
    // Copied out because erase() invalidates the iterator while the tab is still needed for
    // deleteLater().
    DesktopTab *closing = *it;
    closing->stopFollowingRouter();
    m_tabs.erase(it);
    // Closing a background tab leaves the selection as it is; only the loss of the current tab
    // leads to the home tab, not to a neighbour.
    if (m_currentId == id) {
        m_currentId = QString::fromUtf16(DesktopTab::kDesktopId);
        AppGlobals::setCurrentDesktopTab(tab(m_currentId));
    }
    Q_EMIT changed();
    // Deletion waits for the event loop, so slots that run directly on changed() can still hold
    // the old pointer.
    closing->deleteLater();
}

int DesktopTabsController::indexOfTab(const QString &id) const
{
    // Counts only tabs with a button: in the order home, "a_1", "b_2" the result for "b_2" is 1.
    int index = 0;
    for (const auto *t : m_tabs) {
        if (t->isDesktop())
            continue;
        if (t->id() == id)
            return index;
        ++index;
    }
    return -1;
}

void DesktopTabsController::minimizeTab(const QString &id, QPointF target)
{
    if (id == QStringView(DesktopTab::kDesktopId))
        return;
    auto *found = tab(id);
    if (!found)
        return;
    found->setMinimized(true);
    found->setHidden(true);
    found->setTargetPoint(target);
    Q_EMIT changed();
}

void DesktopTabsController::finishMinimize(const QString &id)
{
    const auto *found = tab(id);
    // The call comes late, after the shrinking. If the tab was activated meanwhile its flag is
    // clear, and if another tab was opened the current id differs; both selections must survive.
    if (!found || !found->isMinimized() || m_currentId != id)
        return;
    m_currentId = QString::fromUtf16(DesktopTab::kDesktopId);
    AppGlobals::setCurrentDesktopTab(tab(m_currentId));
    Q_EMIT changed();
}

void DesktopTabsController::activateTab(const QString &id)
{
    auto *found = tab(id);
    if (!found)
        return;
    found->setMinimized(false);
    found->setHidden(false);
    m_currentId = id;
    AppGlobals::setCurrentDesktopTab(found);
    Q_EMIT changed();
}

void DesktopTabsController::activate()
{
    m_activated = true;
    Q_EMIT changed();
}

void DesktopTabsController::deactivate()
{
    m_activated = false;
    Q_EMIT changed();
}

void DesktopTabsController::updateTab(const QString &id, const QString &title, const QString &iconKey,
                                      const QString &iconKind, const QString &currentPath)
{
    auto *found = tab(id);
    if (!found)
        return;
    found->setLabel(title, iconKey, iconKind);
    // An empty path means that the caller gave none, so the known path is kept.
    if (!currentPath.isEmpty())
        found->setCurrentPath(currentPath);
    Q_EMIT changed();
}

void DesktopTabsController::resetToDesktopTab()
{
    // Has to come before erase_if, which drops the last pointers this class holds to these tabs.
    for (auto *t : m_tabs) {
        if (!t->isDesktop())
            t->deleteLater();
    }
    std::erase_if(m_tabs, [](const DesktopTab *t) { return !t->isDesktop(); });
    m_currentId = QString::fromUtf16(DesktopTab::kDesktopId);
    AppGlobals::setCurrentDesktopTab(tab(m_currentId));
    Q_EMIT changed();
}

} // namespace dv
