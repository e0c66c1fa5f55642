#pragma once

#include "common/clock/KitTimer.h"
#include "repositories/AccessRights.h"
#include "store/entities/Note.h"
#include "store/entities/Task.h"

#include <QtCore/QPointer>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <map>
#include <optional>
#include <vector>

namespace dv {

class NoteCard;
class NotesTasksBloc;
class TaskCard;

// The cards of the shown list, as a masonry grid (each card keeps its own height) or a
// list, under an optional header of the owner's.
//
// A card is made the first time its item is shown and kept, hidden while its item is not
// listed, so a tab, a search or a new state costs only the cards that changed. The board
// places its cards from the top: those down to just below the view at once, the rest
// a few milliseconds at a time between events, so a long list never holds the interface
// up; the board grows as they are placed.
class NotesBoard : public QWidget {
    Q_OBJECT
public:
    explicit NotesBoard(NotesTasksBloc *bloc, QWidget *parent = nullptr);

    void setNotes(const std::vector<Note> &notes);
    void setTasks(const std::vector<Task> &tasks, const std::optional<AccessRights> &rights);
    // columns 0: a list, 5 between cards; else a grid of that many columns, 10 apart.
    void setArrangement(int columns, int width, int sideMargin, QWidget *header);

    // The cards placed so far, in the list's order.
    const std::vector<NoteCard *> &noteCards() const { return m_noteOrder; }
    const std::vector<TaskCard *> &taskCards() const { return m_taskOrder; }
    int columns() const { return m_columns; }
    // Every card of the list is placed.
    bool isComplete() const;
    // A picture of the part of the board (its own coordinates) over the background: the
    // cards placed there and the header. Cheaper than a grab, which would walk every card.
    QPixmap picture(const QRect &area, const QColor &background) const;

private:
    struct Item {
        qint64 id = 0;
        bool isNote = true;
    };
    void restart();
    // Places cards until the view is covered (atOnce) or the slice's time is up.
    void placeMore(bool atOnce);
    QWidget *cardFor(const Item &item, std::size_t index);
    void pruneHidden();

    QPointer<NotesTasksBloc> m_bloc;
    std::vector<Note> m_notes;
    std::vector<Task> m_tasks;
    std::optional<AccessRights> m_rights;
    std::vector<Item> m_items;
    std::map<qint64, NoteCard *> m_notePool;
    std::map<qint64, TaskCard *> m_taskPool;
    std::vector<NoteCard *> m_noteOrder;
    std::vector<TaskCard *> m_taskOrder;
    int m_columns = 2;
    int m_width = 0;
    int m_margin = 0;
    QPointer<QWidget> m_header;

    // Where the placing stands: the next item and each column's bottom.
    std::size_t m_next = 0;
    std::vector<int> m_bottoms;
    int m_top = 0;
    KitTimer m_more;
    mutable QPixmap m_picture;
};

} // namespace dv
