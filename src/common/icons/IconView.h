#pragma once

#include "common/icons/AppIcon.h"

#include <QtWidgets/QWidget>

namespace dv {

// A glyph of an icon font in its size and colour, centred in the widget.
class IconView : public QWidget {
    Q_OBJECT
public:
    IconView(AppIcon icon, double size, ThemeColor color, QWidget *parent = nullptr);

    void setIcon(const AppIcon &icon);
    void setColor(const ThemeColor &color);
    AppIcon icon() const { return m_icon; }
    QColor color() const { return m_color.resolve(); }
    double iconSize() const { return m_size; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon m_icon;
    double m_size;
    ThemeColor m_color;
};

} // namespace dv
