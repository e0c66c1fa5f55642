#pragma once

#include "services/wardrobes/ShelfViewModel.h"

#include <QtCore/QStringList>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

namespace dv {

class KitTimer;

// The press of a wardrobe: a tap, or a long press (500 ms) or a right click.
class WardrobePressArea : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;
    WardrobePressArea(std::function<void()> onTap, std::function<void()> onLongPress, QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onTap;
    std::function<void()> m_onLongPress;
    KitTimer *m_timer;
    bool m_longPressed = false;
};

// The binders of a picture wardrobe: 20 boards in rows of four behind at most 16 binder
// tiles, from the right; the phone-book and add slots only when they fall among the 16.
class WardrobeBinderGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBoards = 20;
    static constexpr int kMostBinders = 16;
    WardrobeBinderGrid(const ShelfViewModel &shelf, double width, bool tallBinders, QWidget *parent = nullptr);

    int tileCount() const { return int(m_tiles.size()); }
    const std::vector<QWidget *> &tiles() const { return m_tiles; }
    // Cell i of the grid for the widget's width, right to left.
    QRectF cellRect(int index) const;
    double cellWidth() const;
    double cellHeight() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_tall;
    QPixmap m_board;
    std::vector<QWidget *> m_tiles;
};

// The binders of a drawn wardrobe: at most 12 drawn binders in rows of three, from the
// right; a tap on a real binder opens its files.
class WardrobeBinderGridAlt : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMostBinders = 12;
    WardrobeBinderGridAlt(const ShelfViewModel &shelf, double width, bool tallBinders, QWidget *parent = nullptr);

    int tileCount() const { return int(m_tiles.size()); }
    const std::vector<QWidget *> &tiles() const { return m_tiles; }
    QRectF cellRect(int index) const;
    // Opens the binder's files list; nothing for a pseudo binder or one without a colour.
    void openBinder(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::vector<BinderViewModel> m_binders;
    bool m_tall;
    std::vector<QWidget *> m_tiles;
};

// What both looks of a wardrobe on the home wall share: the press, the wardrobe shown, whether
// its binders stand tall, and its height split between the sign on top and the body.
class WardrobeFrameBase : public WardrobePressArea {
    Q_OBJECT
public:
    const ShelfViewModel &shelf() const { return m_shelf; }
    QRectF signRect() const;
    QRectF bodyRect() const;

protected:
    // The sign takes one part of the height in signParts.
    WardrobeFrameBase(ShelfViewModel shelf, std::function<void()> onTap, std::function<void()> onLongPress,
                      bool tallBinders, double signParts, QWidget *parent);

    ShelfViewModel m_shelf;
    bool m_tall;

private:
    double m_signParts;
};

// A wardrobe of the home wall in the picture look: its sign with the name over the wardrobe
// picture with its binders on boards, behind its door.
class WardrobeFrame : public WardrobeFrameBase {
    Q_OBJECT
public:
    WardrobeFrame(ShelfViewModel shelf, std::function<void()> onTap, std::function<void()> onLongPress,
                  bool tallBinders, QWidget *parent = nullptr);

    WardrobeBinderGrid *grid() const { return m_grid; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Door;
    QPixmap m_sign;
    QPixmap m_body;
    WardrobeBinderGrid *m_grid = nullptr;
    QWidget *m_door = nullptr;
};

// The same wardrobe in the drawn look: a sign in its colour over a body in the colour of its
// design, holding drawn binders.
class WardrobeFrameAlt : public WardrobeFrameBase {
    Q_OBJECT
public:
    WardrobeFrameAlt(ShelfViewModel shelf, std::function<void()> onTap, std::function<void()> onLongPress,
                     bool tallBinders, QWidget *parent = nullptr);

    WardrobeBinderGridAlt *grid() const { return m_grid; }
    QColor signColor() const;
    QColor bodyColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    WardrobeBinderGridAlt *m_grid = nullptr;
};

// The title on a wardrobe's sign: white, 0.065 of the frame's width, two lines at most
// (the second cut with an ellipsis), each centred; the lines start at the box's top (raised
// so that they end inside it) or stand centred in it.
QStringList wardrobeTitleLines(const QString &title, double frameWidth, double lineWidth);
void paintWardrobeTitle(QPainter &painter, const QRectF &box, const QString &title, double frameWidth, bool centred);

} // namespace dv
