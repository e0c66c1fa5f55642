#pragma once

#include "notes/CardPieces.h"
#include "notes/FileCodeText.h"
#include "store/entities/Note.h"

#include <QtCore/QPointer>
#include "common/clock/KitTimer.h"
#include <QtWidgets/QWidget>

namespace dv {

class MessageSheetRoute;
class NotesTasksBloc;

// The press that holds long enough to count as a long press.
inline constexpr int kLongPressMs = 500;

// One note of the notes page, in its own colour, drawn by hand: the title, the body with
// its file codes as links and the reminder's date pill. A tap opens the note form, a long
// press or a right click asks whether to delete the note. Every action ends in an event to
// the page's holder; the card changes nothing itself.
class NoteCard : public QWidget {
    Q_OBJECT
public:
    NoteCard(const Note &note, NotesTasksBloc *bloc, QWidget *parent = nullptr);

    const Note &note() const { return m_note; }
    // Shows another state of the note; the card keeps its place.
    void setNote(const Note &note);
    CardColors colors() const { return CardColors::of(m_note.color); }
    QString bodyText() const { return m_body.text(); }
    QString pillText() const { return cardDateText(m_note.alarmDate); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // What the gestures do.
    void openEditor();
    MessageSheetRoute *confirmDelete();
    // The file-code link under a point of the card, or "".
    QString linkAt(const QPoint &point) const;

    // The card's own drawing, without its child widgets, at the painter's origin.
    void paintFace(QPainter &painter) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void rebuildText();
    double contentWidth(int width) const { return std::max(1, width - 20); }

    Note m_note;
    QPointer<NotesTasksBloc> m_bloc;
    mutable CardParagraph m_title;
    mutable CardParagraph m_body;
    KitTimer m_hold;
    bool m_held = false;
};

} // namespace dv
