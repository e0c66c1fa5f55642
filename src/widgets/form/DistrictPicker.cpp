/*
 * Lets the user choose one or several districts, or create a new one, in a dialog. The view keeps
 * two lists: the districts that match the search, and the selection, which filtering leaves alone.
 * render() rebuilds the rows from both, and a row's tap or its tick box changes the selection.
 * Results leave through the picker's callbacks, which are copied or kept alive first because
 * closing the dialog may end the view.
 */
#include "widgets/form/DistrictPicker.h"

#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/controls/CheckControls.h"
#include "common/controls/TextController.h"
#include "common/dialogs/AppDialog.h"
#include "common/text/AppText.h"
#include "server/TokenPair.h"
#include "services/districts/DistrictService.h"
#include "services/lists/RecordLists.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// One row of the picker: a tick box in multi-select mode, then the title.
class DistrictRow : public TapArea {
public:
    DistrictRow(const QString &title, std::optional<bool> ticked, QWidget *parent) : TapArea(parent)
    {
        setFixedHeight(48);
        setCursor(Qt::PointingHandCursor);
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(8, 0, 8, 0);
        // This tests whether a value is present, not whether it is true: false still gives an
        // unticked box and a leading title, while an empty optional gives no box and a centred
        // title.
        if (ticked) {
            m_box = new AppCheckBox(*ticked, this);
            line->addWidget(m_box);
        }
        line->addWidget(new AppText(title, {.size = 17, .align = ticked ? Qt::AlignLeading | Qt::AlignVCenter
                                                                         : Qt::AlignCenter,
                                            .maxLines = 1},
                                    this),
                        1);
    }
    AppCheckBox *box() const { return m_box; }

private:
    AppCheckBox *m_box = nullptr;
};
} // namespace

DistrictCreator districtCreator(ApiSession &api, LocalStore &hub, std::function<TokenPair()> tokens)
{
    // The title is taken by value so that the coroutine's frame owns it while the save is
    // suspended.
    return [&api, &hub, tokens = std::move(tokens)](QString title) -> QCoro::Task<std::optional<District>> {
        // The session and the hub outlive the picker; the service lives in this frame.
        DistrictService service(api, hub, tokens);
        QCoro::Task<std::optional<District>> saving = service.saveDistrict(std::move(title));
        co_return co_await saving;
    };
}

AppDialog *showDistrictMultiPicker(const std::shared_ptr<DistrictMultiPicker> &picker, QWidget *context)
{
    AppDialogOptions options;
    options.width = 550;
    options.title = u"انتخاب محله"_s;
    options.icon = HeaderIcon{AppIcon::mdi(u"mapMarker"_s), 22};
    options.showSearch = false;
    options.showClose = true;
    // The builder holds its own share of the picker, so the caller may drop its pointer once the
    // dialog is shown.
    options.body = BodyBuilder([picker](QWidget *parent, const Redraw &) -> QWidget * {
        return new DistrictPickerView(picker, parent);
    });
    return AppDialog::present(options, context);
}

// The base class reads the picker before it is moved into m_picker, and the two lists are then
// filled from m_picker. This relies on m_picker being declared ahead of them.
DistrictPickerView::DistrictPickerView(std::shared_ptr<DistrictMultiPicker> picker, QWidget *parent)
    : AddablePickerView({.canAdd = picker->canAdd && bool(picker->create), .addHint = u"نام محله"_s}, parent)
    , m_picker(std::move(picker))
    , m_selection(m_picker->preselected)
    , m_shown(m_picker->all)
{
    if (m_picker->multiSelect) {
        m_submit = new AppButton({.height = 50, .label = u"ثبت"_s, .labelSize = 18}, this);
        column()->addWidget(m_submit);
        connect(m_submit, &TapArea::tapped, this, &DistrictPickerView::submit);
    }
    // This stays connected in add mode, so typing a new name also narrows the rows to districts
    // that match it.
    connect(searchField(), &AppSearchField::changed, this, &DistrictPickerView::filter);
    render();
}

bool DistrictPickerView::isSelected(const District &district) const
{
    // Districts are compared by id alone, so a preselected copy counts even if its other fields
    // differ.
    return std::any_of(m_selection.begin(), m_selection.end(), [&](const District &d) { return d.id == district.id; });
}

void DistrictPickerView::filter(const QString &text)
{
    // Each search starts from the full list, so shortening the text brings districts back. Ticked
    // districts that are filtered out stay selected and are still submitted.
    m_shown = recordsMatching(m_picker->all, text);
    render();
}

void DistrictPickerView::toggleSelection(const District &district, bool selected)
{
    if (selected) {
        // No check for an entry already present is made, so pass true only for a district that is
        // not yet selected.
        m_selection.push_back(district);
        return;
    }
    std::erase_if(m_selection, [&](const District &d) { return d.id == district.id; });
}

void DistrictPickerView::tapRow(int shown)
{
    if (shown < 0 || shown >= int(m_shown.size()))
        return;
    // The district and the callback are copied to locals, so nothing after closeDialog() reads the
    // view.
    const District district = m_shown[std::size_t(shown)];
    if (m_picker->multiSelect) {
        toggleSelection(district, !isSelected(district));
        render();
        return;
    }
    const auto onSubmit = m_picker->onSubmit;
    closeDialog();
    if (onSubmit)
        onSubmit({district});
}

void DistrictPickerView::submit()
{
    const auto onSubmit = m_picker->onSubmit;
    // The selection may be empty, and the callback then gets an empty list.
    const auto chosen = m_selection;
    closeDialog();
    if (onSubmit)
        onSubmit(chosen);
}

QCoro::Task<> DistrictPickerView::addTypedName()
{
    // The view may be destroyed during the wait, so it is watched through a QPointer, while the
    // local share keeps the picker and its create function alive.
    QPointer self(this);
    const auto picker = m_picker;
    setBusy(true);
    render();
    const auto added = co_await picker->create(searchField()->controller()->text());
    if (!self) {
        // The district exists even though the view has gone, so the caller is still told.
        if (added && picker->onAdded)
            picker->onAdded(*added);
        co_return;
    }
    setBusy(false);
    // On failure the dialog stays open, back in search mode with its rows.
    if (!added) {
        setAddMode(false);
        render();
        co_return;
    }
    closeDialog();
    if (picker->onAdded)
        picker->onAdded(*added);
}

void DistrictPickerView::render()
{
    renderFrame();
    if (m_submit)
        m_submit->setVisible(!isSaving());
    for (std::size_t i = 0; i < m_shown.size(); ++i) {
        const District &district = m_shown[i];
        std::optional<bool> ticked;
        if (m_picker->multiSelect)
            ticked = isSelected(district);
        auto *row = new DistrictRow(district.title.value_or(QString()), ticked, rowParent());
        insertRow(int(i), row);
        // The index stays valid because filter(), which replaces m_shown, rebuilds the rows
        // straight away.
        connect(row, &TapArea::tapped, this, [this, i] { tapRow(int(i)); });
        if (row->box()) {
            // Only the selection changes here; without a render() the row and its box stay in
            // place.
            connect(row->box(), &AppCheckBox::changed, this, [this, district](bool value) {
                toggleSelection(district, value);
            });
        }
    }
}

} // namespace dv
