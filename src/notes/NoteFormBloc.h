#pragma once

#include "common/controls/TextController.h"
#include "common/routing/PendingRouteResult.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "notes/NoteService.h"
#include "notes/SavingFormBloc.h"

#include <QtGui/QColor>

#include <boost/json/object.hpp>

#include <memory>
#include <optional>

namespace dv {

// The note form's argument, written as JSON under "query" with the keys in this order
// ("note_id", "title" and "body" only when set).
struct NoteFormArgs {
    QString color;  // "#aarrggbb"
    qint64 date = 0;
    std::optional<qint64> noteId;
    std::optional<QString> title;
    std::optional<QString> body;

    boost::json::object toJson() const;
    // None for a text that is not a JSON object of these keys.
    static std::optional<NoteFormArgs> fromJson(const QString &text);
    // A new note: the colour of code 1 in the current theme, the reminder now.
    static NoteFormArgs forNewNote(qint64 now);
    // An existing note: its colour as the current theme shows it, its reminder (else now).
    static NoteFormArgs forNote(const Note &note, qint64 now);
};

struct NoteFormState {
    StateIdentity identity;
    NoteCreateStatus status = NoteCreateStatus::open;
    std::optional<qint64> noteId;
    QColor color = QColor(0xFF, 0xFF, 0xFF);
    std::optional<int> labelIndex;
    qint64 alarm = 0;
    std::shared_ptr<TextController> titleController;
    std::shared_ptr<TextController> bodyController;
    // A save is on the wire, or has been made: a further "ثبت" sends nothing.
    bool submitting = false;
    bool submitted = false;

    friend bool operator==(const NoteFormState &a, const NoteFormState &b) { return a.identity == b.identity; }
};

// The six quick labels; a label's index is also the palette code of its colour.
struct QuickNoteLabel {
    QStringView text;
    int colorCode;
};
inline constexpr QuickNoteLabel kQuickNoteLabels[] = {
    {u"قرار بازدید", 0}, {u"تنظیم قرارداد", 1}, {u"کارشناسی", 2}, {u"پیگیری", 3}, {u"تماس مهم", 4}, {u"خیلی مهم", 5},
};

// The events of NoteFormBloc.
struct NoteFormLoaded {
    QString argument;
};
struct NoteLabelChosen {
    int index = 0;
    QString label;
};
struct NoteColorChosen {
    QColor color;
};
struct NoteDatePickerRequested {};
struct NoteDateChosen {
    qint64 millis = 0;
};
struct NoteTimePickerRequested {};
struct NoteTimeChosen {
    int hour = 0;
    int minute = 0;
};
struct NoteFormSubmitted {};

// The state holder of route "note_create". The saved note goes to the callback the opener
// left in the result slot (the page takes it as it opens) and the form closes; it closes
// after a save without a callback too, so that a second "ثبت" cannot make a second note.
class NoteFormBloc : public SavingFormBloc<NoteFormState> {
    Q_OBJECT
public:
    NoteFormBloc(NoteService service, std::optional<PendingRouteResult> result = std::nullopt,
                 QObject *parent = nullptr);

private:
    QCoro::Task<> onLoad(NoteFormLoaded event);
    QCoro::Task<> onLabel(NoteLabelChosen event);
    QCoro::Task<> onColor(NoteColorChosen event);
    QCoro::Task<> onDatePicker(NoteDatePickerRequested event);
    QCoro::Task<> onDate(NoteDateChosen event);
    QCoro::Task<> onTimePicker(NoteTimePickerRequested event);
    QCoro::Task<> onTime(NoteTimeChosen event);
    QCoro::Task<> onSubmit(NoteFormSubmitted event);

    NoteService m_notes;
};

} // namespace dv
