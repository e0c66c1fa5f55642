/*
 * Maps a shade number to one of the ten colours of a swatch and defines the swatches as static
 * constants. A call to shade() turns the number into an array index and reads the colour at that
 * place; a number outside the scale ends at index 5, the same entry primary() shows. The table is
 * written as plain RRGGBB literals, and o() adds the opaque alpha byte to each. The order inside a
 * row matters, because the index is computed and no entry carries its own shade number.
 */
#include "MaterialSwatch.h"

namespace dv {

QColor MaterialSwatch::shade(int shade) const
{
    // Integer division gives the place in the row: 50 is index 0, 100 is index 1, 900 is index 9.
    // Shade 50 needs its own case because 50 / 100 would also be 0, as would any number below 100.
    const int index = shade == 50 ? 0 : shade / 100;
    // Refuses what the division would round or overrun: 250 leaves a remainder, 0 gives index 0
    // and would pass for shade 50, and 1000 gives index 10, past the end of the array.
    if (shade != 50 && (shade % 100 != 0 || index < 1 || index > 9))
        return QColor::fromRgb(shades[5]);
    // Here the index is within 0 to 9, so the cast to an unsigned type cannot wrap.
    return QColor::fromRgb(shades[static_cast<size_t>(index)]);
}

namespace {
constexpr QRgb o(QRgb rgb)
{
    // A QRgb is laid out as AARRGGBB, so 0xF44336 alone has alpha 0. With the alpha byte set it is
    // 0xFFF44336, opaque also for code that reads an entry of shades directly.
    return 0xFF000000u | rgb;
}
} // namespace

// clang-format off
const MaterialSwatch MaterialSwatch::red{{o(0xFFEBEE), o(0xFFCDD2), o(0xEF9A9A), o(0xE57373), o(0xEF5350), o(0xF44336), o(0xE53935), o(0xD32F2F), o(0xC62828), o(0xB71C1C)}};
// Ten values to a row, from shade 50 to shade 900: the sixth, here E91E63, is the primary. A row
// with fewer values would still compile, and its last shades would be 0.
const MaterialSwatch MaterialSwatch::pink{{o(0xFCE4EC), o(0xF8BBD0), o(0xF48FB1), o(0xF06292), o(0xEC407A), o(0xE91E63), o(0xD81B60), o(0xC2185B), o(0xAD1457), o(0x880E4F)}};
const MaterialSwatch MaterialSwatch::purple{{o(0xF3E5F5), o(0xE1BEE7), o(0xCE93D8), o(0xBA68C8), o(0xAB47BC), o(0x9C27B0), o(0x8E24AA), o(0x7B1FA2), o(0x6A1B9A), o(0x4A148C)}};
const MaterialSwatch MaterialSwatch::deepPurple{{o(0xEDE7F6), o(0xD1C4E9), o(0xB39DDB), o(0x9575CD), o(0x7E57C2), o(0x673AB7), o(0x5E35B1), o(0x512DA8), o(0x4527A0), o(0x311B92)}};
const MaterialSwatch MaterialSwatch::indigo{{o(0xE8EAF6), o(0xC5CAE9), o(0x9FA8DA), o(0x7986CB), o(0x5C6BC0), o(0x3F51B5), o(0x3949AB), o(0x303F9F), o(0x283593), o(0x1A237E)}};
const MaterialSwatch MaterialSwatch::blue{{o(0xE3F2FD), o(0xBBDEFB), o(0x90CAF9), o(0x64B5F6), o(0x42A5F5), o(0x2196F3), o(0x1E88E5), o(0x1976D2), o(0x1565C0), o(0x0D47A1)}};
const MaterialSwatch MaterialSwatch::lightBlue{{o(0xE1F5FE), o(0xB3E5FC), o(0x81D4FA), o(0x4FC3F7), o(0x29B6F6), o(0x03A9F4), o(0x039BE5), o(0x0288D1), o(0x0277BD), o(0x01579B)}};
const MaterialSwatch MaterialSwatch::cyan{{o(0xE0F7FA), o(0xB2EBF2), o(0x80DEEA), o(0x4DD0E1), o(0x26C6DA), o(0x00BCD4), o(0x00ACC1), o(0x0097A7), o(0x00838F), o(0x006064)}};
const MaterialSwatch MaterialSwatch::teal{{o(0xE0F2F1), o(0xB2DFDB), o(0x80CBC4), o(0x4DB6AC), o(0x26A69A), o(0x009688), o(0x00897B), o(0x00796B), o(0x00695C), o(0x004D40)}};
const MaterialSwatch MaterialSwatch::green{{o(0xE8F5E9), o(0xC8E6C9), o(0xA5D6A7), o(0x81C784), o(0x66BB6A), o(0x4CAF50), o(0x43A047), o(0x388E3C), o(0x2E7D32), o(0x1B5E20)}};
const MaterialSwatch MaterialSwatch::lightGreen{{o(0xF1F8E9), o(0xDCEDC8), o(0xC5E1A5), o(0xAED581), o(0x9CCC65), o(0x8BC34A), o(0x7CB342), o(0x689F38), o(0x558B2F), o(0x33691E)}};
const MaterialSwatch MaterialSwatch::lime{{o(0xF9FBE7), o(0xF0F4C3), o(0xE6EE9C), o(0xDCE775), o(0xD4E157), o(0xCDDC39), o(0xC0CA33), o(0xAFB42B), o(0x9E9D24), o(0x827717)}};
const MaterialSwatch MaterialSwatch::yellow{{o(0xFFFDE7), o(0xFFF9C4), o(0xFFF59D), o(0xFFF176), o(0xFFEE58), o(0xFFEB3B), o(0xFDD835), o(0xFBC02D), o(0xF9A825), o(0xF57F17)}};
const MaterialSwatch MaterialSwatch::amber{{o(0xFFF8E1), o(0xFFECB3), o(0xFFE082), o(0xFFD54F), o(0xFFCA28), o(0xFFC107), o(0xFFB300), o(0xFFA000), o(0xFF8F00), o(0xFF6F00)}};
const MaterialSwatch MaterialSwatch::orange{{o(0xFFF3E0), o(0xFFE0B2), o(0xFFCC80), o(0xFFB74D), o(0xFFA726), o(0xFF9800), o(0xFB8C00), o(0xF57C00), o(0xEF6C00), o(0xE65100)}};
const MaterialSwatch MaterialSwatch::deepOrange{{o(0xFBE9E7), o(0xFFCCBC), o(0xFFAB91), o(0xFF8A65), o(0xFF7043), o(0xFF5722), o(0xF4511E), o(0xE64A19), o(0xD84315), o(0xBF360C)}};
const MaterialSwatch MaterialSwatch::brown{{o(0xEFEBE9), o(0xD7CCC8), o(0xBCAAA4), o(0xA1887F), o(0x8D6E63), o(0x795548), o(0x6D4C41), o(0x5D4037), o(0x4E342E), o(0x3E2723)}};
const MaterialSwatch MaterialSwatch::grey{{o(0xFAFAFA), o(0xF5F5F5), o(0xEEEEEE), o(0xE0E0E0), o(0xBDBDBD), o(0x9E9E9E), o(0x757575), o(0x616161), o(0x424242), o(0x212121)}};
const MaterialSwatch MaterialSwatch::blueGrey{{o(0xECEFF1), o(0xCFD8DC), o(0xB0BEC5), o(0x90A4AE), o(0x78909C), o(0x607D8B), o(0x546E7A), o(0x455A64), o(0x37474F), o(0x263238)}};
// clang-format on

} // namespace dv
