#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>
#include <optional>

class QWidget;

namespace dv {

class DesktopTab;
struct Settings;

// Tells listeners when an application-wide value that screens follow changes.
class AppGlobalsNotifier : public QObject {
    Q_OBJECT
public:
    static AppGlobalsNotifier &instance();
Q_SIGNALS:
    void sessionExpiredChanged(bool expired);
    void taskbarColorChanged(int code);
    // A new settings record took the place of the last (the card look among its values).
    void appSettingsChanged();

private:
    AppGlobalsNotifier() = default;
};

// Process-wide flags and places that the shell sets and the kit reads when it draws.
class AppGlobals {
public:
    // This build runs on the desktop; it is not the mobile build.
    static constexpr bool isDesktop() { return true; }
    static constexpr bool isMobileBuild() { return false; }

    // Set when the server signed the account out; the main page then goes back to the
    // splash and clears it.
    static bool sessionExpired();
    static void setSessionExpired(bool expired);

    // The taskbar's colour code 0 to 20.
    static int taskbarColor();
    static void setTaskbarColor(int code);

    // The settings record loaded at start-up and replaced on every save; none before.
    static std::shared_ptr<Settings> appSettings();
    static void setAppSettings(std::shared_ptr<Settings> settings);

    // A launch action that arrived while the application was starting; the main page
    // runs it once it has loaded.
    static std::optional<QString> pendingLaunchAction();
    static void setPendingLaunchAction(std::optional<QString> action);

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
