#pragma once

#include "common/state/Bloc.h"
#include "services/files/FileListState.h"
#include "services/files/FileService.h"

#include <functional>
#include <memory>

namespace dv {

class ApiSession;
class LocalStore;
class PageEventRegistry;
struct Settings;

// What a file list needs of the running session. The page fills it from the session
// object; tests fill it with their own store, client and bus.
struct FileListServices {
    LocalStore &hub;
    ApiSession &api;
    PageEventRegistry &bus;
    // The signed-in account's tokens at each call; by default those stored on its user.
    FileService::TokenSource tokens;
    // The id of the agent's channel, the empty text while none is loaded.
    std::function<QString()> agentChannelId;
    // The settings the cards are drawn with; by default the application's.
    std::function<std::shared_ptr<Settings>()> settings;
    // Stores the settings and tells the application, so that every card redraws; by
    // default only stored.
    std::function<void(const std::shared_ptr<Settings> &)> saveSettings;
    // A message toast that outlives the list's states (the sent-files notice).
    std::function<void(const QString &)> showMessage;
    // The width of the view that shows the list; none: no view.
    std::shared_ptr<const ListViewWidth> viewWidth;
    // Milliseconds since the epoch; the clock of the rent-due window.
    std::function<qint64()> nowMillis;
};

// The state holder behind every file list: a binder's files, a filter's or a search's
// result, the agent's channel and the matches of one file. It reads the local store a
// page of 100 at a time, limits the filtered and search lists of ordinary agents to the
// binders they may see, runs the file actions through the file service and follows the
// agency's changes on the page-event bus while it is open.
class FileListBloc : public Bloc<FileListState> {
    Q_OBJECT
public:
    static constexpr qint64 kPageSize = 100;
    static constexpr int kActionToastMs = 200;
    static constexpr int kHashtagToastMs = 1000;
    static constexpr int kScrollRestoreDelayMs = 250;
    static constexpr int kScrollAfterPagesMs = 200;

    explicit FileListBloc(FileListServices services, QObject *parent = nullptr);
    ~FileListBloc() override;

    // ---- building blocks the page and the tests share
    // The tabs of the form's property types with the count of the list's files of each.
    std::vector<PropertyTypeTab> propertyTypeTabs(const std::vector<FilterCriterion> &filters,
                                                  std::optional<qint64> tradeType) const;
    // The match file's price ranges (±10 %) and districts for a list of that trade.
    static std::vector<FilterCriterion> matchFiltersOf(const FileViewModel &matchFile, qint64 tradeType);
    qint64 countBinOfList(const std::vector<FilterCriterion> &filters, std::optional<qint64> propertyType,
                          std::optional<qint64> tradeType) const;
    // The distinct files of the visible binders of that property type and trade (-1 or
    // none: every trade) that the filters select.
    qint64 countVisibleFiles(const std::vector<FilterCriterion> &filters, std::optional<qint64> propertyType,
                             std::optional<qint64> tradeType) const;
    FileGridMetrics gridMetrics(bool binderOrSearch) const;

private:
    QCoro::Task<> onLoad(FileListLoadRequested event);
    QCoro::Task<> onTabSelected(PropertyTypeTabSelected event);
    QCoro::Task<> onTradeSelected(TradeTypeSelected event);
    QCoro::Task<> onSortChanged(SortChanged event);
    void toggleStatusMode(bool on, const QString &flag, FileListStatus mode, const QString &titlePrefix);
    QCoro::Task<> onPinMode(PinModeToggled event);
    QCoro::Task<> onBinMode(BinModeToggled event);
    QCoro::Task<> onPrivateMode(PrivateModeToggled event);
    QCoro::Task<> onSearchBar(SearchBarToggled event);
    QCoro::Task<> onQuickSearch(QuickSearchSubmitted event);
    QCoro::Task<> onLabelBar(LabelBarToggled event);
    QCoro::Task<> onLabelSelected(LabelFilterSelected event);
    QCoro::Task<> onFilterRemoved(FilterRemoved event);
    QCoro::Task<> onFiltersCleared(FiltersCleared event);
    QCoro::Task<> onFileAction(FileActionEvent event);
    QCoro::Task<> onBulkAction(BulkActionEvent event);
    QCoro::Task<> onFilesChangedRemotely(FilesChangedRemotely event);
    QCoro::Task<> onCopyFile(CopyFileEvent event);
    QCoro::Task<> onBinCountRefresh(BinCountRefreshRequested event);
    QCoro::Task<> onMatchFiltersChanged(MatchFiltersChanged event);
    QCoro::Task<> onMatchTagChanged(MatchTagChanged event);
    QCoro::Task<> onDeleteFile(DeleteFileEvent event);
    QCoro::Task<> onNextPage(NextPageRequested event);
    QCoro::Task<> onSelectFile(SelectFileEvent event);
    QCoro::Task<> onSelectionToggled(FileSelectionToggled event);
    QCoro::Task<> onSetHashtags(SetListFileHashtagsEvent event);
    QCoro::Task<> onReloadFile(ReloadFileEvent event);
    QCoro::Task<> onBinderChanged(BinderChanged event);
    QCoro::Task<> onCardLayout(CardLayoutToggled event);
    QCoro::Task<> onSendToColleagues(SendFilesToColleaguesEvent event);
    QCoro::Task<> onFileChanged(FileChanged event);
    QCoro::Task<> onScrollRestore(ScrollRestoreRequested event);
    QCoro::Task<> onScrollTopButton(ScrollTopButtonToggled event);
    QCoro::Task<> onScrollToTop(ScrollToTopRequested event);
    QCoro::Task<> onMatchTab(MatchTabSelected event);

    void subscribe(const QString &eventName, void (FileListBloc::*handler)(const QVariantMap &payload));
    void onPropertyNotice(const QVariantMap &payload);
    void onActivityNotice(const QVariantMap &payload);
    void onBinderNotice(const QVariantMap &payload);

    bool isRestricted(const FileListState &state) const;
    std::vector<BinderViewModel> visibleBinders() const;
    std::vector<BinderViewModel> bindersOf(std::optional<qint64> propertyType, std::optional<qint64> tradeType) const;
    void recountTabs(std::vector<PropertyTypeTab> &tabs, std::optional<qint64> tradeType,
                     const std::vector<FilterCriterion> &filters) const;
    // One page of the list: through the binders of that type and trade in a restricted
    // list, else the plain store query. Match lists compare districts by match.
    FileViewPage readPage(const FileListState &state, std::vector<FilterCriterion> criteria, qint64 page,
                          std::optional<qint64> propertyType, std::optional<qint64> tradeType,
                          const std::optional<QString> &orderField, const std::optional<QString> &orderType,
                          const std::optional<QString> &keyword) const;
    // The first page as a reload: files, page 1, a new scroll handle, the transition.
    void reloadWith(FileListState &next, std::vector<FilterCriterion> criteria,
                    const std::optional<QString> &keyword) const;
    // A reload after the filter items changed, titled with the number of files found.
    void reloadCounted(FileListState &next) const;
    void tagMatches(std::vector<FileViewModel> &files, const std::optional<FileViewModel> &matchFile) const;
    // Whether a file the store gives may stand in this list.
    bool mayShow(const FileListState &state, const File &file) const;
    std::optional<FileViewModel> findInList(const FileListState &state, const QString &fileId) const;
    // Re-reads the first entry of that file in place, or drops it.
    void refreshEntry(std::vector<FileViewModel> &files, const QString &fileId, bool drop) const;

    FileListServices m_services;
    FileService m_files;
};

} // namespace dv
