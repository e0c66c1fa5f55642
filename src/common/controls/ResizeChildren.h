#pragma once

class QWidget;

namespace dv {

// Shows a child made in its parent's resizeEvent. Qt's grab() and render() hand a hidden
// widget its pending resize with the widget's updates switched off for that moment, and
// give them back to that widget alone: a child made in the event takes the switched-off
// updates over and would never paint. Such a child gets its updates back once the event
// is over (a child whose updates were switched off on purpose keeps them off).
void showChildMadeInResize(QWidget *child);

} // namespace dv
