#pragma once

#include "common/icons/AppIcon.h"
#include "common/theme/ThemeColor.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

class QWidget;

namespace dv {

class AppDialog;

// A notice with one button: the title over an optional large icon, the text centred
// and a full-width button that closes the notice and then runs its action.
struct InfoDialog {
    static constexpr double kWidth = 550;
    static constexpr double kIconSize = 120;
    static constexpr double kButtonHeight = 55;

    QString title;
    QString text;
    // The header's icon; "information" when unset.
    std::optional<AppIcon> headerIcon;
    std::optional<AppIcon> icon;
    ThemeColor iconColor = PaletteSlot::accent;
    QString buttonLabel;
    std::function<void()> action;

    // Opens over the window of the context and returns at once; a tap outside closes it.
    static AppDialog *show(InfoDialog dialog, QWidget *context);
};

} // namespace dv
