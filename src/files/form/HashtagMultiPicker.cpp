/*
 * Lets the user tick hashtags in a dialog, narrow them by typing and, where allowed, create a new
 * one. The dialog's body and its callbacks share one HashtagMultiPicker, which holds the typed
 * text, the ticks, the add mode and the busy flag; handlers change that object and refresh draws
 * the widgets from it. The add button works in two steps: the first tap turns the search line into
 * a name field, the second runs addHashtag. Submitting pops the dialog and hands the ticked
 * hashtags to onSubmit.
 */
#include "files/form/HashtagMultiPicker.h"
#include "services/hashtags/HashtagService.h"

#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/controls/CheckRows.h"
#include "common/controls/Indicators.h"
#include "common/dialogs/ModalRoute.h"
#include "widgets/form/FormCardFrame.h"
#include "server/JsonFields.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// The red square inside the cancel control; it fills what width the control has.
class CancelSquare : public TapArea {
public:
    using TapArea::TapArea;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (width() <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = roundedPath(QRectF(rect()), CornerRadii::all(10));
        painter.fillPath(shape, QColor(0xE5, 0x39, 0x35));
        paintInk(painter, shape, Qt::white);
        AppIcon::mdi(u"close"_s).paint(painter, QRectF(rect()), 22, Qt::white);
    }
};

} // namespace

// HashtagMultiPicker

void HashtagMultiPicker::filter(const QString &typed)
{
    // Filtering starts from all, not from shown, so deleting a letter brings rows back. The ticks
    // in selected are not touched and outlast a search that hides their rows.
    shown = hashtagsMatching(all, typed);
}

void HashtagMultiPicker::toggleSelection(const Hashtag &hashtag, bool ticked)
{
    // Ticking appends without looking for the same id, so a tick must be reported once per change.
    // Unticking matches by id and does nothing if the hashtag is not there.
    if (ticked) {
        selected.push_back(hashtag);
        return;
    }
    const auto at = std::find_if(selected.begin(), selected.end(), [&](const Hashtag &h) { return h.id == hashtag.id; });
    if (at != selected.end())
        selected.erase(at);
}

bool HashtagMultiPicker::isSelected(const Hashtag &hashtag) const
{
    return std::any_of(selected.begin(), selected.end(), [&](const Hashtag &h) { return h.id == hashtag.id; });
}

AppDialog *HashtagMultiPicker::show(const std::shared_ptr<HashtagMultiPicker> &picker, QWidget *context)
{
    picker->shown = picker->all;
    AppDialogOptions options;
    options.width = 550;
    options.title = u"انتخاب برچسب"_s;
    options.icon = HeaderIcon{AppIcon::mdi(u"pound"_s), 22, PaletteSlot::accent};
    options.barrierDismissible = true;
    options.body = [picker](QWidget *parent, const Redraw &) -> QWidget * { return new HashtagPickerBody(picker, parent); };
    return AppDialog::present(options, context);
}

// The parameters are taken by value because they must live in the coroutine's frame across the
// wait, when the caller may have returned.
QCoro::Task<> addHashtag(std::shared_ptr<HashtagMultiPicker> picker, QPointer<ModalRoute> dialog,
                         std::function<void()> redraw)
{
    picker->busy = true;
    redraw();
    std::optional<Hashtag> added;
    if (picker->create) {
        // Named: a temporary task in the awaited expression would be destroyed twice.
        QCoro::Task<std::optional<Hashtag>> call = picker->create(picker->text);
        added = co_await call;
    }
    picker->busy = false;
    // A missing creator and a creation without a result end alike: back to search mode, with the
    // dialog left open. After a success the dialog closes, and onAdded runs even if the user had
    // closed it during the wait.
    if (!added) {
        picker->addMode = false;
        redraw();
        co_return;
    }
    if (dialog && !dialog->isClosing())
        dialog->close();
    if (picker->onAdded)
        picker->onAdded(*added);
}

// PickerCancelButton

PickerCancelButton::PickerCancelButton(bool shown, QWidget *parent)
    : QWidget(parent), m_button(new CancelSquare(this)), m_shown(shown), m_fraction(shown ? 1 : 0)
{
    setFixedHeight(kSide);
    m_grow.setDuration(kGrowMs);
    connect(&m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_fraction = value.toDouble();
        apply();
    });
    apply();
}

void PickerCancelButton::setShown(bool shown)
{
    // refresh calls this on every redraw, so an unchanged state must not restart the animation. A
    // change halfway starts from the current fraction: a button at 0.4 moves on from 0.4 without a
    // jump.
    if (shown == m_shown)
        return;
    m_shown = shown;
    m_grow.stop();
    m_grow.setStartValue(m_fraction);
    m_grow.setEndValue(shown ? 1.0 : 0.0);
    m_grow.start();
}

