#pragma once

#include "common/routing/RouteArguments.h"
#include "files/hashtags/HashtagsBloc.h"
#include "services/files/FileListArgs.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

#include <deque>
#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace dv {

class AppIconButton;
class AppSearchField;
class AppText;
class TapArea;
struct RouteRequest;

// A pill with a count in decimal digits.
class CountBadge : public QWidget {
    Q_OBJECT
public:
    explicit CountBadge(qint64 count, QWidget *parent = nullptr);
    qint64 count() const { return m_count; }
    void setCount(qint64 count);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_count;
};

// A box that grows to its width (and shows its content, if any) while a row's actions
// are shown and shrinks to nothing while they are hidden, over 150 ms.
class ActionReveal : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 150;
    ActionReveal(int width, QWidget *content = nullptr, QWidget *parent = nullptr);
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    // The width now, from 0 to the full width.
    int currentWidth() const { return width(); }

private:
    void apply(double fraction);
    int m_width;
    QWidget *m_content;
    bool m_shown = false;
    double m_fraction = 0;
    QVariantAnimation m_animation;
};

// One hashtag of the list: its icon and title, the number of stored files that carry
// it, and the edit and delete buttons behind the actions button.
class HashtagRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 55;
    static constexpr QStringView kDeleteTitle = u"آیا مطمئن هستید؟";
    static constexpr QStringView kDeleteMessage = u"بعد از حذف برچسب ،قادر به برگرداندن آن نخواهید بود!";
    static constexpr QStringView kDeleteAnimation = u"/lottie/anim_delete_hashtag.json";

    HashtagRow(Hashtag hashtag, int index, QWidget *parent = nullptr);

    const Hashtag &hashtag() const { return m_hashtag; }
    int index() const { return m_index; }
    bool countNeeded() const { return m_countNeeded; }
    bool counting() const { return m_counting; }
    qint64 count() const { return m_count; }
    bool actionsShown() const { return m_actionsShown; }
    CountBadge *badge() const { return m_badge; }
    // The gap after the title, 10 wide while a count is running or above 0.
    bool showsCountGap() const;
    AppIconButton *editButton() const { return m_edit; }
    AppIconButton *deleteButton() const { return m_delete; }
    AppIconButton *actionsButton() const { return m_actions; }
    TapArea *card() const { return m_card; }
    QList<ActionReveal *> reveals() const { return m_reveals; }

    // Counts once: marks the count as running, asks the counter, keeps the answer.
    void countFiles(const std::function<qint64(const Hashtag &)> &counter);
    // The given flag, or the opposite of the current one.
    void toggleActions(std::optional<bool> show = std::nullopt);

Q_SIGNALS:
    void counted(qint64 count);
    void actionsRevealed();
    void editRequested(int index);
    void deleteConfirmed(const QString &serverId);
    void opened(const Hashtag &hashtag);

private:
    void refresh();
    void confirmDelete();

    Hashtag m_hashtag;
    int m_index;
    bool m_countNeeded = true;
    bool m_counting = false;
    qint64 m_count = 0;
    bool m_actionsShown = false;
    TapArea *m_card = nullptr;
    AppText *m_title = nullptr;
    CountBadge *m_badge = nullptr;
    QWidget *m_countGap = nullptr;
    AppIconButton *m_edit = nullptr;
    AppIconButton *m_delete = nullptr;
    AppIconButton *m_actions = nullptr;
    QList<ActionReveal *> m_reveals;
};

// The scrolling list of the shown hashtags: one new row per hashtag at every build,
// their counts taken one per event-loop turn, and the actions of one row at a time.
class HashtagList : public QWidget {
    Q_OBJECT
public:
    explicit HashtagList(std::function<qint64(const Hashtag &)> counter, QWidget *parent = nullptr);

    void build(const std::vector<Hashtag> &shown);
    QList<HashtagRow *> rows() const { return m_rows; }
    // The row whose actions were last shown, if it still exists.
    HashtagRow *rememberedRow() const { return m_remembered; }

Q_SIGNALS:
    void counted(qint64 count, qint64 localId);
    void editRequested(int index);
    void deleteConfirmed(const QString &serverId);
    void opened(const Hashtag &hashtag);

private:
    void onRowActionsShown(HashtagRow *row);
    void countNext();

    std::function<qint64(const Hashtag &)> m_counter;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QVBoxLayout *m_column;
    QList<HashtagRow *> m_rows;
    QPointer<HashtagRow> m_remembered;
    std::deque<QPointer<HashtagRow>> m_toCount;
    bool m_countScheduled = false;
};

// The file list of one hashtag: every trade (archived ones too), the bin's files as well.
FileListArgs hashtagFileListArgs(const Hashtag &hashtag);

// The page of route "hashtag": a search over the account's hashtags, their list, and
// a round plus button for a new one.
class HashtagsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 700;
    static constexpr QStringView kTitle = u"برچسب ها";
    static constexpr QStringView kDialogTitle = u"برچسب جدید";
    static constexpr QStringView kDialogLabel = u"نام برچسب";

    using OpenFiles = std::function<void(QWidget *context, const RouteArguments &arguments)>;

    // openFiles pushes route file_list by default.
    HashtagsPage(HashtagsServices services, OpenFiles openFiles = {}, QWidget *parent = nullptr);

    HashtagsBloc &bloc() { return *m_bloc; }
    HashtagList *list() const { return m_list; }
    AppSearchField *searchField() const { return m_search; }
    AppIconButton *addButton() const { return m_add; }
    // The name dialog for a new hashtag.
    void openNameDialog(const std::optional<Hashtag> &renamed = std::nullopt);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void draw(const HashtagsState &state);
    void place();

    HashtagsBloc *m_bloc;
    OpenFiles m_openFiles;
    QWidget *m_column = nullptr;
    AppSearchField *m_search = nullptr;
    HashtagList *m_list = nullptr;
    AppIconButton *m_add = nullptr;
};

QWidget *buildHashtagsPage(const RouteRequest &request, QWidget *parent);

} // namespace dv
