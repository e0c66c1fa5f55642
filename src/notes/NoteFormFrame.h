#pragma once

#include "common/icons/AppIcon.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <memory>

class QVBoxLayout;

namespace dv {

class AppButton;
class NoteBodyField;
class NoteColorRow;
class NoteFormColumn;
class NoteTitleField;
class PageFrame;
class TextController;

// The frame of the note and the task forms: a column in the form's colour, at most 700
// wide and centred, that holds the title, the body and the colour dots, the form's own
// rows, and "ثبت" at the end.
class NoteFormFrame : public QWidget {
    Q_OBJECT
public:
    PageFrame *frame() const { return m_frame; }
    NoteTitleField *titleField() const { return m_title; }
    NoteBodyField *bodyField() const { return m_body; }
    NoteColorRow *colorRow() const { return m_colors; }
    AppButton *submitButton() const { return m_submit; }

protected:
    explicit NoteFormFrame(QWidget *parent);

    // The column, for the form's own rows between the ones below.
    QVBoxLayout *column() const { return m_rows; }
    void addTextFields(const QString &titleHint, const QString &bodyHint);
    // "ثبت", and the room under it.
    void addSubmit();
    // Puts the column in the page's frame, under the header of that title.
    void frameWith(const QString &title, const AppIcon &icon);

    // What every state shows: the colour, the texts of the holder, and "ثبت" off while
    // a save is on the wire.
    void drawForm(const QColor &color, const std::shared_ptr<TextController> &title,
                  const std::shared_ptr<TextController> &body, bool submitting);
    // Closes the page's screen once, however many closing states reach it.
    void closeOnce();

private:
    QWidget *m_content = nullptr;
    QVBoxLayout *m_rows = nullptr;
    NoteFormColumn *m_column = nullptr;
    PageFrame *m_frame = nullptr;
    NoteTitleField *m_title = nullptr;
    NoteBodyField *m_body = nullptr;
    NoteColorRow *m_colors = nullptr;
    AppButton *m_submit = nullptr;
    bool m_closing = false;
};

} // namespace dv
