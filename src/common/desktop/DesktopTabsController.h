#pragma once

#include "common/desktop/DesktopTab.h"

#include <QtCore/QObject>
#include <QtCore/QVariant>

#include <functional>
#include <vector>

namespace dv {

// The ordered tabs of the desktop shell and which one is shown. It starts with
// the home tab ("desktop", location "/main"); listeners hear every change.
class DesktopTabsController : public QObject {
    Q_OBJECT
public:
    using ResultCallback = std::function<void(const QVariant &)>;

    explicit DesktopTabsController(QObject *parent = nullptr);

    const std::vector<DesktopTab *> &tabs() const { return m_tabs; }
    QString currentId() const { return m_currentId; }
    DesktopTab *currentTab() const { return tab(m_currentId); }
    DesktopTab *tab(const QString &id) const;
    int runningNumber() const { return m_runningNumber; }

    // Adds a tab "<route>_<n>", makes it current and calls the callback at once with no value.
    DesktopTab *openRouteInNewTab(const QString &routeName, const QString &title, const QString &location,
                                  const QString &iconKind, const QString &iconKey, const QVariantMap &arguments = {},
                                  const ResultCallback &onResult = {});
    // Never closes "desktop"; the home tab becomes current when the current tab closes.
    void closeTab(const QString &id);
    // The tab's position among the tabs other than the home tab, -1 when it is not there.
    int indexOfTab(const QString &id) const;
    // Marks a tab minimised, shrinking toward the target; ignored for "desktop".
    void minimizeTab(const QString &id, QPointF target);
    // The tab's view has shrunk into its button: while the tab is still minimised and
    // current, the home tab becomes current (a tab restored meanwhile stays).
    void finishMinimize(const QString &id);
    // Shows a tab again: clears its minimised and hidden flags and makes it current.
    void activateTab(const QString &id);
    // Back to the single home tab, current.
    void resetToDesktopTab();

    // The taskbar is shown only while activated: after a sign-in or the start of the
    // first download, not on the splash or the login.
    bool isActivated() const { return m_activated; }
    void activate();
    void deactivate();
    // A screen renames its own tab and changes its icon; the tab's current path is
    // read again from its router. Unknown ids change nothing.
    void updateTab(const QString &id, const QString &title, const QString &iconKey, const QString &iconKind,
                   const QString &currentPath = {});

Q_SIGNALS:
    void changed();

private:
    std::vector<DesktopTab *> m_tabs;
    QString m_currentId;
    int m_runningNumber = 1;
    bool m_activated = false;
};

} // namespace dv
