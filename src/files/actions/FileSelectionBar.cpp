/*
 * Shows the bulk actions for a list's selection and turns taps into list events. setState stores
 * the state and calls rebuild, which replaces the button widgets only when buttonsFor offers
 * something other than what is shown. A tap hands the button's key to runAction, which sends an
 * event at once or first asks through a dialog or page. Ids and event sink are copied when the
 * action starts, so a late answer still applies to the selection it was asked for.
 */
#include "files/actions/FileSelectionBar.h"

#include "common/controls/Buttons.h"
#include "common/dialogs/ListDialogs.h"
#include "common/routing/PendingRouteResult.h"
#include "common/routing/RouteHelpers.h"
#include "common/text/AppText.h"
#include "files/actions/FileConfirmations.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>
#include <QtWidgets/QHBoxLayout>

namespace dv {

using namespace Qt::Literals::StringLiterals;

namespace {

// The bundled Material Icons font may lack a glyph: the assignment icon then comes
// from the other set, so that the button never shows an empty box.
AppIcon materialOr(char32_t glyph, const QString &fallback)
{
    const AppIcon icon = AppIcon::material(glyph);
    if (QFontMetricsF(icon.qfont(20)).inFontUcs4(uint(glyph)))
        return icon;
    return AppIcon::mdi(fallback);
}

AppIcon assignIcon()
{
    return materialOr(FileSelectionBar::kAssignGlyph, u"accountArrowLeft"_s);
}

AppIcon iconOf(const SelectionBarButton &button)
{
    // A nonzero materialGlyph selects the assignment icon whatever its value; assignTo is the one
    // button that sets it.
    return button.materialGlyph ? assignIcon() : AppIcon::mdi(button.icon);
}

} // namespace

FileSelectionBar::FileSelectionBar(FileActionServices services, QWidget *parent)
    : QWidget(parent), m_services(std::move(services))
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(10, 0, 10, 0);
    m_row->setSpacing(0);
    AppTextOptions count;
    count.color = ThemeColor(QColor(Qt::white));
    count.size = 24;
    m_count = new AppText(u"0"_s, count, this);
    AppIconButton::Options close;
    close.icon = AppIcon::mdi(u"close"_s);
    close.radius = 10;
    close.iconSize = 15;
    m_close = new AppIconButton(close, this);
    m_close->setAccessibleName(u"close"_s);
    // The sink is looked up at the tap, so a bar built without one simply ignores the close
    // button.
    connect(m_close, &TapArea::tapped, this, [this] {
        if (m_services.send)
            m_services.send(SelectFileEvent{-1, {}});
    });
    // A first pass over the default state puts the count and the close button into the row before
    // setState is ever called.
    rebuild();
}

void FileSelectionBar::setState(const FileListState &state)
{
    m_state = state;
    rebuild();
}

// Each key offered here needs its branch in runAction, where an unknown key does nothing. Without
// rights there are no buttons, and in the bin there are none without the right to delete.
std::vector<SelectionBarButton> FileSelectionBar::buttonsFor(const FileListState &state)
{
    if (!state.accessRights)
        return {};
    const AccessRights &rights = *state.accessRights;
    const bool manager = rights.isManager();
    const bool mayDelete = manager || rights.hasDeleteRight();
    // A list without a trade counts as 0 and is thus treated like an unarchived one.
    const qint64 trade = state.tradeType.value_or(0);
    std::vector<SelectionBarButton> buttons;
    if (state.status == FileListStatus::binMode) {
        if (mayDelete)
            buttons.push_back({u"restore"_s, u"restore"_s, 0});
        // Deleting for ever cannot be undone: it needs the delete right too.
        if (mayDelete)
            buttons.push_back({u"die"_s, u"deleteForever"_s, 0});
        if (mayDelete)
            buttons.push_back({u"empty"_s, u"deleteEmpty"_s, 0});
        return buttons;
    }
    if (mayDelete)
        buttons.push_back({u"bin"_s, u"deleteEmpty"_s, 0});
    buttons.push_back({u"pin"_s, u"pin"_s, 0});
    // The key is the same either way and only the icon turns at the limit: trade 8 shows archive,
    // trade 9 packageUp. From 9 on a manager also loses send and assignTo.
    if (mayDelete)
        buttons.push_back({u"archive"_s, trade < 9 ? u"archive"_s : u"packageUp"_s, 0});
    if (manager && trade <= 8) {
        buttons.push_back({u"send"_s, u"send"_s, 0});
        buttons.push_back({u"assignTo"_s, QString(), kAssignGlyph});
    }
    return buttons;
}

