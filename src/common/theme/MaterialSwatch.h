#pragma once

#include <QtGui/QColor>

#include <array>

namespace dv {

// One colour of the Material Design 2014 palette: the ten shades 50 to 900.
struct MaterialSwatch {
    std::array<QRgb, 10> shades;

    // shade is one of 50, 100, 200, ... 900; any other value gives shade 500.
    QColor shade(int shade) const;
    // The swatch's own colour, its shade 500.
    QColor primary() const { return shade(500); }
    bool operator==(const MaterialSwatch &other) const { return shades == other.shades; }

    static const MaterialSwatch red, pink, purple, deepPurple, indigo, blue, lightBlue, cyan, teal, green, lightGreen,
        lime, yellow, amber, orange, deepOrange, brown, grey, blueGrey;
};

} // namespace dv
