#pragma once

#include "binders/BinderMoveBloc.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

class QScrollArea;

namespace dv {

class AppButton;
class AppSearchField;
class KitTimer;
class SegmentedTabBar;
struct RouteRequest;

class BinderTile;

// A binder on the select wall: its tile with the tick while it is chosen. A tap asks for
// the tick to flip (not on a broken binder); a long press or a right click asks to delete it
// (binders with criteria only, after a question).
class SelectWallTile : public QWidget {
    Q_OBJECT
public:
    SelectWallTile(LocalStore &hub, const BinderViewModel &binder, QWidget *parent = nullptr);
    const BinderViewModel &binder() const { return m_binder; }
    bool showsTick() const { return m_binder.binder().selectedForShelf && !m_binder.binder().isBroken; }
    BinderTile *tile() const { return m_tile; }

Q_SIGNALS:
    void toggled();
    void removeAsked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    BinderViewModel m_binder;
    BinderTile *m_tile;
};

// The brick wall of the select screen: boards in every cell, the shown binders on them, all
// scrolling together.
class BinderSelectWall : public QWidget {
    Q_OBJECT
public:
    explicit BinderSelectWall(LocalStore &hub, QWidget *parent = nullptr);
    void setBinders(const std::vector<BinderViewModel> &binders);
    const std::vector<SelectWallTile *> &tiles() const { return m_tiles; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The bar that stands 15 above the wall's bottom, 50 high, inset from both sides by the
    // content margin of a wide window.
    void setBottomBar(QWidget *bar);
    int columns() const;
    int cellCount() const;

Q_SIGNALS:
    void toggled(int shownIndex);
    void removeAsked(int shownIndex);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Canvas;
    void place();

    LocalStore &m_hub;
    QScrollArea *m_scroll;
    Canvas *m_canvas;
    QWidget *m_bottom = nullptr;
    std::vector<BinderViewModel> m_binders;
    std::vector<SelectWallTile *> m_tiles;
};

// Route "dravonel_select": which binders stand in one wardrobe. Tabs by kind, a search by
// title, the wall of ticks and the button that saves them all at once.
class BinderSelectPage : public QWidget {
    Q_OBJECT
public:
    static constexpr QStringView kTitle = u"انتخاب دراونل های کمد";
    static constexpr QStringView kSaveLabel = u"ثبت دراونل ها در کمد";

    BinderSelectPage(SessionManager &session, const QString &shelfId,
                     BinderSelectActions actions = BinderSelectActions::ofShell(), QWidget *parent = nullptr);

    BinderMoveBloc *bloc() const { return m_bloc; }
    SegmentedTabBar *tabs() const { return m_tabs; }
    AppSearchField *searchField() const { return m_search; }
    BinderSelectWall *wall() const { return m_wall; }
    AppButton *saveButton() const { return m_save; }
    // The question before a filter binder is deleted.
    void confirmRemove(int shownIndex);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void draw(const BinderSelectState &state);

    BinderMoveBloc *m_bloc;
    SegmentedTabBar *m_tabs;
    AppSearchField *m_search;
    BinderSelectWall *m_wall;
    AppButton *m_save;
};

QWidget *buildBinderSelectPage(const RouteRequest &request, QWidget *parent);

} // namespace dv
