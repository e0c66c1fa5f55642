#pragma once

// Writing objects into records and reading them back. Internal to the object database.

#include "objectdb/EntityBinding.h"

#include <QtCore/QByteArrayView>

namespace dv::detail {

// The record of an object, in a buffer of the calling thread that stays valid until its
// next encode.
QByteArrayView encodeRecord(const EntityBindingBase &binding, const void *object);

// Raises StoreError (corruptRecord) unless the record passes FlatBuffers verification for
// the entity's property types.
void verifyRecord(const EntityBindingBase &binding, QByteArrayView record);

// Verifies, then fills a constructed object; relations are attached to store when given.
void decodeRecord(const EntityBindingBase &binding, void *object, QByteArrayView record, const StoreLink &store);

} // namespace dv::detail