QStringList FileSelectionBar::selectedIds(const FileListState &state)
{
    QStringList ids;
    for (const FileViewModel &file : state.files) {
        // A selected file without a server id adds an empty text, so the result is as long as the
        // selection.
        if (file.isSelected())
            ids.append(file.file().serverId.value_or(QString()));
    }
    return ids;
}

void FileSelectionBar::rebuild()
{
    const auto wanted = buttonsFor(m_state);
    m_count->setText(QString::number(m_state.selectedCount));
    // Most states change only the count, which is already set above. The row must also hold
    // something: on the first pass both button lists may be empty, and equal, while the count and
    // the close button still have to be placed.
    if (wanted == m_shown && m_row->count() > 0)
        return;
    // Deleting a layout item leaves its widget alive. The count and the close button survive this
    // way and are added again at the end, while the old action buttons have to be deleted
    // separately.
    while (QLayoutItem *item = m_row->takeAt(0))
        delete item;
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_shown = wanted;
    for (const SelectionBarButton &button : m_shown) {
        AppIconButton::Options options;
        options.icon = iconOf(button);
        options.radius = 20;
        options.iconSize = 19;
        options.background = PaletteSlot::background;
        options.iconColor = PaletteSlot::actionIcon;
        auto *widget = new AppIconButton(options, this);
        widget->setAccessibleName(button.key);
        // The key is copied into the handler because button refers into m_shown, which a later
        // rebuild replaces.
        connect(widget, &TapArea::tapped, this, [this, key = button.key] { runAction(key); });
        m_buttons.append(widget);
        m_row->addSpacing(5);
        m_row->addWidget(widget, 0, Qt::AlignVCenter);
        m_row->addSpacing(5);
    }
    m_row->addStretch();
    m_row->addWidget(m_count, 0, Qt::AlignVCenter);
    m_row->addSpacing(10);
    m_row->addWidget(m_close, 0, Qt::AlignVCenter);
}

void FileSelectionBar::runAction(const QString &key)
{
    const QStringList ids = selectedIds(m_state);
    // An empty sink is replaced by one that does nothing, so the callbacks below can call it
    // unchecked.
    const FileListEventSink send = m_services.send ? m_services.send : FileListEventSink([](FileListEvent) {});
    // Makes the callback that a confirmation runs later; it owns copies of the sink, the ids and
    // the value.
    auto bulk = [send, ids](QString bulkKey, std::variant<bool, qint64, QString> value) {
        return [send, ids, bulkKey, value] { send(BulkActionEvent{ids, bulkKey, value, std::nullopt}); };
    };
    if (key == u"bin") {
        askConfirmation(FileConfirmation::moveToBin, this, bulk(u"bin"_s, true));
    } else if (key == u"restore") {
        // Restoring is the action bin with the value false; there is no separate bulk key for it.
        askConfirmation(FileConfirmation::restore, this, bulk(u"bin"_s, false));
    } else if (key == u"die") {
        askConfirmation(FileConfirmation::deleteForever, this, bulk(u"delete"_s, true));
    } else if (key == u"empty") {
        // Emptying sends no ids, as it does not depend on the selection.
        askConfirmation(FileConfirmation::emptyBin, this,
                        [send] { send(BulkActionEvent{{}, u"empty"_s, QString(), std::nullopt}); });
    } else if (key == u"archive") {
        // The trade that is sent comes from the dialog's answer; the list's own trade is only
        // handed to the dialog.
        askArchive(m_state.tradeType.value_or(0), this, [send, ids](qint64 trade, qint64 date) {
            send(BulkActionEvent{ids, u"archive"_s, trade, date});
        });
    } else if (key == u"pin") {
        const QString me = m_state.accessRights && m_state.accessRights->user()
            ? m_state.accessRights->user()->serverId.value_or(QString())
            : QString();
        // One unpinned file is enough to pin the whole selection: with two of three pinned the
        // value is true, with all three pinned it is false and they are unpinned.
        bool anyUnpinned = false;
        for (const FileViewModel &file : m_state.files) {
            if (file.isSelected() && !file.isPinnedBy(me))
                anyUnpinned = true;
        }
        send(BulkActionEvent{ids, u"pin"_s, anyUnpinned, std::nullopt});
    } else if (key == u"send") {
        sendToColleagues();
    } else if (key == u"assignTo") {
        chooseAssignee();
    }
}

