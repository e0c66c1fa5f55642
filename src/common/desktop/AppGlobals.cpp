/*
 * Holds the process-wide state in file-local variables behind static getters and setters, so no
 * instance is needed to reach it. The setters for the session flag, the taskbar colour and the
 * settings store first and then emit on the one notifier, so a slot that calls the getter reads
 * the new value. The other setters store silently, and their readers have to ask again.
 */
#include "AppGlobals.h"

#include "common/desktop/DesktopTab.h"
#include "store/entities/Settings.h"

namespace dv {

namespace {
bool g_multiWindowMode = true;
// A QPointer turns null when its object is destroyed, so the getters for the navigator and the tab
// then return null instead of a dangling pointer.
QPointer<QWidget> g_rootNavigator;
QPointer<DesktopTab> g_currentTab;
QString g_assetsDirectory;
std::optional<bool> g_openStartingDoor;
bool g_sessionExpired = false;
int g_taskbarColor = 0;
std::shared_ptr<Settings> g_appSettings;
std::optional<QString> g_pendingLaunchAction;
} // namespace

AppGlobalsNotifier &AppGlobalsNotifier::instance()
{
    static AppGlobalsNotifier notifier;
    return notifier;
}

bool AppGlobals::sessionExpired()
{
    return g_sessionExpired;
}

void AppGlobals::setSessionExpired(bool expired)
{
    // Setting the same value again returns early, so a slot that writes the value back does not
    // start a loop.
    if (g_sessionExpired == expired)
        return;
    g_sessionExpired = expired;
    Q_EMIT AppGlobalsNotifier::instance().sessionExpiredChanged(expired);
}

int AppGlobals::taskbarColor()
{
    return g_taskbarColor;
}

void AppGlobals::setTaskbarColor(int code)
{
    if (g_taskbarColor == code)
        return;
    g_taskbarColor = code;
    Q_EMIT AppGlobalsNotifier::instance().taskbarColorChanged(code);
}

std::shared_ptr<Settings> AppGlobals::appSettings()
{
    return g_appSettings;
}

void AppGlobals::setAppSettings(std::shared_ptr<Settings> settings)
{
    g_appSettings = std::move(settings);
    // Copied before the signal goes out, so a slot that reads openStartingDoor() gets the new
    // record's value.
    if (g_appSettings)
        setOpenStartingDoor(g_appSettings->openStartingDoor);
    Q_EMIT AppGlobalsNotifier::instance().appSettingsChanged();
}

std::optional<QString> AppGlobals::pendingLaunchAction()
{
    return g_pendingLaunchAction;
}

void AppGlobals::setPendingLaunchAction(std::optional<QString> action)
{
    g_pendingLaunchAction = std::move(action);
}

bool AppGlobals::multiWindowMode()
{
    return g_multiWindowMode;
}

void AppGlobals::setMultiWindowMode(bool on)
{
    g_multiWindowMode = on;
}

QWidget *AppGlobals::rootNavigator()
{
    return g_rootNavigator;
}

void AppGlobals::setRootNavigator(QWidget *widget)
{
    g_rootNavigator = widget;
}

DesktopTab *AppGlobals::currentDesktopTab()
{
    return g_currentTab;
}

void AppGlobals::setCurrentDesktopTab(DesktopTab *tab)
{
    g_currentTab = tab;
}

QString AppGlobals::assetsDirectory()
{
    return g_assetsDirectory;
}

void AppGlobals::setAssetsDirectory(const QString &path)
{
    g_assetsDirectory = path;
}

std::optional<bool> AppGlobals::openStartingDoor()
{
    return g_openStartingDoor;
}

void AppGlobals::setOpenStartingDoor(std::optional<bool> open)
{
    g_openStartingDoor = open;
}

QWidget *AppGlobals::toastHost()
{
    // Without a current tab the answer is null, with no fallback to the root navigator, so callers
    // must check it.
    if (multiWindowMode()) {
        auto *tab = currentDesktopTab();
        return tab ? tab->navigator() : nullptr;
    }
    return rootNavigator();
}

} // namespace dv
