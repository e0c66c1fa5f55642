#pragma once

#include "common/controls/TapArea.h"
#include "common/theme/ThemeColor.h"

namespace dv {

// The back control of dialogs and sheets: with the label, "بازگشت" followed by
// a back chevron; without it, a close cross. Both in the accent colour unless told.
class BackControl : public TapArea {
    Q_OBJECT
public:
    BackControl(bool withLabel, std::function<void()> onTap, ThemeColor color = PaletteSlot::accent,
                QWidget *parent = nullptr);
    bool hasLabel() const { return m_label; }
    static QString labelText() { return QStringLiteral("بازگشت"); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_label;
    ThemeColor m_color;
};

} // namespace dv
