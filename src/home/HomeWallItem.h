#pragma once

#include "services/wardrobes/ShelfViewModel.h"
#include "services/wardrobes/WallWardrobe.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

namespace dv {

class MainPageBloc;

// One entry of the home wall: a wardrobe (its frame with the binders on it; a tap opens
// its binders, its menu button its action menu), or an announcement (its picture; a tap
// takes it off the wall and does what it announces).
class HomeWallItem : public QWidget {
    Q_OBJECT
public:
    // The wall's hooks: closeOthers closes any other item's open menu before this one opens.
    HomeWallItem(MainPageBloc &bloc, int index, ShelfViewModel entry, bool fits, QWidget *parent = nullptr);

    int index() const { return m_index; }
    const ShelfViewModel &entry() const { return m_entry; }
    MainPageBloc &bloc() const { return m_bloc; }
    // The wall's answer to whether binders 2.5 times as tall as wide still fit.
    bool tallBinders() const { return m_fits; }
    bool isMenuOpen() const { return m_menu != nullptr || m_menuOpen; }
    QWidget *menu() const { return m_menu ? m_menu : m_partsMenu; }
    QWidget *frame() const { return m_partsFrame; }

    // The parts a wardrobe's frame and menu are built with (see WallWardrobe.h).
    static void setWardrobeParts(WardrobeParts parts);

    // Closes the action menu; safe whenever the item is there.
    void refresh();
    void openShelf();
    void openActionMenu();
    void onAnnouncementTap();

    // The wall's one open menu: opening a menu closes the one open before.
    static HomeWallItem *openMenuOwner();

Q_SIGNALS:
    void menuOpened();
    void menuFlagChanged(bool open);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // This item as the registered parts see it.
    WallWardrobe asWallWardrobe();
    QRectF frameRect() const;
    QRect menuButtonRect() const;
    void confirmDelete();

    MainPageBloc &m_bloc;
    int m_index;
    ShelfViewModel m_entry;
    bool m_fits;
    QPixmap m_frame;
    std::vector<QPixmap> m_binderLooks;
    QWidget *m_menu = nullptr;
    QWidget *m_announcement = nullptr;
    QWidget *m_partsFrame = nullptr;
    QWidget *m_partsMenu = nullptr;
    bool m_menuOpen = false;
};

} // namespace dv
