/*
 * Builds and shows the dialogs for renaming, deleting and sharing a binder. For renaming and
 * access, one function fills a dialog description from the binder and a second one shows it, so
 * the content can be had without a window; the two delete questions go straight to a message
 * sheet. Nothing here changes a binder: the user's answer leaves through the caller's callback,
 * and acting on it is the caller's part.
 */
#include "binders/BinderDialogs.h"

#include "services/wardrobes/BinderTexts.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ListDialogs.h"
#include "common/dialogs/Sheets.h"
#include "common/dialogs/TextInputDialog.h"
#include "repositories/AccessRights.h"
#include "repositories/AccountRepository.h"
#include "services/wardrobes/BinderViewModel.h"
#include "shell/SessionManager.h"

using namespace Qt::StringLiterals;

namespace dv {

std::shared_ptr<TextInputDialog> binderRenameDialog(LocalStore &hub, const BinderViewModel &binder,
                                                    std::function<void(const QString &)> onSubmit)
{
    auto dialog = std::make_shared<TextInputDialog>(u"ویرایش نام دراونل"_s, std::move(onSubmit), u"نام دراونل"_s);
    // The summary works on a copy, since the caller's binder is const and must stay as it is.
    BinderViewModel copy = binder;
    // Without a summary the line still holds the trade and the property type.
    dialog->description = binder.tradeTypeText() + u' ' + binder.propertyTypeText() + u' '
        + binderItemFilterSummary(hub, copy, false).value_or(QString());
    // A binder without a name of its own starts with an empty field.
    dialog->initialText = binder.binder().name.value_or(QString());
    return dialog;
}

AppDialog *showBinderRenameDialog(QWidget *context, LocalStore &hub, const BinderViewModel &binder,
                                  std::function<void(const QString &)> onSubmit)
{
    return TextInputDialog::show(binderRenameDialog(hub, binder, std::move(onSubmit)), context);
}

void showBinderDeleteConfirmation(QWidget *context, std::function<void()> onYes)
{
    MessageSheet sheet = MessageSheet::confirmation(u"بعد از حذف دراونل ،قادر به برگرداندن آن نخواهید بود!"_s,
                                                    std::move(onYes),
                                                    AppGlobals::assetsDirectory() + u"/lottie/anim_delete_from_shelf.json"_s);
    MessageSheetRoute::present(std::move(sheet), context);
}

void showBrokenBinderSheet(QWidget *context, std::function<void()> onDelete)
{
    MessageSheet sheet = MessageSheet::confirmation(
        u"این دراونل باید حذف شود."_s + u'\n' + u"با حذف دراونل فایل های داخل آن از بین نمی رود."_s, std::move(onDelete),
        AppGlobals::assetsDirectory() + u"/lottie/anim_delete.json"_s);
    // The title has to be set before the sheet is moved away in the next step.
    sheet.title = u"دراونل خراب شده است!"_s;
    MessageSheetRoute::present(std::move(sheet), context);
}

std::shared_ptr<CheckListDialog> binderAccessDialog(LocalStore &hub, const BinderViewModel &binder,
                                                    const std::vector<User> &members,
                                                    std::function<void(const BinderAccessChange &)> onConfirm)
{
    auto dialog = std::make_shared<CheckListDialog>();
    // Each entry carries its starting tick and its server id, because on confirm the change is
    // worked out from the entries alone, without another look at the binder.
    for (const BinderAccessEntry &entry : binderAccessEntries(binder.binder(), members))
        dialog->entries.append(SelectableItem::opened(entry.label, entry.chosenAtStart, entry.serverId));
    dialog->title = binderAccessDialogTitle(hub, binder.binder());
    dialog->icon = AppIcon::mdi(u"wardrobe"_s);
    // The per-binder dialog has no choose-all row.
    dialog->showSelectAll = false;
    // A shared pointer captured here would make the dialog own itself through its own onConfirm,
    // and it would never be freed.
    const std::weak_ptr<CheckListDialog> weak = dialog;
    dialog->onConfirm = [weak, onConfirm = std::move(onConfirm)] {
        // The lock keeps the dialog alive while its entries are read and the callback runs.
        const auto shown = weak.lock();
        if (!shown || !onConfirm)
            return;
        SelectionChange change = selectionChange(shown->entries);
        onConfirm(BinderAccessChange{std::move(change.removed), std::move(change.added)});
    };
    return dialog;
}

AppDialog *showBinderAccessDialog(QWidget *context, SessionManager &session, const std::optional<AccessRights> &rights,
                                  const BinderViewModel &binder, std::function<void(const BinderAccessChange &)> onConfirm)
{
    // Without rights there is no account owner to find the members by, so callers must be ready
    // for a null result.
    if (!rights)
        return nullptr;
    // The members are looked up at each opening rather than kept between openings.
    const std::vector<User> members
        = AccountRepository(session.apiSession(), session.store()).agencyMembers(rights->accountOwner());
    return CheckListDialog::show(binderAccessDialog(session.store(), binder, members, std::move(onConfirm)), context);
}

} // namespace dv
