#pragma once

#include "common/theme/Motion.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace dv {

// The frame around the grid of a list of rows: the grid fills the whole area and
// is clipped at its edges. Rows are not dragged into a new order; the drag
// settings are kept for the lists that pass them.
class AnimatedReorderList : public QWidget {
    Q_OBJECT
public:
    struct DragSettings {
        int durationMs = 400;
        QEasingCurve curve = cubicCurve(0.35, 0.91, 0.33, 0.97);
    };
    struct Options {
        QWidget *child = nullptr; // taken over by the list
        QWidget *scrollArea = nullptr;
        bool reverse = false;
        bool shrinkWrap = false;
        bool dragEnabled = false;
        DragSettings drag;
    };

    explicit AnimatedReorderList(Options options, QWidget *parent = nullptr);
    // A parent that draws again: a new child replaces the old one.
    void setConfiguration(Options options);

    QWidget *child() const { return m_child; }
    const Options &options() const { return m_options; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void adopt();

    Options m_options;
    QPointer<QWidget> m_child;
};

} // namespace dv
