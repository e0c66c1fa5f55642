#include "notes/NotesBoard.h"

#include "notes/NoteCard.h"
#include "notes/TaskCard.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <algorithm>
#include <climits>

namespace dv {

namespace {

// How long one slice of the placing may hold the interface thread.
constexpr int kSliceMs = 4;
// Hidden cards beyond this many are let go.
constexpr std::size_t kPoolLimit = 600;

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

template <class T, class Same>
bool sameList(const std::vector<T> &a, const std::vector<T> &b, Same same)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same);
}

bool sameRights(const std::optional<AccessRights> &a, const std::optional<AccessRights> &b)
{
    return a.has_value() == b.has_value() && (!a || a->isManager() == b->isManager());
}

} // namespace

NotesBoard::NotesBoard(NotesTasksBloc *bloc, QWidget *parent) : QWidget(parent), m_bloc(bloc)
{
    m_more.setSingleShot(true);
    m_more.setInterval(0);
    connect(&m_more, &KitTimer::timeout, this, [this] { placeMore(false); });
}

bool NotesBoard::isComplete() const { return m_next >= m_items.size(); }

QPixmap NotesBoard::picture(const QRect &area, const QColor &background) const
{
    // One buffer, kept: a new one of a page's size costs more than the drawing on it.
    // It is drawn on again only once the last copy handed out has gone.
    const qreal ratio = devicePixelRatioF();
    const QSize size = area.size() * ratio;
    if (m_picture.size() != size || !qFuzzyCompare(m_picture.devicePixelRatio(), ratio)) {
        m_picture = QPixmap(size);
        m_picture.setDevicePixelRatio(ratio);
    }
    m_picture.fill(background);
    QPainter painter(&m_picture);
    if (m_header && m_header->isVisibleTo(this) && m_header->geometry().intersects(area))
        m_header->render(&painter, m_header->pos() - area.topLeft(), QRegion(), QWidget::DrawChildren);
    // The faces only: a card's render would walk and buffer its child widgets, several
    // times the cost, for a picture that fades out in a fifth of a second.
    const auto draw = [&](const auto *card) {
        if (!card->isVisibleTo(this) || !card->geometry().intersects(area))
            return;
        painter.save();
        painter.translate(card->pos() - area.topLeft());
        card->paintFace(painter);
        painter.restore();
    };
    for (const NoteCard *card : m_noteOrder)
        draw(card);
    for (const TaskCard *card : m_taskOrder)
        draw(card);
    painter.end();
    return m_picture;
}

void NotesBoard::setNotes(const std::vector<Note> &notes)
{
    if (m_tasks.empty() && !m_items.empty() && sameList(notes, m_notes, sameNote))
        return;
    m_tasks.clear();
    m_notes = notes;
    m_items.clear();
    for (const Note &note : m_notes)
        m_items.push_back({note.id, true});
    restart();
}

void NotesBoard::setTasks(const std::vector<Task> &tasks, const std::optional<AccessRights> &rights)
{
    if (!sameRights(rights, m_rights)) {
        // The menus follow the rights: cards made for others are not kept.
        for (auto &[id, card] : m_taskPool)
            delete card;
        m_taskPool.clear();
        m_taskOrder.clear();
        m_rights = rights;
    } else if (m_notes.empty() && !m_items.empty() && sameList(tasks, m_tasks, sameTask)) {
        return;
    }
    m_notes.clear();
    m_tasks = tasks;
    m_items.clear();
    for (const Task &task : m_tasks)
        m_items.push_back({task.id, false});
    restart();
}

void NotesBoard::setArrangement(int columns, int width, int sideMargin, QWidget *header)
{
    if (columns == m_columns && width == m_width && sideMargin == m_margin && header == m_header)
        return;
    m_columns = columns;
    m_width = width;
    m_margin = sideMargin;
    m_header = header;
    restart();
}

void NotesBoard::restart()
{
    m_more.stop();
    // Every card waits hidden for its turn; those of items not listed stay hidden.
    for (auto &[id, card] : m_notePool)
        card->hide();
    for (auto &[id, card] : m_taskPool)
        card->hide();
    m_noteOrder.clear();
    m_taskOrder.clear();
    m_next = 0;
    const int width = std::max(0, m_width - 2 * m_margin);
    m_top = 5;
    if (m_header) {
        const int height = m_header->heightForWidth(width) > 0 ? m_header->heightForWidth(width) : m_header->sizeHint().height();
        m_header->setGeometry(m_margin, m_top, width, height);
        m_top = m_header->geometry().bottom() + 1 + 5;
    }
    m_bottoms.assign(std::size_t(std::max(1, m_columns)), m_top);
    placeMore(true);
}

QWidget *NotesBoard::cardFor(const Item &item, std::size_t index)
{
    if (item.isNote) {
        const Note &note = m_notes[index];
        NoteCard *&card = m_notePool[item.id];
        if (!card) {
            card = new NoteCard(note, m_bloc, this);
            // Made while the page is covered, a child counts as shown: it waits hidden
            // for its place like the others.
            card->hide();
        } else if (!sameNote(card->note(), note)) {
            card->setNote(note);
        }
        return card;
    }
    const Task &task = m_tasks[index];
    TaskCard *&card = m_taskPool[item.id];
    if (!card) {
        card = new TaskCard(task, m_rights, m_bloc, this);
        card->hide();
    } else if (!sameTask(card->task(), task)) {
        card->setTask(task, m_rights);
    }
    return card;
}

void NotesBoard::placeMore(bool atOnce)
{
    QElapsedTimer slice;
    slice.start();
    const int width = std::max(0, m_width - 2 * m_margin);
    const bool list = m_columns <= 0;
    const int gap = list ? 5 : 10;
    const int columns = std::max(1, m_columns);
    const int columnWidth = list ? width : std::max(1, (width - gap * (columns - 1)) / columns);
    // At once: down to the bottom of the view, and a little further.
    const QWidget *view = parentWidget();
    const int needed = view ? -y() + view->height() + 100 : INT_MAX;
    while (m_next < m_items.size()) {
        const auto shortest = std::min_element(m_bottoms.begin(), m_bottoms.end());
        if (atOnce ? *shortest > needed : slice.elapsed() >= kSliceMs)
            break;
        const std::size_t index = m_next++;
        QWidget *card = cardFor(m_items[index], index);
        if (card->isVisibleTo(this))
            continue; // the same item twice: it keeps its first place
        if (m_items[index].isNote)
            m_noteOrder.push_back(static_cast<NoteCard *>(card));
        else
            m_taskOrder.push_back(static_cast<TaskCard *>(card));
        // The first column is at the right.
        const int column = int(shortest - m_bottoms.begin());
        const int h = card->heightForWidth(columnWidth);
        const int x = list ? m_margin : m_margin + width - (column + 1) * columnWidth - column * gap;
        card->setGeometry(x, *shortest, columnWidth, h);
        card->show();
        *shortest += h + gap;
    }
    const int bottom = *std::max_element(m_bottoms.begin(), m_bottoms.end());
    setFixedSize(std::max(1, m_width), bottom + 5);
    if (m_next < m_items.size())
        m_more.start();
    else
        pruneHidden();
}

void NotesBoard::pruneHidden()
{
    const auto prune = [](auto &pool) {
        if (pool.size() <= kPoolLimit)
            return;
        for (auto it = pool.begin(); it != pool.end();) {
            if (it->second->isHidden()) {
                delete it->second;
                it = pool.erase(it);
            } else {
                ++it;
            }
        }
    };
    prune(m_notePool);
    prune(m_taskPool);
}

} // namespace dv
