/*
 * Builds the two check lists in which a manager ticks what one member may open, from the binders
 * or shelves held locally. Both builders take the same path: fill the entries, set the heading,
 * then let confirmWith turn the confirm callback into a SelectionChange for the caller. Nothing is
 * shown or saved here; the caller shows the returned dialog and acts on the change.
 */
#include "agency/MemberAccessDialogs.h"

#include "agency/AgencyLocalSource.h"
#include "services/wardrobes/BinderTexts.h"

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

template <class T>
bool opensTo(const T &entity, const User &member)
{
    // A member without a server id matches nothing, and a missing access list counts as empty, so
    // in both cases the entry starts unticked.
    return member.serverId && entity.access.value_or(QStringList()).contains(*member.serverId);
}

void confirmWith(const std::shared_ptr<CheckListDialog> &dialog, SelectionConfirmed onConfirm)
{
    // The callback is stored in the very dialog it reads. Capturing the shared_ptr would make the
    // dialog own itself and never be freed.
    const std::weak_ptr<CheckListDialog> weak = dialog;
    dialog->onConfirm = [weak, onConfirm = std::move(onConfirm)] {
        const auto shown = weak.lock();
        if (shown && onConfirm)
            onConfirm(selectionChange(shown->entries));
    };
}

} // namespace

std::shared_ptr<CheckListDialog> memberBinderAccessDialog(LocalStore &hub, const AgencyLocalSource &local,
                                                          const User &member, SelectionConfirmed onConfirm)
{
    auto dialog = std::make_shared<CheckListDialog>();
    for (const Dravonel &binder : local.accountBinders()) {
        dialog->entries.append(SelectableItem::opened(binderTitle(hub, binder), opensTo(binder, member),
                                                      binder.serverId.value_or(QString())));
    }
    dialog->title = kMemberBindersTitle.toString();
    dialog->icon = AppIcon::mdi(u"folder"_s);
    dialog->showSelectAll = true;
    confirmWith(dialog, std::move(onConfirm));
    return dialog;
}

std::shared_ptr<CheckListDialog> memberWardrobeAccessDialog(const AgencyLocalSource &local, const User &member,
                                                            SelectionConfirmed onConfirm)
{
    auto dialog = std::make_shared<CheckListDialog>();
    for (const Shelves &shelf : local.visibleShelves()) {
        dialog->entries.append(SelectableItem::opened(shelf.title.value_or(QString()), opensTo(shelf, member),
                                                      shelf.serverId.value_or(QString())));
    }
    dialog->title = kMemberWardrobesTitle.toString();
    dialog->icon = AppIcon::mdi(u"wardrobe"_s);
    dialog->showSelectAll = true;
    confirmWith(dialog, std::move(onConfirm));
    return dialog;
}

} // namespace dv
