#include "ThemeChange.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace dv {

QEvent::Type themeChangeEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

namespace {

// Watches one widget for ThemeChange on behalf of code that styles it from outside.
class ThemeFollower : public QObject {
public:
    ThemeFollower(QWidget *widget, std::function<void()> apply) : QObject(widget), m_apply(std::move(apply))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (isThemeChange(event) && watched == parent())
            m_apply();
        return false;
    }

private:
    std::function<void()> m_apply;
};

} // namespace

void followTheme(QWidget *widget, std::function<void()> apply)
{
    apply();
    new ThemeFollower(widget, std::move(apply));
}

void fillBackground(QWidget *widget, const ThemeColor &colour)
{
    widget->setAutoFillBackground(true);
    followTheme(widget, [widget, colour] {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, colour.resolve());
        widget->setPalette(palette);
    });
}

void broadcastThemeChange()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // A widget's restyling may make or delete others: walk a guarded copy.
    const QWidgetList widgets = QApplication::allWidgets();
    QList<QPointer<QWidget>> guarded;
    guarded.reserve(widgets.size());
    for (QWidget *widget : widgets)
        guarded.append(widget);
    QEvent event(themeChangeEventType());
    for (const QPointer<QWidget> &widget : guarded) {
        if (!widget)
            continue;
        QCoreApplication::sendEvent(widget, &event);
        if (widget)
            widget->update();
    }
}

} // namespace dv
