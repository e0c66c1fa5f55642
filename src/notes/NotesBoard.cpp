#include "notes/NotesBoard.h"

#include "notes/NoteCard.h"
#include "notes/TaskCard.h"

#include <algorithm>

namespace dv {

namespace {

bool sameNote(const Note &a, const Note &b)
{
    return a.id == b.id && a.title == b.title && a.body == b.body && a.color == b.color && a.alarmDate == b.alarmDate;
}

bool sameTask(const Task &a, const Task &b)
{
    return a.id == b.id && a.title == b.title && a.body == b.body && a.color == b.color && a.isDone == b.isDone
        && a.create == b.create && a.endDate == b.endDate && a.description == b.description
        && a.completedBy.targetId() == b.completedBy.targetId() && a.assignedTo.ids() == b.assignedTo.ids();
}

// Keeps the cards of the items given, in their order, reusing those of the same id.
template <class Item, class Card, class Make, class Same, class Update>
void syncCards(const std::vector<Item> &items, std::map<qint64, Card *> &cards, std::vector<Card *> &order, Make make,
               Same same, Update update)
{
    std::map<qint64, Card *> kept;
    order.clear();
    for (const Item &item : items) {
        const auto found = cards.find(item.id);
        Card *card = nullptr;
        if (found != cards.end() && !kept.contains(item.id)) {
            card = found->second;
            cards.erase(found);
            update(card, item, same(card, item));
        } else {
            card = make(item);
        }
        kept[item.id] = card;
        order.push_back(card);
    }
    for (auto &[id, card] : cards)
        delete card;
    cards = std::move(kept);
}

} // namespace

NotesBoard::NotesBoard(NotesTasksBloc *bloc, QWidget *parent) : QWidget(parent), m_bloc(bloc) {}

void NotesBoard::setNotes(const std::vector<Note> &notes)
{
    for (auto &[id, card] : m_tasks)
        delete card;
    m_tasks.clear();
    m_taskOrder.clear();
    syncCards(
        notes, m_notes, m_noteOrder,
        [this](const Note &note) {
            auto *card = new NoteCard(note, m_bloc, this);
            card->show();
            return card;
        },
        [](NoteCard *card, const Note &note) { return sameNote(card->note(), note); },
        [](NoteCard *card, const Note &note, bool same) {
            if (!same)
                card->setNote(note);
        });
    place();
}

void NotesBoard::setTasks(const std::vector<Task> &tasks, const std::optional<AccessRights> &rights)
{
    for (auto &[id, card] : m_notes)
        delete card;
    m_notes.clear();
    m_noteOrder.clear();
    syncCards(
        tasks, m_tasks, m_taskOrder,
        [this, &rights](const Task &task) {
            auto *card = new TaskCard(task, rights, m_bloc, this);
            card->show();
            return card;
        },
        [](TaskCard *card, const Task &task) { return sameTask(card->task(), task); },
        [&rights](TaskCard *card, const Task &task, bool same) {
            if (!same)
                card->setTask(task, rights);
        });
    place();
}

void NotesBoard::setArrangement(int columns, int width, int sideMargin, QWidget *header)
{
    m_columns = columns;
    m_width = width;
    m_margin = sideMargin;
    m_header = header;
    place();
}

void NotesBoard::place()
{
    std::vector<QWidget *> cards;
    for (NoteCard *card : m_noteOrder)
        cards.push_back(card);
    for (TaskCard *card : m_taskOrder)
        cards.push_back(card);
    const int width = std::max(0, m_width - 2 * m_margin);
    int top = 5;
    if (m_header) {
        m_header->setGeometry(m_margin, top, width, m_header->heightForWidth(width) > 0 ? m_header->heightForWidth(width)
                                                                                       : m_header->sizeHint().height());
        top = m_header->geometry().bottom() + 1 + 5;
    }
    int bottom = top;
    if (m_columns <= 0) {
        int y = top;
        for (QWidget *card : cards) {
            const int h = card->heightForWidth(width);
            card->setGeometry(m_margin, y, width, h);
            y += h + 5;
        }
        bottom = y;
    } else {
        // Each card goes to the shortest column; the first column is at the right.
        const int gap = 10;
        const int columnWidth = std::max(1, (width - gap * (m_columns - 1)) / m_columns);
        std::vector<int> heights(std::size_t(m_columns), top);
        for (QWidget *card : cards) {
            const auto shortest = std::min_element(heights.begin(), heights.end());
            const int column = int(shortest - heights.begin());
            const int h = card->heightForWidth(columnWidth);
            const int x = m_margin + width - (column + 1) * columnWidth - column * gap;
            card->setGeometry(x, *shortest, columnWidth, h);
            *shortest += h + gap;
        }
        bottom = *std::max_element(heights.begin(), heights.end());
    }
    setFixedSize(std::max(1, m_width), bottom + 5);
}

} // namespace dv
