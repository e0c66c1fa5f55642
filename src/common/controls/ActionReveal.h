#pragma once

#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

namespace dv {

// A box that grows to its width (and shows its content, if any) while a row's actions
// are shown and shrinks to nothing while they are hidden, over 150 ms: the gaps and
// buttons behind the actions button of the hashtag and district rows.
class ActionReveal : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 150;
    ActionReveal(int width, QWidget *content = nullptr, QWidget *parent = nullptr);
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    // The width now, from 0 to the full width.
    int currentWidth() const { return width(); }

private:
    void apply(double fraction);
    int m_width;
    QWidget *m_content;
    bool m_shown = false;
    double m_fraction = 0;
    QVariantAnimation m_animation;
};

} // namespace dv
