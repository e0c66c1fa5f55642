/*
 * Lets the user edit a property's visit hours in a dialog. The dialog's body is a
 * VisitHoursEditorView, which builds its controls once and works on the hours of a shared
 * VisitHoursEditor. A tap on the switch or on a day changes those hours in place and then calls
 * refresh(), which copies them back into the controls, so the hours and not the widgets are what
 * counts. A time range goes through a TimeRangePicker, whose answer comes back in a callback.
 * Submitting packs the hours into a Visit, takes the dialog down and calls onSubmit.
 */
#include "files/details/VisitHoursEditor.h"

#include "common/controls/Buttons.h"
#include "common/controls/CheckControls.h"
#include "common/dialogs/ModalRoute.h"
#include "common/geometry/Placement.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "widgets/form/FormCardFrame.h"
#include "files/details/TimeRangePicker.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

const QColor kChosenGround(0x15, 0x65, 0xC0);
const QColor kUnchosenGround(0xE5, 0x39, 0x35);

QFont textFont(double size, bool bold = false)
{
    QFont font(u"IranBakhFarsi"_s);
    // Pixel sizes are whole numbers, so a fraction is cut off, not rounded: 18.9 would give 18.
    font.setPixelSize(static_cast<int>(size));
    font.setBold(bold);
    return font;
}

} // namespace

AppDialog *showVisitHoursSheet(const std::shared_ptr<VisitHoursEditor> &editor, QWidget *context)
{
    AppDialogOptions options;
    options.width = 550;
    options.title = u"ساعت بازدید"_s;
    options.icon = HeaderIcon{AppIcon::mdi(u"eyeCheck"_s), 22, PaletteSlot::accent};
    options.barrierDismissible = true;
    // The builder holds the editor by shared pointer, so the hours stay alive for the view even
    // when the caller lets go of its own pointer.
    options.body = [editor](QWidget *parent, const Redraw &) -> QWidget * {
        return new VisitHoursEditorView(editor, parent);
    };
    return AppDialog::present(options, context);
}

// TimeRangeBox

TimeRangeBox::TimeRangeBox(QWidget *parent) : TapArea(parent) { setFixedHeight(kHeight); }

void TimeRangeBox::setText(const QString &text)
{
    m_text = text;
    update();
}

// Turning the box off also disables the widget, so Qt sends it no mouse events, and paintEvent()
// then draws the range in the hint colour.
void TimeRangeBox::setActive(bool active)
{
    m_active = active;
    setEnabled(active);
    update();
}

void TimeRangeBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel is left free on each side so that the smoothed edge is not cut off at the widget's
    // border.
    const QPainterPath shape = roundedPath(QRectF(rect()).adjusted(1, 1, -1, -1), CornerRadii::all(10));
    painter.fillPath(shape, AppPalette::fieldBackground());
    paintInk(painter, shape);
    painter.setFont(textFont(18));
    painter.setPen(m_active ? AppPalette::text() : AppPalette::hint());
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

// VisitDayChip

VisitDayChip::VisitDayChip(VisitDay day, QWidget *parent) : TapArea(parent), m_day(day)
{
    setFixedHeight(kHeight);
    setMinimumWidth(120);
}

void VisitDayChip::setChosen(bool chosen)
{
    m_chosen = chosen;
    update();
}

void VisitDayChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At the fixed height of 50 the box is 42 high, so its corner radius is 21 and the mark is a
    // circle of 32. The label begins 47 after the box's start (5 + 32 + 10) and ends 5 before its
    // end.
    const QRectF box = QRectF(rect()).adjusted(2, 4, -2, -4);
    const QPainterPath shape = roundedPath(box, CornerRadii::all(box.height() / 2));
    painter.fillPath(shape, AppPalette::chipBackground());
    paintInk(painter, shape);
    const Placement placement(this);
    const double mark = box.height() - 10;
    const QRectF markBox = placement.place(QRectF(box.left() + 5, box.top() + 5, mark, mark));
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_chosen ? kChosenGround : kUnchosenGround);
    painter.drawEllipse(markBox);
    AppIcon::mdi(m_chosen ? u"check"_s : u"close"_s).paint(painter, markBox, 20, Qt::white);
    const QRectF label = placement.place(QRectF(box.left() + mark + 15, box.top(), box.width() - mark - 20, box.height()));
    painter.setFont(textFont(18, m_chosen));
    painter.setPen(m_chosen ? AppPalette::accent() : AppPalette::text());
    painter.drawText(label, placement.textAlignment(Qt::AlignLeading | Qt::AlignVCenter), visitDayTitle(m_day));
}

// VisitHoursEditorView

QString VisitHoursEditorView::rangeText(bool free, const std::optional<QString> &from, const std::optional<QString> &to)
{
    // Free hours hide a stored range behind the prompt but do not erase it, so it shows again once
    // the switch is turned off. A start without an end leaves the place after "تا" empty.
    if (!from || free)
        return u"انتخاب کنید"_s;
    return u"از "_s + *from + u" تا "_s + to.value_or(QString());
}

