#pragma once

class QAbstractScrollArea;

namespace dv {

// Thin rounded scroll bars in the palette's colours, following the appearance.
void styleKitScrollBars(QAbstractScrollArea *area);

} // namespace dv
