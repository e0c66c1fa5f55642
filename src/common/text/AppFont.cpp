#include "AppFont.h"

#include "common/AppFonts.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

namespace dv {

QFont appFont(double pixelSize, bool bold, const QString &family)
{
    QFont font(family.isEmpty() ? QString::fromUtf16(AppFonts::kFamily) : family);
    // Point sizes keep fractions; convert so the size is in logical pixels.
    const auto *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    font.setPointSizeF(pixelSize * 72.0 / dpi);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace dv
