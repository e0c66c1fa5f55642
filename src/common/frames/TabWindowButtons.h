#pragma once

#include "common/theme/ThemeColor.h"

#include <QtWidgets/QWidget>

namespace dv {

class AppIconButton;

// The close and minimise buttons of the desktop tab a page belongs to; nothing
// while the multi-window mode is off.
class TabWindowButtons : public QWidget {
    Q_OBJECT
public:
    explicit TabWindowButtons(ThemeColor iconColor = PaletteSlot::headerIcon, QWidget *parent = nullptr);

    AppIconButton *closeButton() const { return m_close; }
    AppIconButton *minimizeButton() const { return m_minimize; }
    QSize sizeHint() const override;

private:
    AppIconButton *m_close = nullptr;
    AppIconButton *m_minimize = nullptr;
};

// The two tab buttons as the header bar and these buttons draw them.
AppIconButton *makeTabCloseButton(QWidget *context, const ThemeColor &color, QWidget *parent);
AppIconButton *makeTabMinimizeButton(QWidget *context, const ThemeColor &color, QWidget *parent);

} // namespace dv