// m_free, m_morning and m_evening have no value until they are built here, so refresh() may run
// only after all three exist; it is therefore the last step.
VisitHoursEditorView::VisitHoursEditorView(std::shared_ptr<VisitHoursEditor> editor, QWidget *parent)
    : QWidget(parent), m_editor(std::move(editor))
{
    const bool readOnly = m_editor->readOnly;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);

    auto *freeRow = new QHBoxLayout;
    freeRow->addWidget(new AppText(u"آزاد"_s, {.size = 22}, this), 1);
    m_free = new AppSwitch(!readOnly, this);
    connect(m_free, &AppSwitch::changed, this, [this](bool value) {
        m_editor->hours.free = value;
        refresh();
    });
    freeRow->addWidget(m_free);
    column->addLayout(freeRow);

    // The box is passed as a reference to the member pointer, which the lambda fills in. The tap
    // handler outlives this constructor, so it captures morning by value.
    const auto rangeRow = [&](const QString &title, TimeRangeBox *&box, bool morning) {
        auto *row = new QHBoxLayout;
        auto *label = new AppText(title, {.size = 20}, this);
        label->setFixedWidth(120);
        row->addWidget(label);
        box = new TimeRangeBox(this);
        connect(box, &TapArea::tapped, this, [this, morning] { openPicker(morning); });
        row->addWidget(box, 1);
        column->addLayout(row);
    };
    rangeRow(u"قبل از ظهر"_s, m_morning, true);
    rangeRow(u"بعد از ظهر"_s, m_evening, false);

    auto *daysCard = new FormCardFrame(this, 10, 10);
    // Seven chips in two columns make four rows, which take 4 × 50 + 3 × 5 = 215 of this height;
    // the rest is for the title and the spacing.
    daysCard->setFixedHeight(285);
    daysCard->column()->addWidget(new AppText(u"روزهای حضور"_s, {.size = 20}, daysCard));
    daysCard->column()->addSpacing(5);
    auto *grid = new QGridLayout;
    grid->setSpacing(5);
    for (int i = 0; i < int(kVisitWeek.size()); ++i) {
        auto *chip = new VisitDayChip(kVisitWeek[i], daysCard);
        chip->setEnabled(!readOnly);
        const VisitDay day = kVisitWeek[i];
        connect(chip, &TapArea::tapped, this, [this, day] {
            m_editor->hours.toggle(day);
            refresh();
        });
        // Tuesday, at index 3, lands in row 1, column 1; Friday, at index 6, stands alone in row
        // 3.
        grid->addWidget(chip, i / 2, i % 2);
        m_days.append(chip);
    }
    daysCard->column()->addLayout(grid);
    daysCard->column()->addStretch();
    column->addWidget(daysCard);

    if (!readOnly) {
        m_submit = new AppButton({.height = 45, .label = u"ثبت"_s, .radii = CornerRadii::all(22.5)}, this);
        connect(m_submit, &TapArea::tapped, this, [this] { submit(); });
        column->addWidget(m_submit);
    }
    refresh();
}

void VisitHoursEditorView::refresh()
{
    const VisitHours &hours = m_editor->hours;
    m_free->setShownValue(hours.free);
    const bool active = !hours.free && !m_editor->readOnly;
    m_morning->setText(rangeText(hours.free, hours.morningFrom, hours.morningTo));
    m_morning->setActive(active);
    m_evening->setText(rangeText(hours.free, hours.eveningFrom, hours.eveningTo));
    m_evening->setActive(active);
    for (VisitDayChip *chip : std::as_const(m_days))
        chip->setChosen(hours.isChosen(chip->day()));
}

// The morning runs from 6 to 15 and the evening from 12 to 24, so the two ranges may overlap.
// Nothing is stored until the picker reports a choice.
void VisitHoursEditorView::openPicker(bool morning)
{
    if (m_editor->hours.free || m_editor->readOnly)
        return;
    VisitHours &hours = m_editor->hours;
    auto picker = std::make_shared<TimeRangePicker>();
    picker->firstHour = morning ? kMorningFirst : kEveningFirst;
    picker->lastHour = morning ? kMorningLast : kEveningLast;
    picker->defaultFrom = morning ? u"10:00"_s : u"17:00"_s;
    picker->defaultTo = morning ? u"11:00"_s : u"20:00"_s;
    // Start and end fall back separately: a morning with only a start of 09:00 opens at 09:00 to
    // 11:00.
    picker->from = (morning ? hours.morningFrom : hours.eveningFrom).value_or(picker->defaultFrom);
    picker->to = (morning ? hours.morningTo : hours.eveningTo).value_or(picker->defaultTo);
    QPointer<VisitHoursEditorView> self(this);
    // A weak pointer keeps the picker from prolonging the editor's life. The view is guarded on
    // its own, because the editor can outlive it.
    std::weak_ptr<VisitHoursEditor> weak = m_editor;
    picker->onChosen = [self, weak, morning](const QString &from, const QString &to) {
        const auto editor = weak.lock();
        if (!editor)
            return;
        (morning ? editor->hours.morningFrom : editor->hours.eveningFrom) = from;
        (morning ? editor->hours.morningTo : editor->hours.eveningTo) = to;
        // The new range is already in the hours by now, so a view that is gone costs only the
        // redraw.
        if (self)
            self->refresh();
    };
    TimeRangePicker::show(picker, this);
}

void VisitHoursEditorView::submit()
{
    // The editor and the visit are taken before the dialog goes, since that may destroy this view;
    // no member is read afterwards.
    const auto editor = m_editor;
    const Visit visit = editor->hours.toVisit();
    ModalRoute::popAbove(this);
    if (editor->onSubmit)
        editor->onSubmit(visit);
}

} // namespace dv
