#pragma once

#include "common/controls/ListDialogRow.h"
#include "common/routing/PendingRouteResult.h"
#include "files/details/FileDetailsBloc.h"
#include "files/details/FileDetailsCard.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace dv {

class AppBackButton;
class AppIconButton;
class HashtagService;
struct RouteRequest;

// The share menu's entries for the file: the text always, the two picture entries when
// it has pictures, the two links with the right to publish them.
QList<ListDialogItem> fileShareItems(const File &file, const std::optional<AccessRights> &rights);

// Values of the share menu's entries.
enum class FileShareChoice { text = 0, images = 1, publicLink = 2, privateLink = 3, download = 4 };

// The page type the file form opens an edit with: 2 for offers (1 to 4, 9 to 12), else 3.
int fileEditPageType(qint64 tradeType);

// The pager of the details page: one 390-wide card per file of the list, the shown one
// in the middle and its neighbours smaller at the sides, paged by dragging, the wheel,
// the arrow buttons and the arrow keys; under it the bar of the shown file's actions.
class FileDetailsPageState : public QWidget {
    Q_OBJECT
public:
    static constexpr double kColumnWidth = 390;
    static constexpr int kPageMs = 200;
    static constexpr int kActionBarHeight = 56;
    static constexpr int kCardTop = 56;
    static constexpr QStringView kDraftText = u"این فایل پیش نویس است!";
    static constexpr QStringView kShareTitle = u"اشتراک گذاری";
    static constexpr QStringView kDownloadTitle = u"دانلود تصاویر";
    static constexpr QStringView kDownloadText = u"تصاویر فایل با موفقیت ذخیره شدند";
    static constexpr QStringView kShowFolder = u"نمایش";

    FileDetailsPageState(FileDetailsBloc *bloc, FileDetailsServices services, QWidget *parent = nullptr);
    ~FileDetailsPageState() override;

    void setState(const FileDetailsState &state);

    double currentPage() const { return m_current; }
    double viewportFraction() const { return kColumnWidth / std::max(1, width()); }
    // The scale of page i now.
    double scaleOf(int page) const;
    // The cards built now (those on screen), by page.
    const std::map<int, FileDetailsCard *> &cards() const { return m_cards; }
    FileDetailsCard *cardAt(int page) const;
    QWidget *actionBar() const { return m_actionBar; }
    // The six buttons of the bar, in order.
    const std::vector<AppIconButton *> &actionButtons() const { return m_buttons; }
    AppIconButton *nextButton() const { return m_next; }
    AppIconButton *previousButton() const { return m_previous; }
    // What the buttons and keys run.
    void next();
    void previous();
    void jumpTo(double page);
    void edit();
    void notes();
    void people();
    void relatedFiles();
    void share();
    void runShareChoice(int value);
    void print();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QCoro::Task<> openEditForm(FileViewModel file, int index);
    QCoro::Task<> downloadImages(FileViewModel file);
    void buildActionBar();
    void animateTo(double page);
    void setCurrent(double page);
    void layoutPages();
    void updateBarIcons();
    const FileViewModel *shownFile() const { return m_state.current(); }
    const FileViewModel *fileAtPage() const;
    bool refusesDraft(const FileViewModel &file) const;
    void toast(const QString &text) const;

    QPointer<FileDetailsBloc> m_bloc;
    FileDetailsServices m_services;
    std::shared_ptr<HashtagService> m_hashtags;
    FileDetailsState m_state;
    bool m_started = false;
    double m_current = 0;
    std::map<int, FileDetailsCard *> m_cards;
    QWidget *m_pager = nullptr;
    QWidget *m_actionBar = nullptr;
    std::vector<AppIconButton *> m_buttons;
    AppIconButton *m_next = nullptr;
    AppIconButton *m_previous = nullptr;
    QVariantAnimation m_paging;
    std::optional<QPointF> m_dragFrom;
    double m_dragStart = 0;
    bool m_dragged = false;
    bool m_converterHeld = false;
};

// The route file_details: the holder of the list's files, the pager, the back button
// and the tab buttons. A file that left the list closes the page and goes back to
// the opener through the result slot, so that its list drops it too.
class FileDetailsPage : public QWidget {
    Q_OBJECT
public:
    FileDetailsPage(FileDetailsServices services, const QString &params, QWidget *parent = nullptr);
    ~FileDetailsPage() override;

    FileDetailsBloc &bloc() const { return *m_bloc; }
    FileDetailsPageState *pager() const { return m_pager; }
    AppBackButton *backButton() const { return m_back; }
    // Notes what the desktop tab shows before a route over the page renames it.
    void keepTabLabel();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void draw(const FileDetailsState &state);
    void goBack();
    void followTabTitle(const FileDetailsState &state);
    void restoreTabLabel();
    void place();

    FileDetailsBloc *m_bloc;
    std::optional<PendingRouteResult> m_opener;
    FileDetailsPageState *m_pager = nullptr;
    AppBackButton *m_back = nullptr;
    QWidget *m_tabButtons = nullptr;
    bool m_closing = false;
    // The file whose code the desktop tab shows (a binder's list names its tab by the file).
    std::optional<QString> m_tabFile;
    // The tab's title, icon key and icon kind while no route covered the page.
    std::optional<std::array<QString, 3>> m_ownTabLabel;
};

QWidget *buildFileDetailsPage(const RouteRequest &request, QWidget *parent);

} // namespace dv
