/*
 * Builds one style sheet for both scroll bars of an area around the palette's hint colour, and
 * hands the step that applies it to followTheme.
 */
#include "ScrollStyle.h"

#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"

#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>

namespace dv {

void styleKitScrollBars(QAbstractScrollArea *area)
{
    const auto apply = [area] {
        // The colour goes in as a fixed name, so a new palette needs the sheet built again. An 8
        // px bar less its 2 px margins leaves a 4 px handle, whose ends the 2 px radius rounds
        // fully.
        const QString style = QStringLiteral(
                                  "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
                                  "QScrollBar::handle:vertical { background: %1; border-radius: 2px; min-height: 24px; }"
                                  "QScrollBar:horizontal { background: transparent; height: 8px; margin: 2px; }"
                                  "QScrollBar::handle:horizontal { background: %1; border-radius: 2px; min-width: 24px; }"
                                  "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
                                  "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
                                  .arg(AppPalette::hint().name());
        area->verticalScrollBar()->setStyleSheet(style);
        area->horizontalScrollBar()->setStyleSheet(style);
    };
    followTheme(area, apply);
}

} // namespace dv
