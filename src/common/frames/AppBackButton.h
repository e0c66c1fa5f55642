#pragma once

#include "common/controls/TapArea.h"
#include "common/theme/ThemeColor.h"

namespace dv {

// The back or close control of dialogs, sheets and some page headers: with its
// label, "بازگشت" and a back chevron; without it, a close cross. A tap emits tapped().
class AppBackButton : public TapArea {
    Q_OBJECT
public:
    explicit AppBackButton(ThemeColor color = PaletteSlot::accent, bool label = false, QWidget *parent = nullptr);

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
