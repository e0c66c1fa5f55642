#pragma once

#include "repositories/AccessRights.h"
#include "store/entities/Note.h"
#include "store/entities/Task.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <map>
#include <optional>
#include <vector>

namespace dv {

class NoteCard;
class NotesTasksBloc;
class TaskCard;

// The cards of the shown list, as a masonry grid (each card keeps its own height) or a
// list, under an optional header of the owner's. Cards are kept from one state to the
// next by the item's local id and drawn again only when their item changed, so a state
// that changes one item, the counts or nothing costs little.
class NotesBoard : public QWidget {
    Q_OBJECT
public:
    explicit NotesBoard(NotesTasksBloc *bloc, QWidget *parent = nullptr);

    void setNotes(const std::vector<Note> &notes);
    void setTasks(const std::vector<Task> &tasks, const std::optional<AccessRights> &rights);
    // columns 0: a list, 5 between cards; else a grid of that many columns, 10 apart.
    void setArrangement(int columns, int width, int sideMargin, QWidget *header);

    const std::vector<NoteCard *> &noteCards() const { return m_noteOrder; }
    const std::vector<TaskCard *> &taskCards() const { return m_taskOrder; }
    int columns() const { return m_columns; }

private:
    void place();

    QPointer<NotesTasksBloc> m_bloc;
    std::map<qint64, NoteCard *> m_notes;
    std::map<qint64, TaskCard *> m_tasks;
    std::vector<NoteCard *> m_noteOrder;
    std::vector<TaskCard *> m_taskOrder;
    int m_columns = 2;
    int m_width = 0;
    int m_margin = 0;
    QPointer<QWidget> m_header;
};

} // namespace dv
