/*
 * Maps stored colour codes, labels and hex texts to colours. Labels pass through
 * presetIndexOfLabel into the list of accentPalettes, and the shade then depends on the use and
 * the appearance. The appearance is read from the flag on each call, so these results follow
 * setDarkMode at once, whereas AppPalette slots wait for a load.
 */
#include "ColorCodes.h"

#include "common/theme/AppPalette.h"

#include <algorithm>
#include <cmath>

namespace dv {

namespace {

int channel(double value)
{
    return std::clamp(static_cast<int>(std::lround(value)), 0, 255);
}

// The preset index of a colour label: red, deep purple, green, orange, deep orange; blue otherwise.
int presetIndexOfLabel(int label)
{
    switch (label) {
    case 1: return 1;
    case 2: return 5;
    case 4: return 2;
    case 5: return 4;
    case 6: return 6;
    default: return 0;
    }
}

} // namespace

QColor swatchForColorCode(int code)
{
    // Codes start at 1 and the array at 0, so code 1 is red and code 19 blueGrey.
    static const MaterialSwatch *const kSwatches[] = {
        &MaterialSwatch::red,       &MaterialSwatch::pink,   &MaterialSwatch::purple,     &MaterialSwatch::deepPurple,
        &MaterialSwatch::indigo,    &MaterialSwatch::blue,   &MaterialSwatch::lightBlue,  &MaterialSwatch::cyan,
        &MaterialSwatch::teal,      &MaterialSwatch::green,  &MaterialSwatch::lightGreen, &MaterialSwatch::lime,
        &MaterialSwatch::yellow,    &MaterialSwatch::amber,  &MaterialSwatch::orange,     &MaterialSwatch::deepOrange,
        &MaterialSwatch::brown,     &MaterialSwatch::grey,   &MaterialSwatch::blueGrey};
    if (code == 20)
        return QColor(0, 0, 0);
    if (code < 1 || code > 19)
        return MaterialSwatch::blue.shade(600);
    return kSwatches[code - 1]->shade(600);
}

QList<AccentPreset> accentPalettes()
{
    // The order matters: presetIndexOfLabel refers to these entries by position, so a new one
    // belongs at the end.
    return {
        {MaterialSwatch::blue}, {MaterialSwatch::red},        {MaterialSwatch::green},
        {MaterialSwatch::purple}, {MaterialSwatch::orange},   {MaterialSwatch::deepPurple},
        {MaterialSwatch::deepOrange}, {MaterialSwatch::teal}, {MaterialSwatch::pink},
    };
}

QColor labelSwatchShade(int label)
{
    return accentPalettes().at(presetIndexOfLabel(label)).swatch.shade(200);
}

QColor accentColorForCode(int label)
{
    const auto swatch = accentPalettes().at(presetIndexOfLabel(label)).swatch;
    if (!isDarkMode())
        return swatch.shade(50);
    // Labels without a case here, such as 3, are the ones that fell back to blue above.
    switch (label) {
    case 1: return darkenColor(swatch.shade(300), 0.5);
    case 2:
    case 4:
    case 5: return darkenColor(swatch.shade(200), 0.6);
    case 6: return darkenColor(swatch.shade(400), 0.5);
    default: return darkenColor(swatch.shade(500), 0.6);
    }
}

QColor fileBackgroundColor(int label, const FileCardLook &look)
{
    if (isDarkMode())
        return AppPalette::background();
    // A missing template shade and one that can't be parsed both end in the same light blue.
    if (!look.fileColor)
        return colorFromHex(look.templateShade50.value_or(QStringLiteral("#e3f2fd"))).value_or(QColor(0xE3, 0xF2, 0xFD));
    return accentColorForCode(label);
}

std::optional<QColor> colorFromHex(const QString &text)
{
    QString digits = text;
    // Six digits, or seven characters with the hash, carry no alpha, so an opaque one is put in
    // front: #e3f2fd becomes ff#e3f2fd, then ffe3f2fd. Eight digits are read as alpha, red, green,
    // blue.
    if (digits.size() == 6 || digits.size() == 7)
        digits.prepend(QStringLiteral("ff"));
    const auto hash = digits.indexOf(u'#');
    if (hash >= 0)
        digits.remove(hash, 1);
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    // toUInt accepts a leading sign, which is no part of a colour.
    if (!ok || digits.startsWith(u'+') || digits.startsWith(u'-'))
        return std::nullopt;
    return QColor::fromRgba(value);
}

std::optional<QColor> colorFromHexScaled(const QString &text, double factor)
{
    QString digits = text;
    digits.remove(u'#');
    if (digits.size() < 6)
        return std::nullopt;
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const auto part = digits.mid(i * 2, 2);
        rgb[i] = part.toInt(&ok, 16);
        if (!ok || part.startsWith(u'+') || part.startsWith(u'-'))
            return std::nullopt;
    }
    // With factor 0.5, #e3f2fd gives 114, 121, 127: halves round up, and channel caps larger
    // factors at 255.
    return QColor(channel(rgb[0] * factor), channel(rgb[1] * factor), channel(rgb[2] * factor));
}

QColor lightenColor(const QColor &color, double factor)
{
    // Moves each channel by a share of its distance to 255: factor 0 keeps the colour, 1 gives
    // white. Alpha isn't carried over.
    const auto up = [factor](int c) { return channel(c + (255 - c) * factor); };
    return QColor(up(color.red()), up(color.green()), up(color.blue()));
}

QColor darkenColor(const QColor &color, double factor)
{
    const auto down = [factor](int c) { return channel(c * (1.0 - factor)); };
    return QColor(down(color.red()), down(color.green()), down(color.blue()));
}

bool hasConvertibleCondition(const DetailValueReader &detailValue)
{
    // The reader is tested before the call, so an empty one gives false.
    return detailValue && detailValue(QStringLiteral("722"), QStringLiteral("condition")) == u"true";
}

} // namespace dv
