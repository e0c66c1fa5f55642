#pragma once

#include <QtCore/QPointF>

#include <qcoro/qcorotask.h>

class QWidget;

namespace dv {

// What a system back action does while desktop tabs are shown. True lets it through
// (the enclosing route or window may close); false means it was dealt with: the
// current tab went back a page, or a tab on its first page was closed.
QCoro::Task<bool> handleBackButton(QWidget *context);

// Closes the tab the page belongs to; nothing outside a tab.
void closeCurrentTab(QWidget *context);
// Minimises the tab the page belongs to toward its button in the bottom bar;
// nothing outside a tab.
void minimizeCurrentTab(QWidget *context);

// Leaves the page's route: its navigator goes back a page.
void leaveRoute(QWidget *context);
// A screen whose state says close: it leaves its route when its navigator can go
// back, otherwise it closes the desktop tab it fills.
void closeScreen(QWidget *context);

// The centre of a tab's button in the shell's bottom bar, toward which it shrinks.
QPointF minimizeTarget(int tabPosition, double windowHeight);

} // namespace dv
