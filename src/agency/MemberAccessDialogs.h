#pragma once

#include "common/dialogs/ListDialogs.h"
#include "store/entities/User.h"

#include <QtCore/QStringView>

#include <functional>
#include <memory>
#include <optional>

namespace dv {

class AgencyLocalSource;
class LocalStore;

// The manager's dialogs of one member's binders and wardrobes: one entry per binder of the
// account (or wardrobe the home page shows), ticked when its access list holds the member.
// On confirmation the caller receives what changed since the dialog opened.
inline constexpr QStringView kViceManagerBindersText = u"معاون به صورت پیش فرض به همه دراونل ها دسترسی دارد";
inline constexpr QStringView kViceManagerWardrobesText = u"معاون به صورت پیش فرض به همه کمد ها دسترسی دارد";
inline constexpr QStringView kMemberBindersTitle = u"دسترسی دراونل ها";
inline constexpr QStringView kMemberWardrobesTitle = u"دسترسی کمدها";

using SelectionConfirmed = std::function<void(const SelectionChange &change)>;

// Each entry's payload is the binder's or wardrobe's server id ("" without one).
std::shared_ptr<CheckListDialog> memberBinderAccessDialog(LocalStore &hub, const AgencyLocalSource &local,
                                                          const User &member, SelectionConfirmed onConfirm);
std::shared_ptr<CheckListDialog> memberWardrobeAccessDialog(const AgencyLocalSource &local, const User &member,
                                                            SelectionConfirmed onConfirm);

} // namespace dv
