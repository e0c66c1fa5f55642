#pragma once

#include <QtCore/QList>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <functional>

class QScrollBar;

namespace dv {

// A stored wallpaper: its id, the file stem under "wallpaper/" and its type
// (2 or more takes the wallpaper colour).
struct WallpaperEntry {
    int id = 0;
    QString name;
    int type = 0;
};

// What the home page gives the wall.
struct HomeWallData {
    int wardrobeCount = 0;
    QList<WallpaperEntry> wallpapers;
    int wallpaper = 17;     // the chosen wallpaper's id
    int wallpaperColor = 1; // 1 to 6
};

// The measures of the wall for the height available to the page and the window width.
struct HomeWallGeometry {
    double available = 0;  // H
    double wallHeight = 0; // d = H − 55
    double wardrobeWidth = 0;
    bool fits = true;
    double wallWidth = 0;  // W
    int tileRows = 0;      // R
    double tileSide = 0;
    int tileCount = 0;

    static HomeWallGeometry of(double availableHeight, double windowWidth, int wardrobeCount);
};

// The backdrop of the home page: tiled wallpaper, a border strip and a floor
// strip behind the horizontally scrolling row of wardrobes, moving with it.
class HomeWall : public QWidget {
    Q_OBJECT
public:
    // Builds wall item i (the home page's wardrobe) in its width and height.
    using ItemBuilder = std::function<QWidget *(int index, double width, double height, bool fits, QWidget *parent)>;

    HomeWall(HomeWallData data, ItemBuilder items, QWidget *parent = nullptr);

    void setData(HomeWallData data);
    const HomeWallData &data() const { return m_data; }
    HomeWallGeometry geometryNow() const;
    QScrollBar *wardrobesScrollBar() const;
    // The backdrop's horizontal offset, always the wardrobes' offset.
    int wallOffset() const;
    QList<QWidget *> items() const { return m_items; }

    static QColor wallpaperTint(int colorCode);
    // The wallpaper entry of the chosen id: the last one that has it.
    static const WallpaperEntry *chosenWallpaper(const HomeWallData &data);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void rebuild();
    void placeRow();
    void loadPictures();

    HomeWallData m_data;
    ItemBuilder m_builder;
    QScrollBar *m_bar;
    QWidget *m_row;
    QList<QWidget *> m_items;
    int m_rowWidth = 0; // the wardrobes' widths together
    bool m_rightToLeft = false; // the order the row was last placed in
    bool m_placed = false;
    QPixmap m_tile;
    QPixmap m_border;
    bool m_picturesDark = false;
    bool m_picturesLoaded = false;
    int m_pictureRequest = 0;
};

} // namespace dv
