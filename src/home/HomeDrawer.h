#pragma once

#include "common/controls/TapArea.h"
#include "home/HomeMenus.h"
#include "store/entities/User.h"

#include <QtWidgets/QWidget>

#include <optional>

class QVBoxLayout;

namespace dv {

class LottieView;

// The day and night control of the drawer: a round area with the switching animation;
// the theme switcher starts its circle from here.
class DayNightControl : public TapArea {
    Q_OBJECT
public:
    DayNightControl(bool nightMode, bool switching, QWidget *parent = nullptr);
    // The animation file under "/lottie/": day to night while night is shown, swapped
    // while the switch runs.
    static QString animationFile(bool nightMode, bool switching);
    QString shownFile() const { return m_file; }
    QSize sizeHint() const override { return QSize(50, 50); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_file;
    LottieView *m_animation;
};

// The home page's side drawer, 350 wide: the logo, the day and night control, the
// product's name and version, the add-account button, the signed-in user and the pages
// the user's rights allow. It keeps no state: it is built anew each time it opens.
class HomeDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 350;
    static constexpr QStringView kVersionText = u"7.2.3";

    struct Inputs {
        std::optional<User> user; // the signed-in user, none while nobody is
        std::vector<DrawerMenuEntry> menu;
        bool nightMode = false;
        bool switching = false;
    };
    explicit HomeDrawer(Inputs inputs, QWidget *parent = nullptr);

    // The line under the user's name: the account holder's, else the agent's kind.
    static QString roleText(const std::optional<User> &user);
    DayNightControl *dayNightControl() const { return m_dayNight; }
    const std::vector<DrawerMenuEntry> &menu() const { return m_menu; }
    // The row of a menu code (-1 the user row), for tests and the theme switch.
    TapArea *rowOf(int code) const;
    QSize sizeHint() const override { return QSize(kWidth, 600); }

Q_SIGNALS:
    void menuTapped(int code);
    void addAccountTapped();
    void dayNightTapped();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<DrawerMenuEntry> m_menu;
    DayNightControl *m_dayNight;
    QHash<int, TapArea *> m_rows;
};

} // namespace dv
