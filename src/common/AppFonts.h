#pragma once

#include <QtCore/QString>

namespace dv {

// The bundled fonts. The interface asks for the family "IranBakhFarsi"; it
// resolves to the bundled Vazirmatn.
class AppFonts {
public:
    static constexpr const char16_t *kFamily = u"IranBakhFarsi";
    static constexpr const char16_t *kMaterialDesignIcons = u"Material Design Icons";
    static constexpr const char16_t *kMaterialIcons = u"Material Icons";

    // Registers the fonts once; returns false when a bundled font could not be loaded.
    static bool registerBundled();
};

} // namespace dv
