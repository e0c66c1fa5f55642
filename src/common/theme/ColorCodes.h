#pragma once

#include "common/theme/MaterialSwatch.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <optional>

namespace dv {

// A file-card design preset: a swatch and the two text colours of the card.
struct AccentPreset {
    MaterialSwatch swatch;
    QString textColor = QStringLiteral("000000");
    QString titleColor = QStringLiteral("626365");
};

// Shade 600 of the swatch of a binder (or task-bar) colour code 1 to 20.
QColor swatchForColorCode(int code);
// Shade 200 of the preset that belongs to a file's colour label.
QColor labelSwatchShade(int label);
// The tint of a colour label in the current appearance.
QColor accentColorForCode(int label);
// A new list of the nine file-card presets each time.
QList<AccentPreset> accentPalettes();

// What the file background needs of the settings loaded at start-up.
struct FileCardLook {
    bool fileColor = true;                  // cards take the colour of their label
    std::optional<QString> templateShade50; // the chosen design's shade 50, when one is set
};
QColor fileBackgroundColor(int label, const FileCardLook &look);

// #RRGGBB, RRGGBB, #AARRGGBB or AARRGGBB; none for a text that is not hexadecimal.
std::optional<QColor> colorFromHex(const QString &text);
// #RRGGBB with each channel multiplied by the factor (capped at 255); none for a
// text that is not hexadecimal or has fewer than six digits.
std::optional<QColor> colorFromHexScaled(const QString &text, double factor);
QColor lightenColor(const QColor &color, double factor);
QColor darkenColor(const QColor &color, double factor);

// Whether the file's condition toggle 722 is on; detailValue answers the file's
// detail value for a key and group ("true" when a toggle is on).
using DetailValueReader = std::function<QString(const QString &key, const QString &group)>;
bool hasConvertibleCondition(const DetailValueReader &detailValue);

// The value of the first filter entry that matches group.key (or group with an
// input of that key when nested); false, not an empty value, when none matches or
// the matching entry has no value. Entry exposes key, inputKey and value (optional).
template<class Entries>
QVariant findFilterValue(const Entries &entries, const QString &key, const QString &group, bool nested = false)
{
    const QString joined = group + u'.' + key;
    for (const auto &entry : entries) {
        const bool match = nested ? (entry.key == group && entry.inputKey == key) : entry.key == joined;
        if (!match)
            continue;
        if (!entry.value)
            return QVariant(false);
        return QVariant::fromValue(*entry.value);
    }
    return QVariant(false);
}

} // namespace dv
