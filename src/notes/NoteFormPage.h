#pragma once

#include "common/controls/TapArea.h"
#include "common/dialogs/AppDialog.h"
#include "common/pickers/DatePickerSheet.h"
#include "notes/NoteFormBloc.h"
#include "notes/NoteFormFrame.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <vector>

namespace dv {

class AppButton;
class AppDialog;
class DatePickerSheet;
class SessionManager;
class TapArea;
struct RouteRequest;

// A quick label of the note form: its text fitted in a box tinted from the note's colour.
class QuickLabelButton : public TapArea {
    Q_OBJECT
public:
    QuickLabelButton(const QString &text, QWidget *parent = nullptr);
    void show(const QColor &noteColor, bool selected);
    QString text() const { return m_text; }
    QColor fill() const { return m_fill; }
    QColor textColor() const;
    bool isMarked() const { return m_selected; }
    QSize sizeHint() const override { return QSize(150, 50); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_fill;
    bool m_selected = false;
};

// The note form (route "note_create", query: NoteFormArgs as JSON): quick labels, title,
// body, the colour dots and the reminder's date and time. The saved note goes to the
// callback the opener left in the result slot, which the page takes as it opens.
class NoteFormPage : public NoteFormFrame {
    Q_OBJECT
public:
    NoteFormPage(SessionManager &session, const QString &argument, QWidget *parent = nullptr,
                 NotesClock clock = &currentMillis);

    NoteFormBloc &bloc() const { return *m_bloc; }
    const std::vector<QuickLabelButton *> &labelButtons() const { return m_labels; }
    AppButton *dateButton() const { return m_date; }
    AppButton *timeButton() const { return m_time; }
    // The pickers while they are open, else none.
    DatePickerSheet *datePicker() const { return m_datePicker; }
    AppDialog *timeDialog() const { return m_timeDialog; }

private:
    void draw(const NoteFormState &state);
    void react(const NoteFormState &state);

    NoteFormBloc *m_bloc = nullptr;
    std::vector<QuickLabelButton *> m_labels;
    AppButton *m_date = nullptr;
    AppButton *m_time = nullptr;
    QPointer<DatePickerSheet> m_datePicker;
    QPointer<AppDialog> m_timeDialog;
};

QWidget *buildNoteFormPage(const RouteRequest &request, QWidget *parent);

} // namespace dv