void PickerCancelButton::apply()
{
    // Button and gap scale together, so at 0.5 the control takes about half its full width and the
    // neighbours slide along with it.
    const int button = static_cast<int>(std::lround(m_fraction * kSide));
    const int gap = static_cast<int>(std::lround(m_fraction * kGap));
    setFixedWidth(button + gap);
    // The gap lies between the cancel and the add button, at the end side.
    m_button->setGeometry(QStyle::visualRect(layoutDirection(), QRect(0, 0, button + gap, kSide),
                                             QRect(0, 0, button, kSide)));
    // Taps follow the target state, not the width: a shrinking button is still seen but no longer
    // reacts.
    m_button->setEnabled(m_shown);
    m_button->setVisible(button > 0);
}

// HashtagPickerBody

HashtagPickerBody::HashtagPickerBody(std::shared_ptr<HashtagMultiPicker> picker, QWidget *parent)
    : RefreshableBody(parent), m_picker(std::move(picker))
{
    setFixedHeight(kHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setSpacing(0);
    m_search = new AppSearchField({.hint = u"جستجو"_s, .fontSize = 18}, this);
    // The text is set before the signal is connected, so restoring it does not run the filter.
    m_search->setText(m_picker->text);
    connect(m_search, &AppSearchField::changed, this, [this](const QString &text) {
        m_picker->text = text;
        // In add mode the line holds the new hashtag's name, so the list stays as it was.
        if (m_picker->addMode)
            return;
        m_picker->filter(text);
        refresh();
    });
    top->addWidget(m_search, 1);
    if (m_picker->canAdd) {
        top->addSpacing(10);
        m_cancel = new PickerCancelButton(m_picker->addMode, this);
        connect(m_cancel->button(), &TapArea::tapped, this, [this] {
            m_picker->addMode = false;
            refresh();
        });
        top->addWidget(m_cancel);
        m_add = new AppIconButton({.radius = 10, .background = QColor(0x15, 0x65, 0xC0), .icon = AppIcon::mdi(u"plus"_s),
                                   .iconSize = 24, .iconColor = QColor(Qt::white), .width = 40, .height = 40},
                                  this);
        // The creation may finish after this body is gone, so the redraw goes through a guarded
        // pointer.
        QPointer<HashtagPickerBody> self(this);
        connect(m_add, &TapArea::tapped, this, [this, self] {
            // A tap during a running creation is ignored; otherwise the name would be sent a
            // second time.
            if (m_picker->busy)
                return;
            if (!m_picker->addMode) {
                m_picker->addMode = true;
                refresh();
                return;
            }
            addHashtag(m_picker, ModalRoute::of(this), [self] {
                if (self)
                    self->refresh();
            });
        });
        top->addWidget(m_add);
    }
    column->addLayout(top);
    column->addSpacing(10);

    m_scroll = cardScrollArea(this);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rows = new QWidget(m_scroll);
    auto *rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The stretch stays last and takes the spare height. refresh inserts the rows before it from
    // index 0, which keeps them packed at the top.
    rows->addStretch();
    m_scroll->setWidget(m_rows);
    column->addWidget(m_scroll, 1);
    m_spinner = new AppSpinner(SpinnerSize::normal, QColor(0x0D, 0x47, 0xA1), 4, this);
    column->addWidget(m_spinner, 1, Qt::AlignCenter);

    column->addSpacing(10);
    m_submit = new AppButton({.height = 55, .label = u"ثبت"_s, .radii = CornerRadii::all(22.5)}, this);
    connect(m_submit, &TapArea::tapped, this, [this] { submit(); });
    column->addWidget(m_submit);
    refresh();
}

QList<LabeledCheckbox *> HashtagPickerBody::rows() const { return m_rows->findChildren<LabeledCheckbox *>(); }

void HashtagPickerBody::refresh()
{
    const HashtagMultiPicker &picker = *m_picker;
    m_search->setPlaceholderText(picker.addMode ? u"نام برچسب"_s : u"جستجو"_s);
    if (m_cancel)
        m_cancel->setShown(picker.addMode);
    if (m_add)
        m_add->setIcon(AppIcon::mdi(picker.addMode ? u"check"_s : u"plus"_s));
    m_scroll->setVisible(!picker.busy);
    m_submit->setVisible(!picker.busy);
    m_spinner->setVisible(picker.busy);

    auto *layout = static_cast<QVBoxLayout *>(m_rows->layout());
    // The old rows are deleted at once, so the layout holds just the stretch again when the new
    // ones go in.
    for (LabeledCheckbox *row : rows())
        delete row;
    int at = 0;
    for (const Hashtag &hashtag : picker.shown) {
        auto *row = new LabeledCheckbox({.label = hashtag.title.value_or(QString()), .value = picker.isSelected(hashtag)},
                                        m_rows);
        const Hashtag entry = hashtag;
        // This handler must not call refresh, which would delete the row whose signal is still
        // running.
        connect(row, &LabeledCheckbox::changed, this, [this, entry](bool ticked) { m_picker->toggleSelection(entry, ticked); });
        layout->insertWidget(at++, row);
    }
}

void HashtagPickerBody::submit()
{
    // popAbove may destroy this body and m_picker with it, so a local copy carries the picker over
    // to the callback. onSubmit is called for an empty selection too.
    const auto picker = m_picker;
    ModalRoute::popAbove(this);
    if (picker->onSubmit)
        picker->onSubmit(picker->selected);
}

} // namespace dv
