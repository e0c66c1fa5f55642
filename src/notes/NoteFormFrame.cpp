/*
 * Assembles the widgets shared by the forms and refreshes them from a state. A form calls
 * addTextFields, adds its own rows, then calls addSubmit and frameWith; rows appear in the order
 * they are added. drawForm uses the widgets made by all three calls without checking them, so it
 * must come after them.
 */
#include "notes/NoteFormFrame.h"

#include "common/controls/Buttons.h"
#include "common/frames/PageFrame.h"
#include "common/routing/TabActions.h"
#include "notes/NoteFormParts.h"
#include "notes/NotesTexts.h"

#include <QtWidgets/QVBoxLayout>

namespace dv {

NoteFormFrame::NoteFormFrame(QWidget *parent) : QWidget(parent)
{
    // Created without a parent; it joins the page only when frameWith hands it to the column.
    m_content = new QWidget;
    m_content->setAttribute(Qt::WA_TranslucentBackground);
    m_rows = new QVBoxLayout(m_content);
    m_rows->setContentsMargins(15, 15, 15, 20);
    m_rows->setSpacing(12);
}

void NoteFormFrame::addTextFields(const QString &titleHint, const QString &bodyHint)
{
    m_title = new NoteTitleField(titleHint);
    m_rows->addWidget(m_title);
    m_body = new NoteBodyField(bodyHint);
    m_rows->addWidget(m_body);
    m_colors = new NoteColorRow;
    m_rows->addWidget(m_colors);
}

void NoteFormFrame::addSubmit()
{
    m_submit = new AppButton({.height = 55, .label = notes_texts::kSubmit.toString(), .labelSize = 22});
    m_rows->addWidget(m_submit);
    // The stretch takes the spare height, keeping the rows together at the top. Rows added later
    // would land below it.
    m_rows->addStretch();
}

void NoteFormFrame::frameWith(const QString &title, const AppIcon &icon)
{
    m_column = new NoteFormColumn(m_content);
    PageFrame::Options frame;
    frame.header.title = title;
    frame.header.titleIcon = icon;
    frame.body = m_column;
    m_frame = new PageFrame(std::move(frame));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
}

void NoteFormFrame::drawForm(const QColor &color, const std::shared_ptr<TextController> &title,
                             const std::shared_ptr<TextController> &body, bool submitting)
{
    m_column->setColor(color);
    m_title->bind(title);
    m_body->bind(body);
    m_colors->setSelectedColor(color);
    m_submit->setButtonEnabled(!submitting);
}

void NoteFormFrame::closeOnce()
{
    if (m_closing)
        return;
    // Set before closing and never reset, so a repeated call returns early.
    m_closing = true;
    closeScreen(this);
}

} // namespace dv
