#include "common/controls/ResizeChildren.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

namespace dv {

void showChildMadeInResize(QWidget *child)
{
    if (!child)
        return;
    child->show();
    if (child->updatesEnabled() || child->testAttribute(Qt::WA_ForceUpdatesDisabled))
        return;
    // The parent's updates come back when its event returns; the child's then, from the loop.
    QTimer::singleShot(0, child, [guarded = QPointer<QWidget>(child)] {
        if (guarded && !guarded->updatesEnabled() && !guarded->testAttribute(Qt::WA_ForceUpdatesDisabled))
            guarded->setUpdatesEnabled(true);
    });
}

} // namespace dv
