#pragma once

#include "repositories/AccessRights.h"

namespace dv {

// The phone book is open to managers and vice-managers, and to agents given the right.
inline bool canOpenPhoneBook(const AccessRights &rights) { return rights.hasPhoneBookRight(); }

} // namespace dv
