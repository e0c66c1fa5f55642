#pragma once

#include "common/controls/TapArea.h"
#include "common/theme/ThemeColor.h"

#include <functional>

namespace dv {

// The back or close control of dialogs, sheets and some page headers: with its
// label, "بازگشت" and a back chevron; without it, a close cross.
class AppBackButton : public TapArea {
    Q_OBJECT
public:
    explicit AppBackButton(std::function<void()> onTap, ThemeColor color = PaletteSlot::accent, bool label = false,
                           QWidget *parent = nullptr);

    bool hasLabel() const { return m_label; }
    QString labelText() const;
    QColor color() const { return m_color.resolve(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ThemeColor m_color;
    bool m_label;
};

} // namespace dv
