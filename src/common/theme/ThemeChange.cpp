/*
 * Carries a change of appearance to the widgets through one event type registered at run time.
 * broadcastThemeChange() first sets the palette of Qt's dialogs and then sends the event to each
 * widget in turn. Code that styles a widget from outside hooks in through followTheme(), whose
 * event filter runs a callback whenever that widget receives the event; fillBackground() is built
 * on it. The new palette has to be loaded before the broadcast, since the callbacks read the
 * colours while it runs.
 */
#include "ThemeChange.h"

#include "common/theme/AppPalette.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace dv {

QEvent::Type themeChangeEventType()
{
    // Each call of registerEventType() hands out a new number, so it is made once, on first use,
    // and kept. A second registration would give a type that isThemeChange() does not recognise.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

namespace {

// Watches one widget for ThemeChange on behalf of code that styles it from outside.
class ThemeFollower : public QObject {
public:
    // The widget becomes the follower's parent, so the follower is deleted with it and the
    // callback ends there.
    ThemeFollower(QWidget *widget, std::function<void()> apply) : QObject(widget), m_apply(std::move(apply))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (isThemeChange(event) && watched == parent())
            m_apply();
        // False passes the event on, so the widget's own event() and its other followers see it
        // too.
        return false;
    }

private:
    std::function<void()> m_apply;
};

} // namespace

void followTheme(QWidget *widget, std::function<void()> apply)
{
    // The first run comes before the move, which leaves `apply` without a usable function.
    apply();
    new ThemeFollower(widget, std::move(apply));
}

void fillBackground(QWidget *widget, const ThemeColor &colour)
{
    widget->setAutoFillBackground(true);
    // The lambda can hold the bare pointer because its follower is a child of this same widget.
    followTheme(widget, [widget, colour] {
        QPalette palette = widget->palette();
        // Resolved on each run, not once at capture, so a slot gives the tone of the new
        // appearance. The other roles stay as the widget has them.
        palette.setColor(QPalette::Window, colour.resolve());
        widget->setPalette(palette);
    });
}

QPalette systemDialogPalette()
{
    if (!isDarkMode())
        return QGuiApplication::palette();
    const auto c = [](PaletteSlot slot) { return AppPalette::color(slot); };
    QPalette palette;
    palette.setColor(QPalette::Window, c(PaletteSlot::panel));
    palette.setColor(QPalette::WindowText, c(PaletteSlot::text));
    palette.setColor(QPalette::Base, c(PaletteSlot::card));
    palette.setColor(QPalette::AlternateBase, c(PaletteSlot::background));
    palette.setColor(QPalette::Text, c(PaletteSlot::text));
    palette.setColor(QPalette::PlaceholderText, c(PaletteSlot::hint));
    palette.setColor(QPalette::Button, c(PaletteSlot::background));
    palette.setColor(QPalette::ButtonText, c(PaletteSlot::text));
    palette.setColor(QPalette::BrightText, AppPalette::white());
    palette.setColor(QPalette::Highlight, c(PaletteSlot::highlight));
    palette.setColor(QPalette::HighlightedText, AppPalette::white());
    palette.setColor(QPalette::Link, c(PaletteSlot::accent));
    palette.setColor(QPalette::ToolTipBase, c(PaletteSlot::panel));
    palette.setColor(QPalette::ToolTipText, c(PaletteSlot::text));
    // The bevels of frames and buttons, around the panel's tone.
    const QColor panel = c(PaletteSlot::panel);
    // lighter() multiplies the HSV value and darker() divides it, by percent: a panel of value 50
    // gives about 80, 65, 38 and 31 for the four bevels.
    palette.setColor(QPalette::Light, panel.lighter(160));
    palette.setColor(QPalette::Midlight, panel.lighter(130));
    palette.setColor(QPalette::Mid, panel.darker(130));
    palette.setColor(QPalette::Dark, panel.darker(160));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0));
    // The calls above set a role for all colour groups at once, so the disabled tones have to come
    // after them or be overwritten.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, c(PaletteSlot::hint));
    return palette;
}

void broadcastThemeChange()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // Every dialog of Qt's own derives from QDialog; the application's dialogs do not.
    QApplication::setPalette(systemDialogPalette(), "QDialog");
    // A widget's restyling may make or delete others: walk a guarded copy.
    const QWidgetList widgets = QApplication::allWidgets();
    // A QPointer turns null when its widget is deleted, which a plain pointer in the list would
    // not show.
    QList<QPointer<QWidget>> guarded;
    guarded.reserve(widgets.size());
    for (QWidget *widget : widgets)
        guarded.append(widget);
    // One event on the stack serves all widgets, because sendEvent() returns only after delivery
    // and does not take ownership.
    QEvent event(themeChangeEventType());
    for (const QPointer<QWidget> &widget : guarded) {
        if (!widget)
            continue;
        QCoreApplication::sendEvent(widget, &event);
        // Checked again, as the handler that just ran may have deleted this very widget.
        if (widget)
            widget->update();
    }
}

} // namespace dv
