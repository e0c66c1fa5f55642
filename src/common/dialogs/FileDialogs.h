#pragma once

class QFileDialog;

namespace dv {

// Qt's own open-file dialog opens too narrow for its Persian column titles (the last one
// is cut off behind a scroll bar): it is widened to a size that holds them all.
void fitFileDialog(QFileDialog *dialog);

} // namespace dv
