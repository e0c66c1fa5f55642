#pragma once

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

namespace dv {

// Wraps the home screen and animates the change between the light and the dark look:
// from light to dark the new dark screen grows in a circle out of the day-night
// button; from dark to light the old dark screen shrinks into it. One change at a
// time: a second tap during a change is ignored.
class ThemeSwitcher : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 400;
    static constexpr int kCaptureDelayMs = 200;

    explicit ThemeSwitcher(QWidget *parent = nullptr);

    // The screen inside; the switcher lays it out over its whole area.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    // Whether the main page has a signed-in account: then, in multi-window mode, once the
    // switcher has been shown it activates the desktop tabs (the taskbar), also when
    // the account is only known after the first frame (the page's load).
    void setHasCurrentAccount(bool has);
    // The circle's centre is this button's centre.
    void setDayNightButton(QWidget *button) { m_button = button; }

    // Switches between light and dark once; ignored while a switch runs.
    void toggleDarkMode();

    bool isSwitching() const { return m_switching; }
    bool revealsDark() const { return m_revealDark; }
    bool hidesDark() const { return m_hideDark; }
    bool clipsNew() const { return m_clipNew; }
    QVariantAnimation &animation() { return m_animation; }
    // The centre and largest radius of the circle, in the switcher's coordinates.
    QPointF circleCentre() const;
    double largestRadius() const;

Q_SIGNALS:
    void switched(bool dark);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class Layers;
    void afterCapture();
    void activateTabs();
    void finish();

    QPointer<QWidget> m_content;
    QPointer<QWidget> m_button;
    Layers *m_layers;
    QVariantAnimation m_animation;
    // A plain animation, not a QPauseAnimation: Qt runs a pause that is alone on a wall
    // clock timer instead of the animation clock.
    QVariantAnimation m_captureDelay;
    QPixmap m_captured;
    QPixmap m_fresh;
    bool m_switching = false;
    bool m_revealDark = false;
    bool m_hideDark = false;
    bool m_clipNew = false;
    bool m_toDark = false;
    bool m_hasAccount = false;
    bool m_shownOnce = false;
    bool m_tabsActivated = false;

    friend class Layers;
};

} // namespace dv
