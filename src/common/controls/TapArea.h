#pragma once

#include "common/controls/Surface.h"

#include <QtWidgets/QAbstractButton>

#include <functional>

namespace dv {

// The tappable base of the kit's buttons: a click runs the tap callback (and
// emits clicked()), a press shows a light ink over the shape.
class TapArea : public QAbstractButton {
    Q_OBJECT
public:
    explicit TapArea(QWidget *parent = nullptr);

    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    void setTapFeedback(bool on) { m_feedback = on; }

protected:
    // Draws the pressed ink inside the shape.
    void paintInk(QPainter &painter, const QPainterPath &shape, const QColor &ink = QColor(0, 0, 0)) const;
    void paintEvent(QPaintEvent *) override {}
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::function<void()> m_onTap;
    bool m_feedback = true;
    bool m_hovered = false;
};

} // namespace dv
