#pragma once

#include "widgets/filecard/ListPageRules.h"

#include <QtCore/QCache>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtGui/QRegion>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace dv {

// The pictures the items of one grid draw (covers, avatars, ribbons), loaded off the
// interface thread and kept while the grid lives, up to a budget: a long list scrolled
// through would otherwise keep every cover it passed. One that was let go loads again
// when its item comes back into view.
class ItemPictures : public QObject {
    Q_OBJECT
public:
    static constexpr int kBudgetKiB = 16 * 1024;

    explicit ItemPictures(QObject *parent = nullptr);
    // The picture when loaded; a null image while it loads or when it failed.
    QImage picture(const QString &address, QSize box);
    QImage asset(const QString &name);
    // The bytes of the pictures kept.
    qint64 keptBytes() const { return qint64(m_done.totalCost()) * 1024; }

Q_SIGNALS:
    void loaded();

private:
    QCache<QString, QImage> m_done;
};

// What an item needs of its grid beyond the list's state.
struct ItemContext {
    ItemLook look;
    ItemPictures *pictures = nullptr;
    // Counts the files that match one file and keeps the count on it.
    std::function<void(File &)> countMatches;
    qint64 nowMillis = 0;
};

// One file of a list as the grid draws it: the card or the table row. The grid makes
// items only for the files in view and drops them when they scroll away, so a pending
// match count ends with its item.
class FileListItem : public QObject {
    Q_OBJECT
public:
    static constexpr int kMatchCountDelayMs = 1500;

    FileListItem(std::shared_ptr<const FileListState> state, FileViewModel file, int index,
                 std::shared_ptr<const ItemContext> context, QObject *parent = nullptr);

    const FileViewModel &file() const { return m_file; }
    int index() const { return m_index; }
    const FileListState &state() const { return *m_state; }
    bool deleted() const { return isDeletedIn(*m_state, m_file); }
    // The list gives the item's place a new state or file; the count runs again.
    void setContent(std::shared_ptr<const FileListState> state, FileViewModel file, int index,
                    std::shared_ptr<const ItemContext> context);

    virtual void paint(QPainter &painter, const QRectF &rect) const = 0;
    // The pixels paint covers with opaque colour whatever lies beneath, so the grid need
    // not lay its background there first.
    virtual QRegion opaqueArea(const QRectF &rect) const = 0;
    // Where a tap opens the file's notes, in the item's rectangle.
    virtual QRectF notesArea(const QRectF &rect) const = 0;
    // The text read out for the item; a withheld name is not in it.
    QString accessibleText() const;
    QColor frameColor() const;
    // The texts the item draws, in order (for tests and for reading out).
    virtual QStringList drawnTexts() const = 0;

Q_SIGNALS:
    void redrawRequested();

protected:
    // The state or the file was replaced: what was laid out from them goes.
    virtual void contentChanged() {}
    void loadMatchCount();
    void paintNotesSummary(QPainter &painter, const QRectF &box, bool card) const;
    void paintBadges(QPainter &painter, const QRectF &box, bool rowForm) const;
    void paintAvatar(QPainter &painter, const QRectF &box, const QString &address) const;

    std::shared_ptr<const FileListState> m_state;
    FileViewModel m_file;
    int m_index = 0;
    std::shared_ptr<const ItemContext> m_context;
    quint64 m_countTicket = 0;
};

class FileCardItem : public FileListItem {
    Q_OBJECT
public:
    static constexpr double kHeaderHeight = 135;
    static constexpr double kBodyHeight = 229;
    using FileListItem::FileListItem;
    void paint(QPainter &painter, const QRectF &rect) const override;
    QRegion opaqueArea(const QRectF &rect) const override;
    QRectF notesArea(const QRectF &rect) const override;
    QStringList drawnTexts() const override;

private:
    struct CardFrame {
        QRect pixels;
        int radius = 0;
    };
    static CardFrame cardFrame(const QRectF &rect, const ItemLook &look);
    QColor headerColor(bool plainHeader) const;
};

class FileTableRow : public FileListItem {
    Q_OBJECT
public:
    static constexpr double kRowHeight = 62;
    using FileListItem::FileListItem;
    void paint(QPainter &painter, const QRectF &rect) const override;
    QRegion opaqueArea(const QRectF &rect) const override;
    QRectF notesArea(const QRectF &rect) const override;
    QStringList drawnTexts() const override;
    // The cells' colours from the reading side, as painted.
    std::vector<QColor> cellColors() const;
    // The size a cell's text is drawn at in a cell of that width.
    double textSizeIn(const RowCell &cell, double cellWidth) const;

protected:
    void contentChanged() override;

private:
    const std::vector<RowCell> &cells() const;
    std::vector<QRectF> cellBoxes(const QRectF &rect) const;
    mutable std::optional<std::vector<RowCell>> m_cells;
};

// The size at which text fits a width on one line: size itself where it fits already.
double fittedItemTextSize(const QString &text, double size, double width, bool bold = false);
// Draws text centred (or as aligned) in a box, cut with an ellipsis.
void drawItemText(QPainter &painter, const QRectF &box, const QString &text, double size, const QColor &color,
                  bool bold = false, Qt::Alignment alignment = Qt::AlignCenter, int lines = 1);

} // namespace dv
