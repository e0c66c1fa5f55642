#pragma once

// Checks of a store folder's database file made before LMDB maps it. Internal to the
// object database.

#include <QtCore/QString>

namespace dv::detail {

// Raises StoreError (corruptRecord) when the folder's "data.mdb" is shorter than its
// header says it is. A missing or empty file, or one whose header LMDB itself will refuse,
// passes: opening it either makes a new database or fails cleanly.
void checkDataFileLength(const QString &folder);

} // namespace dv::detail
