/*
 * Turns one form card into widgets and keeps them in step with the form's state. build() lays
 * everything out from a given state: either the bare inputs, or a title, rows of chips, attachment
 * blocks and a stepper. Taps and counts are sent to the bloc as events, and the selection is
 * always read back from its state. refresh() updates the widgets in place while the same
 * attachment blocks are due, and calls build() again when they differ. m_builtBlocks holds what
 * the last build showed, so that the two can be compared.
 */
#include "files/form/FormCardSection.h"

#include "common/controls/FormToggleChip.h"
#include "common/text/AppText.h"
#include "files/form/FileFormBloc.h"
#include "files/form/FormInputField.h"
#include "widgets/form/FormStepper.h"
#include "services/files/FileFormTexts.h"
#include "store/entities/FormInput.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {
constexpr int kAttachedPerRow = 3;
constexpr int kChipHeight = 45;

std::vector<FormToggle> togglesOf(const ToMany<FormToggle> &list)
{
    std::vector<FormToggle> out;
    for (const auto &toggle : list.items())
        out.push_back(*toggle);
    return out;
}

std::vector<FormInput> inputsOf(const ToMany<FormInput> &list)
{
    std::vector<FormInput> out;
    for (const auto &input : list.items())
        out.push_back(*input);
    return out;
}

bool hasAttachments(const FormToggle &toggle)
{
    return !toggle.attachedToggles.isEmpty() || !toggle.attachedInputs.isEmpty();
}

QHBoxLayout *bareRow()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    return row;
}
} // namespace

// m_toggles is filled from m_card, not from the moved parameter; this relies on m_card being
// declared before it in the class.
FormCardSection::FormCardSection(FileFormBloc &bloc, FormCard card, QWidget *parent)
    : FormCardFrame(parent), m_bloc(bloc), m_card(std::move(card)), m_toggles(togglesOf(m_card.toggles))
{
    setObjectName(u"card:"_s + m_card.title.value_or(QString()));
    m_column = column();
    m_column->setSpacing(8);
    build(m_bloc.state());
}

// A card with a stepper is not plain, whatever else it lacks. Toggles without a card title still
// count as plain, and build() then draws only the inputs.
bool FormCardSection::isPlainMode(const FormCard &card)
{
    return (card.toggles.isEmpty() || card.title.value_or(QString()).isEmpty()) && !card.stepper.target();
}

// Both limits must hold: lengths 12, 12, 3 and 2 add up to 29 and fit, one more character makes 30
// and does not, and a single title of 13 fails by itself.
bool FormCardSection::fitsFourPerRow(const FormCard &card)
{
    qsizetype total = 0;
    for (const auto &toggle : card.toggles.items()) {
        const qsizetype length = toggle->title.value_or(QString()).size();
        if (length > 12)
            return false;
        total += length;
    }
    return total <= 29;
}

// The first toggle's group stands for the whole card. The length test matters only for exactly
// four toggles, so five short ones still go three to a row.
int FormCardSection::chipsPerRow(const FormCard &card)
{
    const auto toggles = card.toggles.items();
    if (!toggles.empty() && toggles.front()->parentKey == u"trade"_s)
        return 4;
    if (toggles.size() == 4 && fitsFourPerRow(card))
        return 4;
    return 3;
}

// Trade and property toggles are compared with their own fields of the state, and one without a
// key is not selected, so the fallback 0 cannot match there. Other groups are looked up in the
// file by key and group; with no file nothing is selected.
bool FormCardSection::isToggleSelected(const FileFormState &state, const FormToggle &toggle)
{
    const QString group = toggle.parentKey.value_or(QString());
    const qint64 key = toggle.key.value_or(0);
    if (group == u"trade")
        return toggle.key && state.tradeType == key;
    if (group == u"property")
        return toggle.key && state.propertyType == key;
    return state.file && state.file->toggleValue(QString::number(key), group);
}

