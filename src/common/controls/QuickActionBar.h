#pragma once

#include "common/controls/QuickActionPanel.h"

#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

namespace dv {

class QuickActionButton;

// The home page's quick action bar: collapsed it is the plus button; a tap opens
// the panel of quick actions and the command field, growing over 300 ms. The
// panel's submitted() and actionTriggered() are the bar's.
class QuickActionBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 300;

    explicit QuickActionBar(QList<QuickAction> actions, QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    // 0 collapsed, 1 open; animated between the two.
    double openness() const { return m_openness; }
    int animationDuration() const { return m_animation.duration(); }
    void expand();
    // Back to the plus button, as after the home page is shown again.
    void collapse();

    QuickActionButton *button() const { return m_button; }
    QuickActionPanel *panel() const { return m_panel; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void submitted(const QString &text);
    void actionTriggered(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setExpanded(bool expanded);
    void place();

    QuickActionButton *m_button;
    QuickActionPanel *m_panel;
    bool m_expanded = false;
    double m_openness = 0;
    QVariantAnimation m_animation;
};

} // namespace dv
