#pragma once

#include "widgets/filecard/FileListItem.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractScrollArea>

#include <map>
#include <memory>
#include <optional>

namespace dv {

// The scrolling grid of a file list: cards, or table rows under a header of columns.
// It makes item objects only for the files in view, watches the scroll for the binder's
// saved position, the scroll-up button and the next page, and swaps its content with a
// 400 ms transition when a reload changed it.
class FileTableView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kSwapMs = 400;
    static constexpr double kScrollTopOffset = 300;
    static constexpr double kNextPageDistance = 300;
    static constexpr int kDefaultContentKey = 5;

    // items / contentKey: the match tabs give both; every other list neither.
    explicit FileTableView(QWidget *parent = nullptr);
    ~FileTableView() override;

    void setCounter(std::function<void(File &)> countMatches);
    void setState(std::shared_ptr<const FileListState> state, std::optional<std::vector<FileViewModel>> items = {},
                  std::optional<int> contentKey = {});
    // The appearance or the card template changed.
    void refreshLook();

    const std::vector<FileViewModel> &items() const { return m_items; }
    int contentKey() const { return m_contentKey; }
    bool drawsRows() const { return m_rows; }
    bool isSwapping() const { return m_swap.state() == QAbstractAnimation::Running; }
    FileGridMetrics metrics() const;
    // The items built now, by their index in the list.
    std::vector<const FileListItem *> builtItems() const;
    const FileListItem *itemAt(int index) const;
    int indexAt(QPoint viewportPoint) const;
    QRectF itemRect(int index) const;
    double lastSavedOffset() const { return m_lastSaved; }
    // Runs the scroll rules for the offset now, as a scroll does.
    void onScroll();

Q_SIGNALS:
    void itemTapped(int index);
    void notesTapped(int index);
    void menuRequested(int index, QPoint globalPos);
    void scrollTopToggled(bool visible);
    void nextPageRequested();
    // A binder list's offset to keep for its binder.
    void scrollSaved(double offset);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void updateRange();
    void buildVisible();
    void bindScroll();
    void startSwap();
    // Everything in view changed: the kept frame goes.
    void redrawAll();
    void paintContent(QPainter &painter, const QRect &area, bool swapping);
    void updateFrame(QImage::Format format);

    std::shared_ptr<const FileListState> m_state;
    std::shared_ptr<ItemContext> m_context;
    std::vector<FileViewModel> m_items;
    std::map<int, std::unique_ptr<FileListItem>> m_built;
    int m_contentKey = kDefaultContentKey;
    std::optional<bool> m_binderOrSearch;
    bool m_rows = false;
    double m_lastSaved = 0;
    ItemPictures *m_pictures;
    QPointer<ScrollHandle> m_handle;
    QPixmap m_old;
    QVariantAnimation m_swap;
    // The content last painted, at the offset m_frameTop.
    QImage m_frame;
    int m_frameTop = 0;
    bool m_frameValid = false;
};

// A file list's body: the grid, under the header of columns when it draws rows.
class FileListBody : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 32;
    explicit FileListBody(QWidget *parent = nullptr);

    FileTableView *grid() const { return m_grid; }
    void setState(std::shared_ptr<const FileListState> state, std::optional<std::vector<FileViewModel>> items = {},
                  std::optional<int> contentKey = {});
    bool showsColumnHeader() const { return m_grid->drawsRows(); }
    std::vector<TableColumn> columns() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    std::shared_ptr<const FileListState> m_state;
    FileTableView *m_grid;
};

} // namespace dv