// A later selected toggle with attachments replaces an earlier one in the same row, so a row
// yields one index at most. With three per row and toggles 0, 2 and 4 of seven selected, all with
// attachments, the result is 2 and 4.
QList<int> FormCardSection::shownBlocks(const FileFormState &state) const
{
    QList<int> out;
    const int perRow = chipsPerRow(m_card);
    // The row's selected chip with attachments, -1 for none: a plain int, as GCC's -O1
    // takes an optional's value for maybe uninitialised here.
    int remembered = -1;
    for (std::size_t i = 0; i < m_toggles.size(); ++i) {
        if (isToggleSelected(state, m_toggles[i]) && hasAttachments(m_toggles[i]))
            remembered = int(i);
        // The last toggle closes its row even when the row is not full; otherwise its block would
        // be lost.
        const bool rowEnds = (int(i) + 1) % perRow == 0 || i + 1 == m_toggles.size();
        if (rowEnds && remembered >= 0) {
            out.append(remembered);
            remembered = -1;
        }
    }
    return out;
}

// Starts by emptying the column and every member that points into it, so nothing refers to the old
// widgets when the new ones are made.
void FormCardSection::build(const FileFormState &state)
{
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // A chip may be the one whose tap runs this.
            widget->hide();
            // Leaving the section at once matters because deletion comes later: findChildren() in
            // refresh() and inputFields() would otherwise still meet the old fields.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    m_title = nullptr;
    m_rows.clear();
    m_chips.clear();
    m_blocks.clear();
    m_blockRows.clear();
    m_stepper = nullptr;

    if (isPlainMode(m_card)) {
        const auto inputs = inputsOf(m_card.inputs);
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            // The last input gets the done key and those before it get next.
            const auto action = i + 1 == inputs.size() ? FormKeyAction::done : FormKeyAction::next;
            m_column->addWidget(new FormInputField(m_bloc, inputs[i], action, this));
        }
        m_builtBlocks.clear();
        return;
    }
    m_title = new AppText(m_card.title.value_or(QString()), {.size = 20, .bold = true}, this);
    m_column->addWidget(m_title);
    const int perRow = chipsPerRow(m_card);
    m_builtBlocks = shownBlocks(state);
    for (std::size_t start = 0; start < m_toggles.size(); start += std::size_t(perRow)) {
        const std::size_t end = std::min(m_toggles.size(), start + std::size_t(perRow));
        const std::vector<FormToggle> row(m_toggles.begin() + qsizetype(start), m_toggles.begin() + qsizetype(end));
        m_column->addWidget(chipRow(row, state, false));
        // The indices were found with the same row length, so at most one falls within this row,
        // and its block goes directly beneath. For start 3 with three per row, the recorded row is
        // 1.
        for (const int shown : m_builtBlocks) {
            if (shown >= int(start) && shown < int(end)) {
                QWidget *block = attachmentBlock(m_toggles[std::size_t(shown)], state);
                m_column->addWidget(block);
                m_blocks.append(block);
                m_blockRows.append(int(start) / perRow);
            }
        }
    }
    if (const auto input = m_card.stepper.target()) {
        // selectedDistricts is dereferenced unchecked, so the state must have it set whenever a
        // card has a stepper. Text that is not a whole number, empty text included, becomes 0.
        const QString value = fileFormInputText(state.file.get(), *state.selectedDistricts, *input);
        m_stepper = new FormStepper(*input, formInputTitleForTrade(*input, state.tradeType), value.toLongLong(), this);
        m_column->addWidget(m_stepper);
        // The handler runs long after this block ends, so it captures its own copy of the input.
        const FormInput stepperInput = *input;
        connect(m_stepper, &FormStepper::changed, this, [this, stepperInput](qint64 stepped) {
            m_bloc.add(FileFormInputChanged{QString::number(stepped), stepperInput});
        });
    }
}

