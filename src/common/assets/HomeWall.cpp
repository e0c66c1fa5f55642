#include "HomeWall.h"

#include "common/assets/AssetImage.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QScrollBar>

#include <cmath>

namespace dv {

HomeWallGeometry HomeWallGeometry::of(double availableHeight, double windowWidth, int wardrobeCount)
{
    HomeWallGeometry g;
    g.available = availableHeight;
    g.wallHeight = availableHeight - 55;
    const double d = g.wallHeight;
    g.wardrobeWidth = 0.388 * d;
    const double w = g.wardrobeWidth;
    g.fits = !(0.72 * w / 4 * 2.5 * 4 > 5 * d / 6 - 0.105 * d);
    g.wallWidth = std::max(windowWidth, w * std::max(0, wardrobeCount));
    if (d > 0) {
        g.tileRows = static_cast<int>(std::ceil(d / 300));
        g.tileSide = d / g.tileRows;
        g.tileCount = g.tileRows * static_cast<int>(std::ceil(g.wallWidth / g.tileSide));
    }
    return g;
}

QColor HomeWall::wallpaperTint(int colorCode)
{
    switch (colorCode) {
    case 1: return QColor(0xAD, 0x14, 0x57);
    case 2: return QColor(0x6A, 0x1B, 0x9A);
    case 4: return QColor(0x2E, 0x7D, 0x32);
    case 5: return QColor(0xF9, 0xA8, 0x25);
    case 6: return QColor(0xEF, 0x6C, 0x00);
    default: return QColor(0x15, 0x65, 0xC0);
    }
}

const WallpaperEntry *HomeWall::chosenWallpaper(const HomeWallData &data)
{
    const WallpaperEntry *found = nullptr;
    for (const auto &entry : data.wallpapers) {
        if (entry.id == data.wallpaper)
            found = &entry;
    }
    return found;
}

HomeWall::HomeWall(HomeWallData data, ItemBuilder items, QWidget *parent)
    : QWidget(parent), m_data(std::move(data)), m_builder(std::move(items))
{
    // The wall's own geometry is laid out left to right; the order of the wardrobes on it
    // follows the application's reading direction (placeRow).
    setLayoutDirection(Qt::LeftToRight);
    // The row of wardrobes moves under the bar; the backdrop follows the same offset.
    m_row = new QWidget(this);
    m_bar = new QScrollBar(Qt::Horizontal, this);
    m_bar->setStyleSheet(QStringLiteral(
        "QScrollBar:horizontal { background: transparent; height: 8px; margin: 0 2px; }"
        "QScrollBar::handle:horizontal { background: rgba(255,255,255,110); border-radius: 3px; min-width: 30px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"));
    connect(m_bar, &QScrollBar::valueChanged, this, [this](int value) {
        m_row->move(-value, 85);
        update();
    });
    rebuild();
}

bool HomeWall::event(QEvent *event)
{
    // The backdrop's pictures have night variants: load them again.
    if (isThemeChange(event))
        m_picturesLoaded = false;
    return QWidget::event(event);
}

void HomeWall::setData(HomeWallData data)
{
    m_data = std::move(data);
    m_picturesLoaded = false;
    rebuild();
    update();
}

HomeWallGeometry HomeWall::geometryNow() const
{
    return HomeWallGeometry::of(height(), width(), m_data.wardrobeCount);
}

QScrollBar *HomeWall::wardrobesScrollBar() const
{
    return m_bar;
}

int HomeWall::wallOffset() const
{
    return m_bar->value();
}

void HomeWall::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().x() != 0 ? event->angleDelta().x() : event->angleDelta().y();
    m_bar->setValue(m_bar->value() - delta);
    event->accept();
}

void HomeWall::rebuild()
{
    for (auto *item : std::as_const(m_items))
        item->deleteLater();
    m_items.clear();
    const auto g = geometryNow();
    int x = 0;
    for (int i = 0; i < m_data.wardrobeCount; ++i) {
        QWidget *item = m_builder ? m_builder(i, g.wardrobeWidth, g.wallHeight, g.fits, m_row) : nullptr;
        if (!item)
            item = new QWidget(m_row);
        item->setParent(m_row);
        item->show();
        m_items.append(item);
        x += static_cast<int>(std::lround(g.wardrobeWidth));
    }
    m_rowWidth = x;
    placeRow();
}

