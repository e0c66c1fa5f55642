#pragma once

#include "common/controls/Surface.h"

#include <QtWidgets/QAbstractButton>

namespace dv {

// The tappable base of the kit's buttons: a click (mouse or keyboard) emits
// tapped(), a press shows a light ink over the shape.
class TapArea : public QAbstractButton {
    Q_OBJECT
public:
    explicit TapArea(QWidget *parent = nullptr);

    void setTapFeedback(bool on) { m_feedback = on; }

Q_SIGNALS:
    // The user tapped the area; never emitted while it is disabled.
    void tapped();

protected:
    // Draws the pressed ink inside the shape.
    void paintInk(QPainter &painter, const QPainterPath &shape, const QColor &ink = QColor(0, 0, 0)) const;
    void paintEvent(QPaintEvent *) override {}
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_feedback = true;
    bool m_hovered = false;
};

} // namespace dv
