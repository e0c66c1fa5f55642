/*
 * Draws one note as a card and turns mouse input into actions. The title and body paragraphs are
 * rebuilt whenever the note is replaced; height, painting and link lookup each add up the same
 * gaps around them, so a change to one spacing must be made in all three. A left press starts a
 * timer, and whichever comes first, its timeout or the release, decides between long press and
 * tap. Saves and confirmed deletions reach the bloc as events.
 */
#include "notes/NoteCard.h"

#include "common/dialogs/Sheets.h"
#include "common/routing/PendingRouteResult.h"
#include "common/routing/RouteArguments.h"
#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"
#include "notes/NoteFormBloc.h"
#include "notes/NotesTasksBloc.h"
#include "notes/NotesTexts.h"
#include "notes/SavedItems.h"
#include "shell/SessionManager.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

constexpr double kPad = 10;
const QColor kLinkColor(0x21, 0x96, 0xF3);

} // namespace

NoteCard::NoteCard(const Note &note, NotesTasksBloc *bloc, QWidget *parent)
    : QWidget(parent), m_note(note), m_bloc(bloc)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_hold.setSingleShot(true);
    m_hold.setInterval(kLongPressMs);
    // Marking the press as held keeps the release that follows from also opening the editor or a
    // link.
    connect(&m_hold, &KitTimer::timeout, this, [this] {
        m_held = true;
        confirmDelete();
    });
    rebuildText();
}

void NoteCard::setNote(const Note &note)
{
    m_note = note;
    rebuildText();
    // The new text may wrap to another height, so the layout has to ask for the size again,
    // besides the repaint.
    updateGeometry();
    update();
}

void NoteCard::rebuildText()
{
    // The title is one plain run, so a file code in it is never a link; only the body is cut into
    // runs.
    m_title = CardParagraph({{m_note.title.value_or(QString()), false}}, appFont(20, true));
    m_body = CardParagraph(linkifyFileCodes(m_note.body.value_or(QString())), appFont(18));
}

int NoteCard::heightForWidth(int width) const
{
    const double inner = contentWidth(width);
    // With a title 30 high and a body 50 high this gives 10 + 30 + 8 + 50 + 10 + 10 = 118 plus the
    // pill. Rounding up keeps a fractional text height from cutting the bottom.
    return int(std::ceil(kPad + m_title.heightAt(inner) + 8 + m_body.heightAt(inner) + 10 + kPillHeight + kPad));
}

QSize NoteCard::sizeHint() const { return QSize(300, heightForWidth(300)); }

void NoteCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintFace(painter);
}

void NoteCard::paintFace(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const CardColors c = colors();
    paintCardSurface(painter, QRectF(rect()).adjusted(1, 1, -1, -2), c.background);
    const double inner = contentWidth(width());
    double y = kPad;
    m_title.draw(painter, QPointF(kPad, y), inner, c.foreground, c.foreground);
    y += m_title.heightAt(inner) + 8;
    m_body.draw(painter, QPointF(kPad, y), inner, AppPalette::text(), kLinkColor);
    y += m_body.heightAt(inner) + 10;
    // The trailing end of a right-to-left card is its left edge.
    paintPill(painter, QRectF(kPad, y, inner, kPillHeight), pillText(), c);
}

QString NoteCard::linkAt(const QPoint &point) const
{
    const double inner = contentWidth(width());
    // Must equal the offset at which paintFace draws the body, or links would react beside their
    // text.
    const double top = kPad + m_title.heightAt(inner) + 8;
    return m_body.linkAt(QPointF(point) - QPointF(kPad, top), inner);
}

void NoteCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        confirmDelete();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_held = false;
        m_hold.start();
    }
}

void NoteCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // An inactive timer means that it has fired or that no left press started it; neither counts
    // as a tap.
    const bool held = m_held || !m_hold.isActive();
    m_hold.stop();
    if (held || !rect().contains(event->position().toPoint()))
        return;
    const QString link = linkAt(event->position().toPoint());
    if (!link.isEmpty() && m_bloc)
        openFileCodeLink(this, m_bloc->session().store(), link);
    else
        openEditor();
}

void NoteCard::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(linkAt(event->position().toPoint()).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void NoteCard::openEditor()
{
    // The callback may run after the bloc is gone, so it holds a guarded pointer and a copy of the
    // id, and nothing of the card.
    const QPointer<NotesTasksBloc> bloc = m_bloc;
    const qint64 id = m_note.id;
    PendingRouteResult receive = routeResultOf<Note>([bloc, id](const Note &saved) {
        if (bloc)
            bloc->add(NotesTasksItemSaved{saved, std::nullopt, id});
    });
    pushRouteForResult(this, u"note_create"_s, queryArguments(NoteFormArgs::forNote(m_note, currentMillis()).toJson()),
                       std::move(receive));
}

MessageSheetRoute *NoteCard::confirmDelete()
{
    const QPointer<NotesTasksBloc> bloc = m_bloc;
    const qint64 id = m_note.id;
    MessageSheet sheet = MessageSheet::confirmation(
        notes_texts::kDeleteNoteMessage.toString(),
        [bloc, id] {
            if (bloc)
                bloc->add(NotesTasksItemDeleted{id, true});
        },
        deleteAnimationFile());
    return MessageSheetRoute::present(std::move(sheet), this);
}

} // namespace dv
