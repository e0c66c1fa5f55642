#include "common/dialogs/FileDialogs.h"

#include <QtWidgets/QFileDialog>

#include <algorithm>

namespace dv {

void fitFileDialog(QFileDialog *dialog)
{
    constexpr int kWidth = 760;
    constexpr int kHeight = 480;
    dialog->resize(std::max(dialog->width(), kWidth), std::max(dialog->height(), kHeight));
}

} // namespace dv
