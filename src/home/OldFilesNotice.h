#pragma once

#include "repositories/AccessRights.h"

#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

namespace dv {

class StepHintState;

// The bell that slides in from the page's edge in two steps and counts the old files;
// a tap opens their list.
class OldFilesNotice : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 120;
    static constexpr int kHeight = 40;
    static constexpr int kMoveMs = 300;

    OldFilesNotice(int count, AccessRights rights, QWidget *parent = nullptr);

    QString countText() const;
    int step() const;
    // The box's offset from the area's edge for a step: out of sight, then in, then back a little.
    static int offsetOfStep(int step);
    double offset() const { return m_offset; }
    QSize sizeHint() const override { return QSize(kWidth, kHeight); }

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    void openList();

    int m_count;
    AccessRights m_rights;
    StepHintState *m_steps;
    QWidget *m_box;
    double m_offset;
    QVariantAnimation m_move;
};

} // namespace dv
