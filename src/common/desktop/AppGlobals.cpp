#include "AppGlobals.h"

#include "common/desktop/DesktopTab.h"

namespace dv {

namespace {
bool g_multiWindowMode = true;
QPointer<QWidget> g_rootNavigator;
QPointer<DesktopTab> g_currentTab;
QString g_assetsDirectory;
std::optional<bool> g_openStartingDoor;
} // namespace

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
    if (multiWindowMode()) {
        auto *tab = currentDesktopTab();
        return tab ? tab->navigator() : nullptr;
    }
    return rootNavigator();
}

} // namespace dv
