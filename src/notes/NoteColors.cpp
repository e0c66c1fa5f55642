/*
 * Maps between stored colour texts and the palette's pairs of light and night tones. Lookups
 * compare texts exactly, through a search that yields a palette code or -1, and the code then
 * leads to the tone wanted. The palette is read anew from AppPalette at each lookup, so nothing
 * here is cached.
 */
#include "notes/NoteColors.h"

#include "common/theme/AppPalette.h"
#include "common/theme/ColorCodes.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// Leaves alpha out, so palette tones are compared as seven characters; a nine-character text with
// alpha never matches one.
QString hexOf(const QColor &color) { return colorToHex(color, false); }

// The palette code whose tone (light or night) is exactly the text, or -1.
int codeOfTone(const QString &text, bool night)
{
    const auto palette = notePalette();
    for (int code = 0; code < kNoteColorCount; ++code) {
        const NoteColorPair &pair = palette[std::size_t(code)];
        if (hexOf(night ? pair.night : pair.light) == text)
            return code;
    }
    return -1;
}

int codeOfEitherTone(const QString &text)
{
    // The light column is searched first, so a text found in both columns takes the code of its
    // light tone.
    const int light = codeOfTone(text, false);
    return light >= 0 ? light : codeOfTone(text, true);
}

} // namespace

std::array<NoteColorPair, kNoteColorCount> notePalette()
{
    std::array<NoteColorPair, kNoteColorCount> palette;
    for (int code = 0; code < kNoteColorCount; ++code) {
        // Relies on the code slots following codeColor0 without a gap, in palette order.
        const auto slot = PaletteSlot(int(PaletteSlot::codeColor0) + code);
        palette[std::size_t(code)] = {AppPalette::lightValue(slot), AppPalette::darkValue(slot)};
    }
    return palette;
}

QString colorToHex(const QColor &color, bool withAlpha)
{
    // Pads to two digits: 10 gives "0a", not "a", which keeps the text's length fixed.
    const auto two = [](int value) { return QString::number(value, 16).rightJustified(2, u'0'); };
    QString out = u"#"_s;
    if (withAlpha)
        out += two(color.alpha());
    return out + two(color.red()) + two(color.green()) + two(color.blue());
}

QString migrateNoteColor(const std::optional<QString> &text)
{
    if (!text)
        return u"#274255"_s;
    struct Migration {
        QStringView from;
        QStringView to;
    };
    static constexpr Migration kEarlier[] = {
        {u"#b2ebf2", u"#b4ded4"}, {u"#80deea", u"#b4ded4"}, {u"#bbdefb", u"#afccdc"}, {u"#90caf9", u"#afccdc"},
        {u"#e1bee7", u"#d3bfdb"}, {u"#ce93d8", u"#d3bfdb"}, {u"#c8e6c9", u"#e2f6d3"}, {u"#a5d6a7", u"#e2f6d3"},
        {u"#ffcdd2", u"#f9afa8"}, {u"#ef9a9a", u"#f9afa8"}, {u"#fff9c4", u"#fff8b9"}, {u"#fff59d", u"#fff8b9"},
    };
    // Two earlier texts can share one successor: "#b2ebf2" and "#80deea" both become "#b4ded4".
    for (const Migration &m : kEarlier) {
        if (*text == m.from)
            return m.to.toString();
    }
    return *text;
}

QColor noteColorForTheme(const QString &text)
{
    // A tone of the other theme's column turns into its pair's tone of this one.
    const int code = codeOfTone(text, !isDarkMode());
    // In night mode the search covers the light tones, so the light tone of code 3 comes back as
    // its night tone. A text already in the current theme's column usually finds no code and is
    // parsed below.
    if (code >= 0)
        return paletteColorForCode(code);
    if (const auto parsed = colorFromHex(text))
        return *parsed;
    return paletteColorForCode(1);
}

QColor noteColorForOtherTheme(const QString &text)
{
    const int code = codeOfEitherTone(text);
    if (code < 0)
        return AppPalette::white();
    const NoteColorPair pair = notePalette()[std::size_t(code)];
    return isDarkMode() ? pair.light : pair.night;
}

QColor scaleColor(const QColor &color, double factor)
{
    // For example, 101 at factor 0.5 rounds to 51, and 200 at 1.5 is 300, capped to 255.
    const auto scaled = [factor](int channel) { return std::min(255, int(std::lround(channel * factor))); };
    return QColor(scaled(color.red()), scaled(color.green()), scaled(color.blue()));
}

QColor chipContrastColor(const QColor &color)
{
    return noteColorForOtherTheme(hexOf(color));
}

} // namespace dv
