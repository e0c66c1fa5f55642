/*
 * Paints a tiled picture blended with a palette colour behind a thread. Loading fills m_tile, the
 * untinted picture; retint() derives m_tinted from it, and painting uses only m_tinted. A new
 * colour code therefore needs just another retint, while a theme change drops both pictures and
 * loads again. Until a picture is there, the plain background colour is painted.
 */
#include "messages/thread/ThreadWallpaper.h"

#include "common/assets/AssetImage.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "common/theme/ThemeColor.h"

#include <QtCore/QPointer>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace dv {

ThreadWallpaper::ThreadWallpaper(QWidget *parent, Blend blend) : QWidget(parent), m_blend(blend)
{
    setObjectName(u"threadWallpaper"_s);
    // Qt does not clear the widget before painting with this attribute, so paintEvent() has to
    // fill the exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    load();
}

void ThreadWallpaper::setColorCode(int code)
{
    if (code == m_code)
        return;
    m_code = code;
    retint();
}

void ThreadWallpaper::load()
{
    // The callback may find the widget gone or the theme changed, so it checks both before
    // touching a member. A picture requested under the other theme is dropped.
    QPointer self(this);
    const bool night = isDarkMode();
    loadAssetImage(kName.toString(), true, this, [self, night](const QPixmap &picture) {
        if (!self || night != isDarkMode())
            return;
        self->m_tile = picture.toImage();
        self->retint();
    });
}

QImage ThreadWallpaper::tint(const QImage &tile, const QColor &color, bool night)
{
    // Without premultiplied alpha the colour channels can be blended on their own, and each
    // pixel's alpha is written back unchanged.
    QImage image = tile.convertToFormat(QImage::Format_ARGB32);
    const double opacity = night ? 0.6 : 0.2;
    const double r = color.redF(), g = color.greenF(), b = color.blueF();
    const auto lum = [](double red, double green, double blue) { return 0.3 * red + 0.59 * green + 0.11 * blue; };
    const double tintLum = lum(r, g, b);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const double dr = qRed(pixel) / 255.0, dg = qGreen(pixel) / 255.0, db = qBlue(pixel) / 255.0;
            double br, bg, bb;
            if (night) {
                br = std::min(1.0, dr + r);
                bg = std::min(1.0, dg + g);
                bb = std::min(1.0, db + b);
            } else {
                // The colour's hue and saturation with the picture's lightness.
                const double shift = lum(dr, dg, db) - tintLum;
                // Adding one shift to the three channels keeps their differences and gives them
                // the picture's lightness. Pure red (lightness 0.3) over mid grey (0.5) has shift
                // 0.2 and becomes (1.2, 0.2, 0.2), which the steps below bring back into range.
                br = r + shift;
                bg = g + shift;
                bb = b + shift;
                const double l = lum(br, bg, bb);
                const double low = std::min({br, bg, bb}), high = std::max({br, bg, bb});
                // Channels are pulled towards the lightness l until the lowest reaches 0. As low
                // is negative and l is not below it, the divisor is not 0.
                if (low < 0) {
                    br = l + (br - l) * l / (l - low);
                    bg = l + (bg - l) * l / (l - low);
                    bb = l + (bb - l) * l / (l - low);
                }
                // The same from above: (1.2, 0.2, 0.2) with l 0.5 becomes about (1, 0.29, 0.29),
                // still of lightness 0.5.
                if (high > 1) {
                    br = l + (br - l) * (1 - l) / (high - l);
                    bg = l + (bg - l) * (1 - l) / (high - l);
                    bb = l + (bb - l) * (1 - l) / (high - l);
                }
            }
            const auto mix = [opacity](double from, double to) {
                return std::clamp(int(std::lround((from + (to - from) * opacity) * 255)), 0, 255);
            };
            line[x] = qRgba(mix(dr, br), mix(dg, bg), mix(db, bb), qAlpha(pixel));
        }
    }
    return image;
}

QImage ThreadWallpaper::plus(const QImage &tile, const QColor &color, double opacity)
{
    // Premultiplied, alpha summed like the colours: where the picture is transparent the
    // colour itself shows at that opacity, instead of the bare page behind.
    QImage image = tile.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The colour is premultiplied once for all pixels. At opacity 0.9 a channel of 200 adds 180
    // and the alpha adds 230 (229.5 rounded), so no sum exceeds its alpha, as the premultiplied
    // format requires.
    const int r = int(std::lround(color.red() * opacity));
    const int g = int(std::lround(color.green() * opacity));
    const int b = int(std::lround(color.blue() * opacity));
    const int a = int(std::lround(255 * opacity));
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            line[x] = qRgba(std::min(255, qRed(pixel) + r), std::min(255, qGreen(pixel) + g),
                            std::min(255, qBlue(pixel) + b), std::min(255, qAlpha(pixel) + a));
        }
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

void ThreadWallpaper::retint()
{
    // A code set before the picture arrives is kept in m_code and takes effect when load() calls
    // this again.
    if (m_tile.isNull()) {
        m_tinted = QPixmap();
    } else {
        const QColor color = paletteColorForCode(m_code);
        m_tinted = QPixmap::fromImage(m_blend == Blend::plus ? plus(m_tile, color, kPlusOpacity)
                                                             : tint(m_tile, color, isDarkMode()));
    }
    update();
}

void ThreadWallpaper::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // The background goes first, since it shows through transparent parts of the tile. The tiles
    // are laid from the widget's corner, not the exposed area's, so partial repaints line up.
    painter.fillRect(event->rect(), ThemeColor(PaletteSlot::background).resolve());
    if (!m_tinted.isNull())
        painter.drawTiledPixmap(rect(), m_tinted);
}

bool ThreadWallpaper::event(QEvent *event)
{
    if (isThemeChange(event)) {
        // Clearing both pictures keeps a repaint before the new picture arrives from showing the
        // old theme's.
        m_tile = QImage();
        m_tinted = QPixmap();
        load();
    }
    return QWidget::event(event);
}

} // namespace dv
