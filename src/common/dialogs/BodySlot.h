#pragma once

#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace dv {

// Puts a freshly built body where the old one stood in a dialog's or sheet's column.
// The old body is deleted later: its own handler may be what asked for the rebuild.
inline void replaceBody(QVBoxLayout *column, QWidget *&body, QWidget *built)
{
    if (body) {
        column->replaceWidget(body, built);
        body->hide();
        body->deleteLater();
    } else {
        column->addWidget(built);
    }
    body = built;
    body->show();
}

} // namespace dv
