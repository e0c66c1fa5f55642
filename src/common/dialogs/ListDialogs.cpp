/*
 * Fills the body of an AppDialog with a scrolling list, either of check boxes with a submit button
 * or of rows to choose one from. The dialog object holds the entries and the positions now shown;
 * the body widget only draws them and is rebuilt from them by refresh(). Search changes the shown
 * positions, while taps on check rows change the entries' ticks. Rows carry positions in entries,
 * not places on the screen, so they stay right under a search. The entries must be filled before
 * show(), which derives the first positions, the height limit and the need for a search field from
 * them or the context.
 */
#include "ListDialogs.h"

#include "common/controls/Buttons.h"
#include "common/controls/CheckControls.h"
#include "common/controls/ScrollStyle.h"
#include "common/text/AppText.h"
#include "common/theme/ThemeChange.h"
#include "server/JsonFields.h"

#include <QtGui/QScreen>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace dv {

namespace {

QScrollArea *listBox(QWidget *parent, int height)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(height);
    // The list scrolls by moving pixels, so its area paints the card's colour itself.
    const auto paintCard = [scroll] {
        QPalette palette = scroll->viewport()->palette();
        palette.setColor(QPalette::Window, AppPalette::card());
        palette.setColor(QPalette::Base, AppPalette::card());
        scroll->viewport()->setPalette(palette);
        scroll->setPalette(palette);
    };
    // The colours are read from AppPalette inside the callback, so each run picks up the palette
    // of that moment.
    followTheme(scroll, paintCard);
    scroll->viewport()->setAutoFillBackground(true);
    styleKitScrollBars(scroll);
    return scroll;
}

// The stretch at the end keeps a short list at the top of its box. clearRows and insertRow both
// count on it staying the last item. The scroll area takes ownership of the holder.
QWidget *rowsHolder(QScrollArea *scroll)
{
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    scroll->setWidget(holder);
    return holder;
}

