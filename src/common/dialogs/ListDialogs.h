#pragma once

#include "common/controls/ListDialogRow.h"
#include "common/dialogs/AppDialog.h"

#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>

namespace dv {

// One entry of a check-list dialog. The dialog changes selected itself; the
// caller reads it in on-confirm. onSelectionMark, when set, follows the flag
// (a user record's in-memory selection mark). initiallySelected is the caller's
// own record of the flag at the start, to compare with: the dialog never changes it.
struct SelectableItem {
    QString label;
    bool selected = false;
    QVariant payload;
    std::function<void(bool)> onSelectionMark;
    bool initiallySelected = false;

    // An entry whose tick at opening is its tick now.
    static SelectableItem opened(QString label, bool selected, QVariant payload)
    {
        return {std::move(label), selected, std::move(payload), {}, selected};
    }
};

// What a check list changed since it opened: the payloads, as text, of the entries ticked
// since and of those unticked since, in entry order. The access dialogs send both lists
// as they are, also when both are empty.
struct SelectionChange {
    QStringList added;
    QStringList removed;

    bool operator==(const SelectionChange &) const = default;
};
SelectionChange selectionChange(const QList<SelectableItem> &entries);

// Entries with check boxes, an optional select-all row and a submit button.
// Keep the dialog in a shared pointer: the shown dialog holds it while it is open.
class CheckListDialog {
public:
    QList<SelectableItem> entries;
    QString title;
    AppIcon icon;
    bool showSelectAll = false;
    bool singleSelect = false;
    std::function<void()> onConfirm;

    static AppDialog *show(const std::shared_ptr<CheckListDialog> &dialog, QWidget *context);

    // What the dialog shows now: positions in entries of the entries that match the search.
    QList<int> shownEntries;
    int windowHeight = 0;

    // The search: all entries for an empty text, else those whose label contains it.
    void filter(const QString &text);
    void toggle(int entry);
    bool allShownSelected() const;
    void setAllShown(bool selected);
    static QString selectAllLabel() { return QStringLiteral("انتخاب همه"); }

private:
    void mark(SelectableItem &item, bool selected);
};

// A list of tappable rows, one of which is chosen.
class SearchableListDialog {
public:
    QString title;
    std::optional<HeaderIcon> icon;
    QList<ListDialogItem> entries;
    std::function<void(int)> onSelect;
    bool showHeader = true;

    static AppDialog *show(const std::shared_ptr<SearchableListDialog> &dialog, QWidget *context);

    QList<int> shownEntries;
    // The list is as high as its rows, at most 0.6 of the screen's height.
    int screenHeight = 0;

    // Persian and Arabic-Indic digits of the text count as ASCII; titles match without case.
    void filter(const QString &text);
    // The value on-select receives for an entry: its own value, else its position (−1 when absent).
    int valueOf(int entry) const;
};

} // namespace dv
