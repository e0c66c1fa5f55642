#pragma once

#include "widgets/form/FormCardFrame.h"
#include "store/entities/FormCard.h"
#include "store/entities/FormToggle.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

class QVBoxLayout;

namespace dv {

class AppText;
class FileFormBloc;
class FormInputField;
class FormStepper;
class FormToggleChip;
struct FileFormState;

// One stored card of the file form as a section: its inputs alone while it has no
// titled toggles and no counter; else its title, its toggles as chips in rows (with the
// fields of the last selected toggle of a row that brings any, right under that row)
// and its counter. It keeps nothing of its own: every tap and count goes to the form.
class FormCardSection : public FormCardFrame {
    Q_OBJECT
public:
    FormCardSection(FileFormBloc &bloc, FormCard card, QWidget *parent = nullptr);

    // Four to a row for trade chips, and for four short titles (none above 12
    // characters, 29 in all); else three.
    static int chipsPerRow(const FormCard &card);
    static bool fitsFourPerRow(const FormCard &card);
    static bool isPlainMode(const FormCard &card);
    static bool isToggleSelected(const FileFormState &state, const FormToggle &toggle);

    // The form drew its state again: chips, fields and counter follow it, and the
    // attachment blocks are laid out again when the selection moved.
    void refresh(const FileFormState &state);

    const FormCard &card() const { return m_card; }
    AppText *title() const { return m_title; }
    // The card's chips by row (attached chips not included).
    QList<QList<FormToggleChip *>> chipRows() const { return m_rows; }
    // The attachment blocks in order, and the index of the row each follows.
    QList<QWidget *> attachmentBlocks() const { return m_blocks; }
    QList<int> blockRows() const { return m_blockRows; }
    QList<FormToggleChip *> attachedChips() const;
    QList<FormInputField *> inputFields() const;
    FormStepper *stepper() const { return m_stepper; }

    void onChipTap(const FormToggle &toggle);

private:
    void build(const FileFormState &state);
    QWidget *chipRow(const std::vector<FormToggle> &toggles, const FileFormState &state, bool attached);
    QWidget *attachmentBlock(const FormToggle &toggle, const FileFormState &state);
    // Which toggles bring their block now; the section is laid out again when it changes.
    QList<int> shownBlocks(const FileFormState &state) const;

    FileFormBloc &m_bloc;
    FormCard m_card;
    std::vector<FormToggle> m_toggles;
    QVBoxLayout *m_column;
    AppText *m_title = nullptr;
    QList<QList<FormToggleChip *>> m_rows;
    QList<FormToggleChip *> m_chips;
    QList<QWidget *> m_blocks;
    QList<int> m_blockRows;
    QList<int> m_builtBlocks;
    FormStepper *m_stepper = nullptr;
};

} // namespace dv
