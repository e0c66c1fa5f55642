#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <optional>

namespace dv {

class DesktopTab;

// Process-wide flags and places that the shell sets and the kit reads when it draws.
class AppGlobals {
public:
    // Routes open as desktop tabs; true unless the preference turns it off.
    static bool multiWindowMode();
    static void setMultiWindowMode(bool on);

    // The widget of the application's root navigator: toasts and pages go there
    // when the multi-window mode is off.
    static QWidget *rootNavigator();
    static void setRootNavigator(QWidget *widget);

    // The desktop tab being shown, none before the shell exists.
    static DesktopTab *currentDesktopTab();
    static void setCurrentDesktopTab(DesktopTab *tab);

    // The unpacked asset folder: the application support folder + "/cache/assets".
    static QString assetsDirectory();
    static void setAssetsDirectory(const QString &path);

    // Settings.openStartingDoor as loaded at start-up; none when no settings are loaded.
    static std::optional<bool> openStartingDoor();
    static void setOpenStartingDoor(std::optional<bool> open);

    // The widget that toasts of the moment belong in: the current tab's navigator
    // in multi-window mode, the root navigator otherwise; none when there is none.
    static QWidget *toastHost();
};

} // namespace dv