void clearRows(QWidget *holder)
{
    auto *column = static_cast<QVBoxLayout *>(holder->layout());
    // Stops at one item, the closing stretch. A taken item belongs to the caller and is deleted at
    // once, but its widget only later, since a tap on that very row may still be running. Hiding
    // it keeps it off the screen until then.
    while (column->count() > 1) {
        auto *item = column->takeAt(0);
        if (auto *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

void insertRow(QWidget *holder, QWidget *row)
{
    auto *column = static_cast<QVBoxLayout *>(holder->layout());
    // Inserts before the stretch: with two rows the count is 3, so the new row goes to position 2.
    column->insertWidget(column->count() - 1, row);
}

// One 40-high row of the check list: the box, a gap of 10 and the label.
QWidget *checkRow(const QString &label, bool value, const std::function<void()> &toggle, QWidget *parent)
{
    auto *row = new TapArea(parent);
    QObject::connect(row, &TapArea::tapped, row, toggle);
    row->setFixedHeight(40);
    row->setAccessibleName(label);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *box = new AppCheckBox(value, row);
    QObject::connect(box, &AppCheckBox::changed, box, [toggle](bool) { toggle(); });
    // The box reports the tap itself; the row rebuilds from the entry afterwards.
    layout->addWidget(box);
    AppTextOptions text;
    text.color = PaletteSlot::textSecondary;
    text.size = 20;
    text.maxLines = 1;
    text.overflow = TextOverflow::ellipsis;
    auto *name = new AppText(label, text, row);
    // The label lets the mouse through, so a tap on the text reaches the row and toggles the
    // entry.
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(name, 1);
    return row;
}

class CheckListBody : public RefreshableBody {
public:
    CheckListBody(std::shared_ptr<CheckListDialog> dialog, QWidget *parent)
        : RefreshableBody(parent), m_dialog(std::move(dialog))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        AppButton::Options submit;
        submit.label = QStringLiteral("ثبت");
        submit.height = 55;
        submit.labelSize = 25;
        submit.margin = QMargins(5, 5, 5, 5);
        auto *confirm = new AppButton(submit, this);
        // The height is the whole body's, the submit button's included, so the 60 % cap
        // holds for what the dialog really takes of the window.
        const int all = static_cast<int>(m_dialog->entries.size());
        // The height follows all entries, not the shown ones, so a search does not resize the
        // dialog. In a window 800 high, 3 entries give min(235, 480) = 235 and 10 give min(620,
        // 480) = 480.
        const int height = std::min(55 * all + 70, static_cast<int>(0.6 * m_dialog->windowHeight));
        // Without the lower bound a very low window would give the list a negative height.
        m_scroll = listBox(this, std::max(0, height - confirm->height()));
        m_rows = rowsHolder(m_scroll);
        column->addWidget(m_scroll);
        std::weak_ptr<CheckListDialog> weak = m_dialog;
        connect(confirm, &TapArea::tapped, this, [this, weak] {
            // The lock keeps the dialog's data alive through the callback. The route is closed
            // first because popAbove closes whatever is topmost: a dialog opened by onConfirm
            // would otherwise be the one to go.
            auto owner = weak.lock();
            ModalRoute::popAbove(this);
            if (owner && owner->onConfirm)
                owner->onConfirm();
        });
        column->addWidget(confirm);
        refresh();
    }

    void refresh() override
    {
        // Rebuilding empties the list, so the scroll position is kept aside and set again at the
        // end; a tick far down must not throw the user back to the top.
        const int scrolled = m_scroll->verticalScrollBar()->value();
        clearRows(m_rows);
        auto dialog = m_dialog;
        // Ticking every row would contradict a single choice, so the row is left out there.
        if (dialog->showSelectAll && !dialog->singleSelect) {
            insertRow(m_rows, checkRow(CheckListDialog::selectAllLabel(), dialog->allShownSelected(), [this] {
                // With 2 of 3 shown entries ticked, a tap ticks all 3; the next tap clears them.
                m_dialog->setAllShown(!m_dialog->allShownSelected());
                refreshLater();
            }, m_rows));
        }
        for (const int index : std::as_const(dialog->shownEntries)) {
            insertRow(m_rows, checkRow(dialog->entries.at(index).label, dialog->entries.at(index).selected,
                                       [this, index] {
                                           m_dialog->toggle(index);
                                           refreshLater();
                                       },
                                       m_rows));
        }
        // The holder takes its new size before the scroll value is set, since a scroll bar clamps
        // the value to its range.
        m_rows->adjustSize();
        m_scroll->verticalScrollBar()->setValue(scrolled);
    }

private:
    // A row's own tap is still running when the rows are rebuilt.
    void refreshLater()
    {
        // The queued call is tied to this body and is dropped if the body is destroyed first.
        QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
    }

    std::shared_ptr<CheckListDialog> m_dialog;
    QScrollArea *m_scroll;
    QWidget *m_rows;
};

class SearchableListBody : public RefreshableBody {
public:
    SearchableListBody(std::shared_ptr<SearchableListDialog> dialog, QWidget *parent)
        : RefreshableBody(parent), m_dialog(std::move(dialog))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        const int all = static_cast<int>(m_dialog->entries.size());
        // Again sized by all entries: 5 give 275, while 20 on a screen 1080 high are capped at 648
        // instead of 1100.
        m_scroll = listBox(this, std::min(55 * all, static_cast<int>(0.6 * m_dialog->screenHeight)));
        m_rows = rowsHolder(m_scroll);
        column->addWidget(m_scroll);
        refresh();
    }

    void refresh() override
    {
        clearRows(m_rows);
        for (const int index : std::as_const(m_dialog->shownEntries)) {
            std::weak_ptr<SearchableListDialog> weak = m_dialog;
            auto *row = new ListDialogRow(m_dialog->entries.at(index), m_rows);
            connect(row, &TapArea::tapped, this, [this, weak, index] {
                auto dialog = weak.lock();
                // Closed before the callback for the same reason as in the check list: onSelect
                // may open a dialog of its own, which popAbove would then close.
                ModalRoute::popAbove(this);
                if (dialog && dialog->onSelect)
                    dialog->onSelect(dialog->valueOf(index));
            });
            insertRow(m_rows, row);
        }
        m_rows->adjustSize();
        // A rebuilt list starts at its top, so the first match is in view, unlike the check list,
        // which keeps its place.
        m_scroll->verticalScrollBar()->setValue(0);
    }

private:
    std::shared_ptr<SearchableListDialog> m_dialog;
    QScrollArea *m_scroll;
    QWidget *m_rows;
};

QList<int> allPositions(qsizetype count)
{
    QList<int> positions;
    for (int i = 0; i < count; ++i)
        positions.append(i);
    return positions;
}

} // namespace

// Compares each tick with the one at opening. If A and B were ticked and the user unticks B and
// ticks C, added holds C and removed holds B. An entry ticked and unticked again appears in
// neither.
SelectionChange selectionChange(const QList<SelectableItem> &entries)
{
    SelectionChange change;
    for (const SelectableItem &entry : entries) {
        if (entry.initiallySelected && !entry.selected)
            change.removed.append(entry.payload.toString());
        else if (!entry.initiallySelected && entry.selected)
            change.added.append(entry.payload.toString());
    }
    return change;
}

