#pragma once

#include "services/wardrobes/BinderViewModel.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

namespace dv {

class KitTimer;
class LocalStore;

// A binder inside a picture wardrobe of the home wall (read-only) or on the wall of the
// select screen, where it shows a tick while chosen and reports taps and long presses
// (right clicks) for that screen to act on. Its picture fills it; its label stands over
// the picture; a broken binder shows the broken picture alone. The look (pictures or
// drawings) is read from the settings as the tile is made.
class BinderTile : public QWidget {
    Q_OBJECT
public:
    BinderTile(LocalStore &hub, BinderViewModel binder, bool readOnly, QWidget *parent = nullptr);

    const BinderViewModel &binder() const { return m_binder; }
    // A new binder for the same slot (the select screen's tick); the summary is computed again.
    void setBinder(BinderViewModel binder);
    bool readOnly() const { return m_readOnly; }
    bool drawnLook() const { return m_drawn; }
    bool isBroken() const { return m_binder.binder().isBroken; }
    QString summary() const { return m_summary; }
    // The asset picture it draws ("dravonel/img_dravonel_broken" for a broken binder).
    QString pictureName() const;
    double labelSize() const;
    bool showsTick() const { return m_binder.binder().selectedForShelf; }

Q_SIGNALS:
    void tapped();
    void longPressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void prepare();

    LocalStore &m_hub;
    BinderViewModel m_binder;
    QString m_summary;
    bool m_readOnly;
    bool m_drawn;
    QPixmap m_picture;
    QString m_loadedPicture;
    KitTimer *m_hold;
    bool m_held = false;
};

// A binder inside a drawn wardrobe of the home wall: the drawn binder of its colour in the
// fixed 200 x 200 design, fitted to the tile. It takes no input; the wardrobe does.
class DrawnBinderTile : public QWidget {
    Q_OBJECT
public:
    DrawnBinderTile(LocalStore &hub, BinderViewModel binder, QWidget *parent = nullptr);

    const BinderViewModel &binder() const { return m_binder; }
    bool isBroken() const { return m_binder.binder().isBroken; }
    QString summary() const { return m_summary; }
    // The rectangle the 200 x 200 design takes in the tile.
    QRectF designRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LocalStore &m_hub;
    BinderViewModel m_binder;
    QString m_summary;
    QPixmap m_broken;
};

// How long a press on a tile is held before it counts as a long press.
inline constexpr int kBinderLongPressMs = 500;

} // namespace dv
