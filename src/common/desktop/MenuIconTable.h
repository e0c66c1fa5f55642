#pragma once

#include "common/icons/AppIcon.h"

#include <optional>

namespace dv {

// The icons of desktop tabs opened with the kind "icon", by their key; none for
// a key outside the table.
std::optional<AppIcon> menuIcon(const QString &key);

// The picture a tab of another kind shows (an asset file); empty for the kind "icon".
QString tabPicture(const QString &iconKind, const QString &iconKey);

} // namespace dv