// The dialog's changes to a tick all go through here, so the flag and the caller's own mark stay
// in step. The callback also runs when the value is the same as before.
void CheckListDialog::mark(SelectableItem &item, bool selected)
{
    item.selected = selected;
    if (item.onSelectionMark)
        item.onSelectionMark(selected);
}

void CheckListDialog::filter(const QString &text)
{
    shownEntries.clear();
    for (int i = 0; i < entries.size(); ++i) {
        // The match is case-sensitive and takes the text as typed. Entries filtered out keep their
        // ticks.
        if (text.isEmpty() || entries.at(i).label.contains(text, Qt::CaseSensitive))
            shownEntries.append(i);
    }
}

void CheckListDialog::toggle(int entry)
{
    if (entry < 0 || entry >= entries.size())
        return;
    // Read before the loop below, which may clear this entry too. Thus a tap on the ticked entry
    // of a single choice unticks it rather than ticking it again.
    const bool value = !entries[entry].selected;
    if (singleSelect) {
        for (const int shown : std::as_const(shownEntries))
            mark(entries[shown], false);
    }
    mark(entries[entry], value);
}

bool CheckListDialog::allShownSelected() const
{
    // all_of is true for an empty list, so without the first test a search with no match would
    // show select-all as ticked.
    return !shownEntries.isEmpty() &&
           std::all_of(shownEntries.begin(), shownEntries.end(), [this](int i) { return entries.at(i).selected; });
}

// Changes only what the search shows: with 3 of 10 entries shown, the other 7 keep their ticks.
void CheckListDialog::setAllShown(bool selected)
{
    for (const int shown : std::as_const(shownEntries))
        mark(entries[shown], selected);
}

AppDialog *CheckListDialog::show(const std::shared_ptr<CheckListDialog> &dialog, QWidget *context)
{
    // Starts from the full list, also when the same object is shown again after a search. This and
    // the window height must be set before the body is built, as its constructor reads both.
    dialog->shownEntries = allPositions(dialog->entries.size());
    dialog->windowHeight = context ? context->window()->height() : 0;
    AppDialogOptions options;
    options.width = 550;
    options.title = dialog->title;
    options.icon = HeaderIcon{dialog->icon, 22, PaletteSlot::accent};
    // The search field appears from 8 entries on.
    options.showSearch = dialog->entries.size() > 7;
    options.showDivider = true;
    options.showHeader = true;
    options.showClose = true;
    options.barrierDismissible = true;
    // The callbacks hold the shared pointer by value, so the data lives as long as they do, even
    // if the caller lets go of it.
    options.onSearch = [dialog](const QString &text) { dialog->filter(text); };
    options.body = [dialog](QWidget *parent, const Redraw &) -> QWidget * { return new CheckListBody(dialog, parent); };
    return AppDialog::present(options, context);
}

void SearchableListDialog::filter(const QString &text)
{
    const QString needle = normaliseDigits(text).toLower();
    shownEntries.clear();
    for (int i = 0; i < entries.size(); ++i) {
        // An empty needle is contained in every title, so clearing the search brings all entries
        // back.
        if (entries.at(i).title.toLower().contains(needle))
            shownEntries.append(i);
    }
}

int SearchableListDialog::valueOf(int entry) const
{
    if (entry < 0 || entry >= entries.size())
        return -1;
    // An entry's own value wins even when it is 0; only an entry without one yields its position.
    return entries.at(entry).value.value_or(entry);
}

AppDialog *SearchableListDialog::show(const std::shared_ptr<SearchableListDialog> &dialog, QWidget *context)
{
    dialog->shownEntries = allPositions(dialog->entries.size());
    const QScreen *screen = context ? context->screen() : nullptr;
    dialog->screenHeight = screen ? screen->size().height() : 0;
    AppDialogOptions options;
    options.width = 550;
    options.title = dialog->title;
    options.icon = dialog->icon;
    // The search field appears from 9 entries on, one later than in the check list.
    options.showSearch = dialog->entries.size() > 8;
    options.showHeader = dialog->showHeader;
    options.showDivider = dialog->showHeader;
    options.showClose = true;
    options.barrierDismissible = true;
    options.onSearch = [dialog](const QString &text) { dialog->filter(text); };
    options.body = [dialog](QWidget *parent, const Redraw &) -> QWidget * {
        return new SearchableListBody(dialog, parent);
    };
    return AppDialog::present(options, context);
}

} // namespace dv
