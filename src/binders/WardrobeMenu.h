#pragma once

#include "binders/WardrobeLook.h"
#include "services/wardrobes/WallWardrobe.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QVariantAnimation;

namespace dv {

class ListDialogRow;

// The action panel of one wardrobe of the home wall. It covers the wall item: while open, a
// tap beside the panel closes it; the panel slides up from below the item (200 ms) and lists
// the entries of the viewer's role. A tap on an entry closes the menu, then runs it.
class WardrobeMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 200;
    static constexpr double kSideInset = 35;
    static constexpr double kOpenBottom = 85;
    static constexpr double kClosedBottom = -360;

    WardrobeMenu(const WallWardrobe &wardrobe, QWidget *parent = nullptr);

    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    const std::vector<WardrobeMenuEntry> &entries() const { return m_entries; }
    QWidget *panel() const { return m_panel; }
    // The panel's bottom edge above the item's bottom, as drawn now and where it goes.
    double bottomNow() const { return m_bottom; }
    double bottomTarget() const { return m_open ? kOpenBottom : kClosedBottom; }
    // What a tap on the entry of the code does.
    void runEntry(int code);

    // Registers the frames and this menu as the home wall's wardrobe parts.
    static void registerWithHomeWall();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    void runAction(int code);
    void rebuildEntries();

    QPointer<QWidget> m_item;
    WallWardrobe m_wardrobe;
    bool m_open = false;
    double m_bottom = kClosedBottom;
    std::vector<WardrobeMenuEntry> m_entries;
    QWidget *m_panel;
    QVariantAnimation *m_slide;
};

} // namespace dv
