#pragma once

#include "files/actions/FileActionDispatcher.h"
#include "files/list/FileListBloc.h"
#include "widgets/filecard/ListPageRules.h"
#include "common/routing/PendingRouteResult.h"
#include "shell/RouteNavigator.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <utility>

class QLabel;

namespace dv {

class AppIconButton;
class AppImage;
class KitTimer;
class FileItemPopup;
class FileListBody;
class FileListHeader;
class FileSelectionBar;
class FileService;
class PageFrame;
class PropertyTypeTabBar;
class SegmentedTabBar;

// The page of the route "file_list": one list of files drawn from its state holder,
// with the body of its kind (a binder's header, the property-type tabs, the search's
// criteria, the channel bar or the match-status tabs), the empty-list picture and the
// scroll-up button. The page keeps no data: it draws states and sends events.
class FileListPage : public QWidget, public PageWillPop {
    Q_OBJECT
public:
    static constexpr int kEmptyPictureSize = 400;
    // How long the scrolling of a binder's list rests before its place is written.
    static constexpr int kScrollSaveMs = 500;

    // Finds the session above it once it joins the window.
    FileListPage(QString arguments, QWidget *parent = nullptr);
    // Tests: a holder over their own store, client and bus.
    FileListPage(FileListServices services, FileActionServices actions, QString arguments, QWidget *parent = nullptr);
    ~FileListPage() override;

    // A back action while a file's menu is open closes the menu and keeps the page.
    QCoro::Task<bool> willPop() override;

    FileListBloc *bloc() const { return m_bloc; }
    const FileListState &state() const;
    FileListBody *listBody() const { return m_body; }
    FileListHeader *header() const { return m_header; }
    PropertyTypeTabBar *tabBar() const { return m_tabs; }
    SegmentedTabBar *matchTabs() const { return m_matchTabs; }
    PageFrame *frame() const { return m_frame; }
    // The empty-list picture's file while it shows, else "".
    QString shownEmptyPicture() const;
    bool showsScrollTop() const;
    // How many times the page was drawn from a state (a toast draws nothing).
    int drawCount() const { return m_draws; }
    // The criteria chips of a search list, as drawn.
    const std::vector<CriterionChip> &chips() const { return m_chipEntries; }
    FileItemPopup *menuPopup() const { return m_popup; }

    // The tap on a file, as the grid reports it (tests call it too).
    void tapItem(int index);
    void openFile(int index);
    void runOptionsAction();
    void openTradeChooser();
    // The files shown under the current match tab.
    std::vector<FileViewModel> matchTabFiles() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class ViewWidth;
    void start(FileListServices services, FileActionServices actions);
    void onStateChanged();
    void draw();
    void buildBody();
    void buildSearchRows();
    void buildChannelBar();
    // The bar's picture and title from the session's channel, which an edit replaces.
    void showChannel();
    // The empty list's picture for the state and the appearance, or none.
    void showEmptyPicture();
    void drawChips();
    void placeOverlays();
    QWidget *itemStandIn(int index);
    void showMatchMenu(int index);
    void openMenu(int index);
    void openNotesOf(int index);
    void makeScrollSave();
    // Writes the binder's place the grid last reported, when one is waiting.
    void saveScrollPosition();

    QString m_arguments;
    // The opener's callback, taken when the page opens (the filter page of a search list
    // takes its criteria back through it).
    std::optional<PendingRouteResult> m_opener;
    QPointer<FileListBloc> m_bloc;
    std::shared_ptr<FileListServices> m_services;
    FileActionServices m_actions;
    std::unique_ptr<FileService> m_files;
    std::shared_ptr<const FileListState> m_state;
    std::shared_ptr<ViewWidth> m_width;
    FileItemPopup *m_popup = nullptr;
    QPointer<QWidget> m_standIn;
    QWidget *m_content = nullptr;
    PageFrame *m_frame = nullptr;
    QWidget *m_kindBody = nullptr;
    FileListBody *m_body = nullptr;
    FileListHeader *m_header = nullptr;
    FileSelectionBar *m_selectionBar = nullptr;
    PropertyTypeTabBar *m_tabs = nullptr;
    SegmentedTabBar *m_matchTabs = nullptr;
    QWidget *m_chipStrip = nullptr;
    QWidget *m_channelBar = nullptr;
    QWidget *m_channelPictureSlot = nullptr;
    QPointer<AppImage> m_channelPicture;
    QLabel *m_channelTitle = nullptr;
    static constexpr int kChannelPicture = 40;
    QPointer<QWidget> m_tradeChip;
    std::vector<CriterionChip> m_chipEntries;
    QLabel *m_empty = nullptr;
    QString m_emptyPath;
    AppIconButton *m_scrollTop = nullptr;
    std::optional<FileListPageType> m_builtKind;
    int m_draws = 0;
    KitTimer *m_scrollSave = nullptr;
    std::optional<std::pair<qint64, double>> m_unsavedScroll;
};


} // namespace dv