void HomeWall::placeRow()
{
    // The wardrobes stand 85 below the top and reach 90 below the wall's bottom.
    const int rowHeight = std::max(0, static_cast<int>(std::lround(height() - 85 + 90)));
    const int x = m_rowWidth;
    const int rowWidth = std::max(x, width());
    // In a right-to-left application the first wardrobe stands at the right and the wall
    // opens there; the distance scrolled from the first wardrobe is kept across rebuilds.
    const bool rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    const int range = std::max(0, x - width());
    const int fromStart = m_placed ? (m_rightToLeft ? m_bar->maximum() - m_bar->value() : m_bar->value()) : 0;
    m_rightToLeft = rightToLeft;
    m_placed = true;
    const int w = m_items.isEmpty() ? 0 : x / int(m_items.size());
    for (int i = 0; i < int(m_items.size()); ++i)
        m_items[i]->setGeometry(rightToLeft ? rowWidth - (i + 1) * w : i * w, 0, w, rowHeight);
    {
        const QSignalBlocker quiet(m_bar);
        m_bar->setRange(0, range);
        m_bar->setValue(rightToLeft ? range - std::min(fromStart, range) : std::min(fromStart, range));
    }
    m_row->setGeometry(-m_bar->value(), 85, rowWidth, rowHeight);
    m_bar->setPageStep(std::max(1, width()));
    m_bar->setSingleStep(40);
    m_bar->setGeometry(0, height() - 8, width(), 8);
    m_bar->setVisible(x > width());
    m_bar->raise();
}

void HomeWall::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The wardrobes depend on the height only; a change of width moves the row and the bar.
    if (event->oldSize().height() != height())
        rebuild();
    else
        placeRow();
}

void HomeWall::loadPictures()
{
    m_picturesLoaded = true;
    m_picturesDark = isDarkMode();
    // The pictures shown stay until the new ones arrive; an answer to an older request is dropped.
    const int request = ++m_pictureRequest;
    if (const auto *entry = chosenWallpaper(m_data)) {
        const bool tinted = entry->type >= 2;
        const QColor tint = wallpaperTint(m_data.wallpaperColor);
        loadAssetImage(QStringLiteral("wallpaper/") + entry->name, true, this,
                       [this, request, tinted, tint](QPixmap picture) {
                           if (request != m_pictureRequest)
                               return;
                           if (!picture.isNull() && tinted) {
                               // The colour replaces the picture's own colours where the picture is opaque.
                               QPainter painter(&picture);
                               painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
                               painter.fillRect(picture.rect(), tint);
                           }
                           m_tile = picture;
                           update();
                       });
    } else {
        m_tile = QPixmap();
    }
    loadAssetImage(QStringLiteral("general/img_wall_border"), true, this, [this, request](const QPixmap &picture) {
        if (request != m_pictureRequest)
            return;
        m_border = picture;
        update();
    });
}

void HomeWall::paintEvent(QPaintEvent *)
{
    if (!m_picturesLoaded || m_picturesDark != isDarkMode())
        loadPictures();
    QPainter painter(this);
    painter.setClipRect(rect());
    const auto g = geometryNow();
    const double offset = wallOffset();
    const double H = height();
    // Wallpaper: square tiles, drawn half a pixel larger so no seam shows.
    if (!m_tile.isNull() && g.tileSide > 0) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const int columns = g.tileCount / std::max(1, g.tileRows);
        const int first = std::max(0, static_cast<int>(offset / g.tileSide));
        const int last = std::min(columns - 1, static_cast<int>((offset + width()) / g.tileSide) + 1);
        for (int c = first; c <= last; ++c) {
            for (int r = 0; r < g.tileRows; ++r) {
                const QRectF tile(c * g.tileSide - offset, r * g.tileSide, g.tileSide, g.tileSide);
                painter.drawPixmap(tile.adjusted(-0.25, -0.25, 0.25, 0.25), m_tile, QRectF(m_tile.rect()));
            }
        }
    }
    // Border strip, repeated along the wall, its lower edge 0.02 H above the bottom.
    const double borderHeight = 0.03 * H;
    if (!m_border.isNull() && borderHeight > 0) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const double scale = borderHeight / m_border.height();
        const double stripWidth = m_border.width() * scale;
        const double top = H - 0.02 * H - borderHeight;
        for (double x = -std::fmod(offset, stripWidth); x < width(); x += stripWidth)
            painter.drawPixmap(QRectF(x, top, stripWidth, borderHeight), m_border, QRectF(m_border.rect()));
    }
    // Floor strip.
    painter.fillRect(QRectF(0, H - 0.02 * H, width(), 0.02 * H), QColor(0x26, 0x32, 0x38));
}

} // namespace dv
