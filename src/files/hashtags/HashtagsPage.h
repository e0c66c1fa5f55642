#pragma once

#include "common/controls/ActionReveal.h"
#include "common/controls/CountBadge.h"
#include "files/hashtags/HashtagsBloc.h"
#include "services/files/FileListArgs.h"
#include "widgets/lists/CountedRow.h"
#include "widgets/lists/CountedRowList.h"
#include "widgets/lists/RecordListPage.h"

#include <functional>

namespace dv {

struct RouteRequest;

// One hashtag of the list: its icon and title, the number of stored files that carry
// it, and the edit and delete buttons behind the actions button.
class HashtagRow : public CountedRow {
    Q_OBJECT
public:
    static constexpr QStringView kDeleteTitle = u"آیا مطمئن هستید؟";
    static constexpr QStringView kDeleteMessage = u"بعد از حذف برچسب ،قادر به برگرداندن آن نخواهید بود!";
    static constexpr QStringView kDeleteAnimation = u"/lottie/anim_delete_hashtag.json";

    HashtagRow(Hashtag hashtag, int index, QWidget *parent = nullptr);

    const Hashtag &hashtag() const { return m_hashtag; }
    int index() const { return m_index; }
    bool countNeeded() const { return needsCount(); }
    AppIconButton *editButton() const { return m_edit; }
    AppIconButton *deleteButton() const { return m_delete; }
    AppIconButton *actionsButton() const { return menuButton(); }

    // Counts once: marks the count as running, asks the counter, keeps the answer.
    void countFiles(const std::function<qint64(const Hashtag &)> &counter);

Q_SIGNALS:
    void editRequested(int index);
    void deleteConfirmed(const QString &serverId);
    void opened(const Hashtag &hashtag);

private:
    void confirmDelete();

    Hashtag m_hashtag;
    int m_index;
    AppIconButton *m_edit = nullptr;
    AppIconButton *m_delete = nullptr;
};

// The scrolling list of the shown hashtags: one new row per hashtag at every build,
// their counts taken one per event-loop turn, and the actions of one row at a time.
class HashtagList : public CountedRowList {
    Q_OBJECT
public:
    explicit HashtagList(std::function<qint64(const Hashtag &)> counter, QWidget *parent = nullptr);

    void build(const std::vector<Hashtag> &shown);
    QList<HashtagRow *> rows() const { return rowsAs<HashtagRow>(); }
    // The row whose actions were last shown, if it still exists.
    HashtagRow *rememberedRow() const { return static_cast<HashtagRow *>(remembered()); }

Q_SIGNALS:
    void editRequested(int index);
    void deleteConfirmed(const QString &serverId);
    void opened(const Hashtag &hashtag);

private:
    std::function<qint64(const Hashtag &)> m_counter;
};

// The file list of one hashtag: every trade (archived ones too), the bin's files as well.
FileListArgs hashtagFileListArgs(const Hashtag &hashtag);

// The page of route "hashtag": a search over the account's hashtags, their list, and
// a round plus button for a new one.
class HashtagsPage : public RecordListPage {
    Q_OBJECT
public:
    static constexpr QStringView kTitle = u"برچسب ها";
    static constexpr QStringView kDialogTitle = u"برچسب جدید";
    static constexpr QStringView kDialogLabel = u"نام برچسب";

    // openFiles pushes route file_list by default.
    HashtagsPage(HashtagsServices services, OpenFiles openFiles = {}, QWidget *parent = nullptr);

    HashtagsBloc &bloc() { return *m_bloc; }
    HashtagList *list() const { return m_list; }
    // The name dialog for a new hashtag.
    void openNameDialog(const std::optional<Hashtag> &renamed = std::nullopt);

private:
    void draw(const HashtagsState &state);

    HashtagsBloc *m_bloc;
    HashtagList *m_list = nullptr;
};

QWidget *buildHashtagsPage(const RouteRequest &request, QWidget *parent);

} // namespace dv
