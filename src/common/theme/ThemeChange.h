#pragma once

#include "common/theme/ThemeColor.h"

#include <QtCore/QEvent>
#include <QtGui/QPalette>

#include <functional>

class QWidget;

namespace dv {

// How a change of appearance reaches the widgets: after every palette load each
// widget of the application receives one ThemeChange event and is repainted.
//  - A widget that reads AppPalette (or resolves a ThemeColor) while painting
//    needs nothing more.
//  - A widget that keeps colours outside paintEvent (a style sheet, a child's
//    QPalette, a cached picture) applies them again on the event:
//        bool MyWidget::event(QEvent *event)
//        {
//            if (isThemeChange(event))
//                restyle();
//            return QWidget::event(event);
//        }
//  - Code that styles a widget it did not make uses followTheme().
// An event of its own rather than QEvent::PaletteChange: restyling often sets a
// QPalette, which would send PaletteChange again.
QEvent::Type themeChangeEventType();
inline bool isThemeChange(const QEvent *event)
{
    return event->type() == themeChangeEventType();
}

// Runs `apply` now and again on every ThemeChange of the widget, for as long as
// the widget lives.
void followTheme(QWidget *widget, std::function<void()> apply);

// Fills the widget's background with the colour, in whichever appearance is
// current: for plain widgets and scroll viewports that paint nothing themselves.
void fillBackground(QWidget *widget, const ThemeColor &colour);

// The colours of Qt's own dialogs (files, printing): in the dark appearance made from
// the palette's slots, in the light one the toolkit's own.
QPalette systemDialogPalette();

// Gives Qt's own dialogs the current appearance, sends ThemeChange to every widget and
// repaints them all; loadPaletteColors() calls it.
void broadcastThemeChange();

} // namespace dv
