#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>

#include <array>
#include <optional>

namespace dv {

// One colour of notes and tasks: its tone in the light theme and in night mode.
struct NoteColorPair {
    QColor light;
    QColor night;
};

// The eleven colours of notes and tasks, by palette code (the palette's code slots, so
// that the form's dots and the cards agree).
inline constexpr int kNoteColorCount = 11;
std::array<NoteColorPair, kNoteColorCount> notePalette();

// "#" and two lower-case hexadecimal digits each of alpha (with the flag), red, green
// and blue: nine characters with alpha, seven without. Colours are stored and sent so.
QString colorToHex(const QColor &color, bool withAlpha = true);

// Turns a colour text of the earlier palette into the light tone of the pair that took
// its place; no text gives the night tone of code 1. Other texts come back as they are.
QString migrateNoteColor(const std::optional<QString> &text);

// The colour of a stored text in the current theme: a tone of the palette gives its
// pair's tone of the current theme; any other text is read as it stands (one that does
// not read as a colour gives the current tone of code 1). Texts match exactly, so only
// lower-case ones are the palette's.
QColor noteColorForTheme(const QString &text);
// The other tone of a palette text's pair (the night tone while the light theme is on,
// else the light tone); opaque white for any other text.
QColor noteColorForOtherTheme(const QString &text);

// Each of red, green and blue multiplied by the factor, rounded and capped at 255; opaque.
QColor scaleColor(const QColor &color, double factor);

// The text colour on a task's chips: the pair's dark tone in the light theme and its
// light tone in night mode when the colour is a tone of the palette, else white.
QColor chipContrastColor(const QColor &color);

} // namespace dv
