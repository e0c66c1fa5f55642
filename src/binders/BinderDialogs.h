#pragma once

#include "binders/BinderSlots.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

class QWidget;

namespace dv {

class AccessRights;
class AppDialog;
class BinderViewModel;
class CheckListDialog;
class LocalStore;
class SessionManager;
class TextInputDialog;

// The dialogs a binder's popover opens. Each hands what the user chose to its callback,
// which runs after the dialog has closed.

// "نام دراونل": the binder's trade, type and criteria as a header line and its name in the
// field; "ثبت" hands the text over unchecked (an empty one too).
std::shared_ptr<TextInputDialog> binderRenameDialog(LocalStore &hub, const BinderViewModel &binder,
                                                    std::function<void(const QString &name)> onSubmit);
AppDialog *showBinderRenameDialog(QWidget *context, LocalStore &hub, const BinderViewModel &binder,
                                  std::function<void(const QString &name)> onSubmit);

// The question before a binder is deleted; onYes runs on "آره، مطمئنم".
void showBinderDeleteConfirmation(QWidget *context, std::function<void()> onYes);

// The sheet of a binder one of whose criteria points at something gone; onDelete runs on
// "آره، مطمئنم".
void showBrokenBinderSheet(QWidget *context, std::function<void()> onDelete);

// "دسترسی کاربران دراونل …": the agency's members, ticked when the binder's access list holds
// them. On confirm, the members taken off and given, in list order (both lists, even empty).
std::shared_ptr<CheckListDialog> binderAccessDialog(LocalStore &hub, const BinderViewModel &binder,
                                                    const std::vector<User> &members,
                                                    std::function<void(const BinderAccessChange &change)> onConfirm);
// Shows it for the members of the viewer's agency; nothing without the viewer's rights.
AppDialog *showBinderAccessDialog(QWidget *context, SessionManager &session, const std::optional<AccessRights> &rights,
                                  const BinderViewModel &binder,
                                  std::function<void(const BinderAccessChange &change)> onConfirm);

} // namespace dv
