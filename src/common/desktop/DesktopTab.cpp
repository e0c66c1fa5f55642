/*
 * Holds one tab's label, location and state flags, and tells whether the tab stands on its first
 * page by comparing paths without their query.
 */
#include "DesktopTab.h"

#include <QtCore/QUrl>

namespace dv {

QString pathOfLocation(const QString &location)
{
    // Cuts at the first question mark: "/form?id=3" gives "/form".
    const auto query = location.indexOf(u'?');
    return query < 0 ? location : location.left(query);
}

DesktopTab::DesktopTab(QString id, QString title, QString iconKind, QString iconKey, QString initialLocation,
                       QObject *parent)
    : QObject(parent), m_id(std::move(id)), m_title(std::move(title)), m_iconKind(std::move(iconKind)),
      m_iconKey(std::move(iconKey)), m_initialLocation(std::move(initialLocation)),
      m_currentPath(pathOfLocation(m_initialLocation))
{
}

void DesktopTab::setLabel(QString title, QString iconKey, QString iconKind)
{
    m_title = std::move(title);
    m_iconKey = std::move(iconKey);
    m_iconKind = std::move(iconKind);
}

void DesktopTab::setCurrentPath(const QString &path)
{
    // The path is stored as given, so it must come without a query for isOnInitialPage() to match.
    if (!m_followsRouter || m_hidden || path == m_currentPath)
        return;
    m_currentPath = path;
    Q_EMIT routeChanged();
}

bool DesktopTab::isOnInitialPage() const
{
    return m_currentPath == pathOfLocation(m_initialLocation);
}

void DesktopTab::stopFollowingRouter()
{
    // No method sets this back to true, so the last path stays for good.
    m_followsRouter = false;
}

} // namespace dv
