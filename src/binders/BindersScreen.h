#pragma once

#include "binders/BindersState.h"
#include "shell/RouteNavigator.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

class QScrollArea;

namespace dv {

class AccessRights;
class AppButton;
class AppIconButton;
class BinderColorPicker;
class BinderOnShelf;
class BindersBloc;
class LocalStore;
class PageFrame;
class QuickActionBar;
class ReorderableGrid;
class SessionManager;
class UiRefreshNotifier;
struct RouteRequest;
struct WallGrid;

// What a command typed on the binders screen does: opens a file by its code, a new file or
// request form, the filter page, the code search, the map or the phone book; anything else
// does nothing. Answers whether it did something.
bool runBinderCommand(QWidget *context, const QString &text, const std::optional<AccessRights> &rights);

// The inside of one wardrobe: its back wall, a board per slot and its binders, scrolled
// together (the binders lead); in the reorder mode the binders stand in a grid whose cells
// are dragged to a new place and a confirm button stands below; off the desktop the quick
// action bar sits at the bottom.
class BindersScreenBody : public QWidget {
    Q_OBJECT
public:
    BindersScreenBody(LocalStore &hub, BindersBloc *bloc, QWidget *parent = nullptr);

    void setState(const BindersState &state);
    WallGrid grid() const;

    QScrollArea *binderScroll() const { return m_binderScroll; }
    QScrollArea *wallScroll() const { return m_wallScroll; }
    QScrollArea *boardScroll() const { return m_boardScroll; }
    // The binders of the binders layer (or of the reorder layer), in list order.
    const std::vector<BinderOnShelf *> &binders() const { return m_binders; }
    ReorderableGrid *reorderLayer() const { return m_reorder; }
    AppButton *confirmButton() const { return m_confirm; }
    QuickActionBar *quickBar() const { return m_quickBar; }
    // The back action: an open popover closes first.
    bool closePopoverOnBack();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void rebuild();
    void place();

    LocalStore &m_hub;
    QPointer<BindersBloc> m_bloc;
    BindersState m_state;
    QScrollArea *m_wallScroll;
    QScrollArea *m_boardScroll;
    QScrollArea *m_binderScroll;
    QWidget *m_wall;
    QWidget *m_boards;
    QWidget *m_layer = nullptr;
    ReorderableGrid *m_reorder = nullptr;
    std::vector<BinderOnShelf *> m_binders;
    AppButton *m_confirm = nullptr;
    QuickActionBar *m_quickBar = nullptr;
    QString m_wallPicture;
    QString m_boardPicture;
    QPixmap m_wallTile;
    QPixmap m_boardTile;
    bool m_dark = false;
};

// The page of route "dravonel": the binders of one wardrobe with its header (the title by
// the mode, the binder-size button, and the confirm or leave button) over the wardrobe's
// inside, or over the colour picker while a binder's colour is chosen.
class BindersScreen : public QWidget, public PageWillPop {
    Q_OBJECT
public:
    static constexpr int kBodySwitchMs = 200;

    BindersScreen(SessionManager &session, qint64 shelfId, UiRefreshNotifier *refresh, QWidget *parent = nullptr);

    BindersBloc &bloc() { return *m_bloc; }
    PageFrame *frame() const { return m_frame; }
    BindersScreenBody *body() const { return m_body; }
    BinderColorPicker *colorPicker() const { return m_picker; }
    AppIconButton *sizeButton() const { return m_sizeButton; }
    AppIconButton *modeButton() const { return m_modeButton; }
    QString title() const;

    QCoro::Task<bool> willPop() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void draw(const BindersState &state);
    void placeHeaderButtons();
    void showBody(QWidget *shown);
    void retitleTab(const BindersState &state);

    SessionManager &m_session;
    BindersBloc *m_bloc;
    PageFrame *m_frame;
    QWidget *m_content;
    BindersScreenBody *m_body;
    BinderColorPicker *m_picker = nullptr;
    AppIconButton *m_sizeButton;
    AppIconButton *m_modeButton;
    std::optional<DravonelStatus> m_drawnStatus;
};

QWidget *buildBindersPage(const RouteRequest &request, QWidget *parent);

} // namespace dv