void FileSelectionBar::sendToColleagues()
{
    const QStringList ids = selectedIds(m_state);
    const FileListEventSink send = m_services.send;
    PendingRouteResult chosen = [send, ids](const QVariant &value) {
        if (!send)
            return;
        QStringList receivers;
        // The answer may be a QStringList or a QVariantList made up of texts alone. A list of one
        // text and one number clears the flag, and then no files are sent.
        bool texts = value.typeId() == QMetaType::QStringList;
        if (texts) {
            receivers = value.toStringList();
        } else if (value.typeId() == QMetaType::QVariantList) {
            texts = true;
            for (const QVariant &item : value.toList()) {
                texts = texts && item.typeId() == QMetaType::QString;
                receivers.append(item.toString());
            }
        }
        if (texts)
            send(SendFilesToColleaguesEvent{ids, receivers});
        // This goes out for a rejected answer too; it is the same event that the close button
        // sends.
        send(SelectFileEvent{-1, {}});
    };
    // The page takes the callback as it opens; what is left of it goes when the page
    // closes, so that no later page hears it.
    std::function<void(const QVariant &)> closed = [release = offerRouteResult(std::move(chosen))](const QVariant &) {
        release();
    };
    // A pushRoute given in the services takes the place of the real one. closed is moved into it,
    // hence the return before the second use.
    if (m_services.pushRoute) {
        m_services.pushRoute(this, u"friend"_s, {}, std::move(closed));
        return;
    }
    // The lambda takes parameters instead of captures: parameters live in the coroutine's frame,
    // while captures would die with the temporary lambda at the end of this statement, with the
    // page still open.
    [](QWidget *where, std::function<void(const QVariant &)> done) -> QCoro::Task<> {
        co_await pushRoute(where, u"friend"_s, {}, std::move(done));
    }(this, std::move(closed));
}

void FileSelectionBar::chooseAssignee()
{
    const std::vector<User> members = m_services.agencyMembers ? m_services.agencyMembers() : std::vector<User>();
    auto dialog = std::make_shared<CheckListDialog>();
    dialog->title = kAssignTitle.toString();
    dialog->icon = assignIcon();
    dialog->showSelectAll = false;
    dialog->singleSelect = true;
    // The manager comes first and needs no member record, so the dialog has a choice even when
    // agencyMembers is absent or returns nothing.
    dialog->entries.append(SelectableItem{kManagerEntry.toString(), false, QString(), {}});
    for (const User &member : members)
        dialog->entries.append(SelectableItem{member.fullName.value_or(QString()), false,
                                              member.serverId.value_or(QString()), {}});
    // The dialog stores onConfirm; a shared pointer captured there would make the dialog own
    // itself and never be freed.
    std::weak_ptr<CheckListDialog> shown = dialog;
    const QStringList ids = selectedIds(m_state);
    const FileListEventSink send = m_services.send;
    dialog->onConfirm = [shown, ids, send] {
        const auto open = shown.lock();
        if (!open || !send)
            return;
        // The dialog is single-select, so the first selected entry is the answer. With none
        // selected nothing is sent.
        for (const SelectableItem &entry : open->entries) {
            if (entry.selected) {
                send(BulkActionEvent{ids, u"assignTo"_s, entry.payload.toString(), std::nullopt});
                return;
            }
        }
    };
    CheckListDialog::show(dialog, this);
}

} // namespace dv
