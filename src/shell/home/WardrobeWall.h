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

// One binder on a wardrobe as the wall draws it.
struct WallBinder {
    QString title;
    int look = 1; // 1 to 48
};

// What the binders page gives the wall of one wardrobe.
struct WardrobeWallState {
    enum class Status { open = 0, normal = 1, color = 3, reorder = 4 };
    Status status = Status::normal;
    qint64 wardrobeType = 0;
    std::vector<WallBinder> binders; // in their order on the wardrobe
    int listSize = 0;
    std::optional<AccessRights> rights;
};

// The inside of one wardrobe: its background, one compartment per slot and its binders,
// scrolling together; in the reorder mode the binders can be dragged to another place and
// a confirm button stands below them. Without the multi-window mode the quick action bar
// sits at the bottom.
class WardrobeWall : public QWidget {
    Q_OBJECT
public:
    explicit WardrobeWall(WardrobeWallState state, QWidget *parent = nullptr);

    const WardrobeWallState &state() const { return m_state; }
    WallGrid grid() const;
    QWidget *bindersLayer() const { return m_binders; }
    QWidget *reorderLayer() const { return m_reorder; }
    QWidget *confirmButton() const { return m_confirm; }
    QuickActionBar *quickBar() const { return m_quickBar; }
    QScrollArea *scrollArea() const { return m_scroll; }

Q_SIGNALS:
    void binderTapped(int index);
    // The reorder mode's confirmation.
    void reorderConfirmed();
    // A binder dragged from one position to another in the reorder mode.
    void binderMoved(int from, int to);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class BinderColorPicker;
    class Canvas;
    void place();

    WardrobeWallState m_state;
    QScrollArea *m_scroll;
    Canvas *m_canvas;
    QWidget *m_binders = nullptr;
    QWidget *m_reorder = nullptr;
    QWidget *m_confirm = nullptr;
    QuickActionBar *m_quickBar = nullptr;
};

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
