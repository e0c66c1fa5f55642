#pragma once

#include "common/theme/AppPalette.h"

#include <variant>

namespace dv {

// A colour that is either a fixed tone or a palette slot. A slot is looked up
// whenever the colour is drawn, so widgets follow a change of appearance.
class ThemeColor {
public:
    ThemeColor(PaletteSlot slot) : m_value(slot) {}            // NOLINT: implicit on purpose
    ThemeColor(const QColor &fixed) : m_value(fixed) {}        // NOLINT
    ThemeColor(Qt::GlobalColor fixed) : m_value(QColor(fixed)) {} // NOLINT

    QColor resolve() const
    {
        if (const auto *slot = std::get_if<PaletteSlot>(&m_value))
            return AppPalette::color(*slot);
        return std::get<QColor>(m_value);
    }
    bool isSlot() const { return std::holds_alternative<PaletteSlot>(m_value); }
    bool operator==(const ThemeColor &other) const { return m_value == other.m_value; }

private:
    std::variant<PaletteSlot, QColor> m_value;
};

} // namespace dv
