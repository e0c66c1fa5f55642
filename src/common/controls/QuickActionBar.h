#pragma once

#include "common/controls/QuickActionPanel.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

namespace dv {

class QuickActionButton;

// The home page's quick action bar: collapsed it is the round plus button; a tap
// opens it into a box of the panel colour holding the quick actions and the command
// field, the box growing over 300 ms while the corners straighten. While open, the
// rest of its parent is dimmed: a tap there, Escape or the mouse's back button
// closes the bar and leaves the page where it is. The owner places the bar from its
// sizeHint(), which follows the motion. The panel's submitted() and
// actionTriggered() are the bar's.
class QuickActionBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 300;
    static constexpr int kCollapsedSize = 60;
    static constexpr int kOpenHeight = 130;
    // The open bar is no narrower than this, but not the page's whole width.
    static constexpr int kMinOpenWidth = 360;
    static constexpr double kCollapsedRadius = 30;

    explicit QuickActionBar(QList<QuickAction> actions, QWidget *parent = nullptr);
    ~QuickActionBar() override;

    bool isExpanded() const { return m_expanded; }
    // 0 collapsed, 1 open; animated between the two.
    double openness() const { return m_openness; }
    int animationDuration() const { return m_animation.duration(); }
    QEasingCurve easingCurve() const { return m_animation.easingCurve(); }
    // The box's corner radius at the present openness: 30 (a circle) to 0.
    double cornerRadius() const;
    void expand();
    // Back to the plus button, as after the home page is shown again.
    void collapse();

    QuickActionButton *button() const { return m_button; }
    QuickActionPanel *panel() const { return m_panel; }
    // The dimmed area over the rest of the parent; shown only while the bar is open.
    QWidget *dimmedArea() const { return m_dim; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void submitted(const QString &text);
    void actionTriggered(int index);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class DimmedArea;

    void setExpanded(bool expanded);
    void place();
    void placeDimmedArea();
    // Whether a key or mouse event for this object is the bar's back action.
    bool isOwnTarget(QObject *watched) const;

    QuickActionButton *m_button;
    QuickActionPanel *m_panel;
    QPointer<QWidget> m_dim;
    bool m_expanded = false;
    bool m_watching = false;
    double m_openness = 0;
    QVariantAnimation m_animation;
};

} // namespace dv