// Serves the card's own rows and those inside attachment blocks. Attached chips are kept out of
// m_rows and m_chips, and attachedChips() finds them through their block instead.
QWidget *FormCardSection::chipRow(const std::vector<FormToggle> &toggles, const FileFormState &state, bool attached)
{
    auto *row = new QWidget(this);
    auto *line = bareRow();
    row->setLayout(line);
    QList<FormToggleChip *> chips;
    for (const FormToggle &toggle : toggles) {
        auto *chip = new FormToggleChip(
            {.selected = isToggleSelected(state, toggle),
             .toggle = toggle,
             .selectedState = [this, toggle] { return isToggleSelected(m_bloc.state(), toggle); }},
            row);
        chip->setFixedHeight(kChipHeight);
        // Ignoring the width hint keeps a long title from claiming more than its share of the row.
        chip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Equal shares of the row, however many chips it holds.
        line->addWidget(chip, 1);
        chips.append(chip);
        connect(chip, &TapArea::tapped, this, [this, toggle] { onChipTap(toggle); });
    }
    if (attached)
        return row;
    m_rows.append(chips);
    m_chips.append(chips);
    return row;
}

// Puts attached toggles three to a row, then inputs in pairs: five inputs make lines of two, two
// and one, the last filling its line. Attachments of the attached toggles themselves are not
// drawn.
QWidget *FormCardSection::attachmentBlock(const FormToggle &toggle, const FileFormState &state)
{
    auto *block = new QWidget(this);
    block->setObjectName(u"attachments"_s);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const auto attachedToggles = togglesOf(toggle.attachedToggles);
    for (std::size_t start = 0; start < attachedToggles.size(); start += kAttachedPerRow) {
        const std::size_t end = std::min(attachedToggles.size(), start + kAttachedPerRow);
        // chipRow() makes the row a child of the section; adding it to this layout moves it under
        // the block, where attachedChips() looks for it.
        column->addWidget(chipRow({attachedToggles.begin() + qsizetype(start), attachedToggles.begin() + qsizetype(end)},
                                  state, true));
    }
    const auto inputs = inputsOf(toggle.attachedInputs);
    for (std::size_t start = 0; start < inputs.size(); start += 2) {
        auto *line = bareRow();
        line->setSpacing(10);
        for (std::size_t i = start; i < std::min(inputs.size(), start + 2); ++i) {
            const auto action = i + 1 == inputs.size() ? FormKeyAction::done : FormKeyAction::next;
            line->addWidget(new FormInputField(m_bloc, inputs[i], action, block), 1);
        }
        column->addLayout(line);
    }
    return block;
}

QList<FormToggleChip *> FormCardSection::attachedChips() const
{
    QList<FormToggleChip *> out;
    for (QWidget *block : m_blocks)
        out.append(block->findChildren<FormToggleChip *>());
    return out;
}

QList<FormInputField *> FormCardSection::inputFields() const
{
    return findChildren<FormInputField *>();
}

// Sends the opposite of the selection as the bloc holds it now, not as the chip shows it. The
// state is read again after the event, so the refresh works from what the bloc holds by then.
void FormCardSection::onChipTap(const FormToggle &toggle)
{
    const bool now = isToggleSelected(m_bloc.state(), toggle);
    m_bloc.add(FileFormToggleChanged{!now, toggle});
    // A block shows or goes with its toggle at once, whatever the page redraws.
    if (hasAttachments(toggle))
        refresh(m_bloc.state());
}

void FormCardSection::refresh(const FileFormState &state)
{
    // Plain cards are excluded because their m_builtBlocks stays empty: an untitled card with a
    // selected toggle that has attachments would differ at every refresh and be rebuilt each time.
    if (!isPlainMode(m_card) && shownBlocks(state) != m_builtBlocks) {
        build(state);
        return;
    }
    // From here the widgets stay and only their values change, so an input field survives a
    // refresh that moves no block.
    for (FormToggleChip *chip : m_chips)
        chip->setSelected(isToggleSelected(state, chip->toggle()));
    for (FormToggleChip *chip : attachedChips())
        chip->setSelected(isToggleSelected(state, chip->toggle()));
    for (FormInputField *field : findChildren<FormInputField *>())
        field->refresh(state);
    if (m_stepper) {
        const QString value = fileFormInputText(state.file.get(), *state.selectedDistricts, m_stepper->input());
        m_stepper->setValue(value.toLongLong());
    }
}

} // namespace dv
