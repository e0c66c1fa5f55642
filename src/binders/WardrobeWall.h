#pragma once

#include "repositories/AccessRights.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPainter;
class QScrollArea;

namespace dv {

class AppButton;
class QuickActionBar;

// How many binders stand in one row of a wardrobe for the wall's width: up to 10, 8
// or 6 by the list size (0 normal, 1 large, 2 extra large), fewer when the slots would
// be narrower than 100, 120 or 150.
int wardrobeWallColumns(double width, int listSize);
// The slots drawn: enough rows to fill the visible height and one more, or, for more
// binders, their number up to a whole row.
int wardrobeWallSlots(int columns, double height, double slotHeight, int binderCount);
// The background picture of a wardrobe type ("shelves_back/img_back01" …).
QString wardrobeBackgroundAsset(qint64 wardrobeType);

// The grid of a wall: c columns of w, each slot 2.2 w high.
struct WallGrid {
    int columns = 1;
    double slotWidth = 0;
    double slotHeight = 0;
    int slots = 0;
    int rows() const { return columns > 0 ? (slots + columns - 1) / columns : 0; }
    QRectF slotRect(int index) const;
    int slotAt(QPointF point) const; // -1 outside every slot
};
// The grid of a wardrobe's inside for its size (at least 100 wide), list size and binders.
WallGrid wardrobeWallGrid(QSizeF size, int listSize, int binderCount);

// A compartment without its picture: a frame, and the board of that height the binders
// stand on.
void paintWardrobeCompartment(QPainter &painter, const QRectF &slot, double boardHeight);

// What the inside of a wardrobe shows over its binders: the reorder mode's confirm button,
// and, without the multi-window mode, the quick action bar (new file or request with the
// rights it is given then, the code search, the map, and a typed search); placed at the
// bottom of the owner's area, the button across the layer's width.
AppButton *makeWardrobeConfirmButton(QWidget *owner);
QuickActionBar *makeWardrobeQuickBar(QWidget *owner, std::function<std::optional<AccessRights>()> rights);
void placeWardrobeControls(QSize area, int layerWidth, QWidget *confirm, QuickActionBar *quickBar);

// The 48 binder looks on a brick wall, 12 to a row on a wide page; a tap on one reports it.
class BinderColorPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLookCount = 48;
    explicit BinderColorPicker(std::function<void(int look)> picked, QWidget *parent = nullptr);

    static int columnsFor(double width);
    // 48 up to a whole row.
    static int cellsFor(int columns);
    WallGrid grid() const;
    // The look a tap at this point of the picker picks, or none.
    std::optional<int> lookAt(QPointF point) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Canvas;
    std::function<void(int)> m_picked;
    QScrollArea *m_scroll;
    Canvas *m_canvas;
};

} // namespace dv
