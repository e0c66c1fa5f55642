/*
 * Makes the close and minimise buttons of a desktop tab, for the row here and for other bars. Both
 * make functions pass their action to tabButton(), which gives the shared look and connects the
 * tap. The row reads the multi-window mode once, at construction, and stays empty if it is off
 * then.
 */
#include "common/frames/TabWindowButtons.h"

#include "common/controls/Buttons.h"
#include "common/desktop/AppGlobals.h"
#include "common/routing/TabActions.h"

#include <QtWidgets/QHBoxLayout>

namespace dv {

namespace {

template<class Action>
AppIconButton *tabButton(const QString &icon, const ThemeColor &color, Action action, QWidget *parent)
{
    AppIconButton::Options options;
    options.radius = 20;
    options.background = QColor(0, 0, 0, 0);
    options.icon = AppIcon::mdi(icon);
    options.iconSize = 22;
    options.iconColor = color;
    auto *button = new AppIconButton(options, parent);
    QObject::connect(button, &TapArea::tapped, button, std::move(action));
    return button;
}

} // namespace

AppIconButton *makeTabCloseButton(QWidget *context, const ThemeColor &color, QWidget *parent)
{
    // The context may be another widget than the button's parent and may go first; a tap then does
    // nothing.
    QPointer<QWidget> page(context);
    return tabButton(QStringLiteral("closeBox"), color, [page] {
        if (page)
            closeCurrentTab(page);
    }, parent);
}

AppIconButton *makeTabMinimizeButton(QWidget *context, const ThemeColor &color, QWidget *parent)
{
    QPointer<QWidget> page(context);
    return tabButton(QStringLiteral("windowMinimize"), color, [page] {
        if (page)
            minimizeCurrentTab(page);
    }, parent);
}

TabWindowButtons::TabWindowButtons(ThemeColor iconColor, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (!AppGlobals::multiWindowMode())
        return;
    m_close = makeTabCloseButton(this, iconColor, this);
    m_minimize = makeTabMinimizeButton(this, iconColor, this);
    row->addWidget(m_close);
    row->addWidget(m_minimize);
}

QSize TabWindowButtons::sizeHint() const
{
    // A null close button marks a row built with the mode off; its zero hint asks a layout for no
    // room.
    return m_close ? QWidget::sizeHint() : QSize(0, 0);
}

} // namespace dv
