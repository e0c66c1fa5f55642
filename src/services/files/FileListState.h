#pragma once

#include "common/messages/AppToast.h"
#include "common/state/AppEnums.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "repositories/AccessRights.h"
#include "repositories/FilterCriterion.h"
#include "services/files/FileViewModel.h"
#include "services/wardrobes/BinderViewModel.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtGui/QColor>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace dv {

class TextController;


// One tab of a filtered or channel list: a property type and how many files of the
// list's conditions have it.
struct PropertyTypeTab {
    qint64 code = 0;
    QString title;
    qint64 count = 0;
    bool selected = false;

    bool operator==(const PropertyTypeTab &) const = default;
};

// One requested action on one file, as the file menus build it.
struct FileAction {
    QString key;
    // The file's server id; empty when it has none.
    QString fileId;
    std::variant<bool, qint64> value = false;
    std::optional<qint64> date;
};

// The scroll position of the list, which the list body binds: the body reports where it
// is, the holder asks it to jump.
class ScrollHandle : public QObject {
    Q_OBJECT
public:
    double offset() const { return m_offset; }
    void setOffset(double offset) { m_offset = offset; }
    void jumpTo(double offset)
    {
        m_offset = offset;
        Q_EMIT jumpRequested(offset);
    }

Q_SIGNALS:
    void jumpRequested(double offset);

private:
    double m_offset = 0;
};

// The width of the view that shows the list; none while there is no view.
class ListViewWidth {
public:
    virtual ~ListViewWidth() = default;
    virtual double logicalWidth() const = 0;
};

// The layout of the list's grid: cards at least 200 wide, at most 8 a row, or one row
// per file in the row template.
struct FileGridMetrics {
    int columnCount = 0;
    double columnWidth = 0;
    double itemHeight = 0;
    double aspectRatio = 0;

    // Never fewer than one column while there is a view, also for a width below 200.
    static FileGridMetrics of(double width, bool rows);
    bool isEmpty() const { return columnCount == 0 || itemHeight <= 0; }
};

struct FileListState {
    StateIdentity identity;
    FileListStatus status = FileListStatus::open;
    FileListPageType pageType = FileListPageType::unknown;
    bool selectionMode = false;
    std::optional<AccessRights> accessRights;
    std::optional<qint64> privateAgentId;
    bool hasAgents = false;
    std::optional<qint64> tradeType;
    std::optional<qint64> propertyType;
    std::vector<FilterCriterion> filters;
    std::optional<QString> orderField;
    std::optional<QString> orderType;
    std::vector<FileViewModel> files;
    qint64 page = 1;
    bool hasMore = true;
    QString emptyImage;
    std::optional<qint64> binderId;
    std::optional<qint64> binderColor;
    std::optional<QColor> actionBarSwatch;
    bool isBinderList = true;
    bool canSetArchiveDate = false;
    std::optional<FileViewModel> matchFile;
    QString title;
    QString baseTitle;
    // A Material Design Icons name.
    std::optional<QString> optionsIcon;
    std::vector<PropertyTypeTab> tabs;
    std::optional<QString> keyword;
    std::shared_ptr<ScrollHandle> scrollController;
    std::shared_ptr<TextController> searchController;
    qint64 binCount = 0;
    bool searchBarOpen = false;
    bool labelBarOpen = false;
    std::optional<qint64> labelCode;
    bool animateOnChange = true;
    qint64 selectedCount = 0;
    std::optional<AppToast> toast;
    bool showScrollTop = false;
    qint64 matchTab = 0;

    // A state equals only itself, so every state the holder publishes reaches the page.
    bool operator==(const FileListState &other) const { return identity == other.identity; }
};

// ---- the events, in the order in which their handlers are registered

struct FileListLoadRequested { QString arguments; };
struct PropertyTypeTabSelected { PropertyTypeTab tab; };
// -1: every trade.
struct TradeTypeSelected { qint64 tradeType = -1; };
struct SortChanged { QString orderField; QString orderType; };
struct PinModeToggled { bool on = false; };
struct BinModeToggled { bool on = false; };
struct PrivateModeToggled { bool on = false; qint64 agentId = 0; };
struct SearchBarToggled { bool open = false; };
struct QuickSearchSubmitted {};
struct LabelBarToggled { bool open = false; };
struct LabelFilterSelected { qint64 code = 0; };
struct FilterRemoved { int index = 0; };
struct FiltersCleared {};
struct FileActionEvent { FileAction action; };
struct BulkActionEvent {
    QStringList fileIds;
    QString key;
    std::variant<bool, qint64, QString> value = false;
    std::optional<qint64> date;
};
// The records of a realtime action batch (maps with "file_id") and the batch's key.
struct FilesChangedRemotely { QVariantList records; QString key; };
// Events that name a shown entry by index carry its file's server id too: the entry may
// have moved or gone while the page sent it.
struct CopyFileEvent { int index = 0; QString fileId; };
struct BinCountRefreshRequested { QString fileId; };
struct MatchFiltersChanged { std::optional<std::vector<FilterCriterion>> items; bool reset = false; };
struct MatchTagChanged { FileViewModel file; MatchTagType tag = MatchTagType::unknown; };
struct DeleteFileEvent { FileViewModel file; };
struct NextPageRequested {};
// index -1 leaves selection mode.
struct SelectFileEvent { int index = -1; QString fileId; };
struct FileSelectionToggled { int index = 0; QString fileId; bool selected = false; };
struct SetListFileHashtagsEvent { QString fileId; int index = 0; QStringList removed; QStringList added; };
struct ReloadFileEvent { QString fileId; };
struct BinderChanged { BinderViewModel binder; };
struct CardLayoutToggled {};
struct SendFilesToColleaguesEvent { QStringList fileIds; QStringList receivers; };
struct FileChanged { QString fileId; bool insertIfNew = false; };
struct ScrollRestoreRequested {};
struct ScrollTopButtonToggled { bool visible = false; };
struct ScrollToTopRequested {};
struct MatchTabSelected { qint64 index = 0; };

} // namespace dv
