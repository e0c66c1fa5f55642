#pragma once

// Writing objects into records and reading them back. Internal to the object database.

#include "objectdb/EntityBinding.h"

#include <QtCore/QByteArrayView>

namespace dv::detail {

// The record of an object, in a buffer of the calling thread that stays valid until its
// next encode.
QByteArrayView encodeRecord(const EntityBindingBase &binding, const void *object);

// Raises StoreError (corruptRecord) unless every field of the entity's properties lies
// inside the record, as FlatBuffers lays it out, and every text is valid UTF-8.
void verifyRecord(const EntityBindingBase &binding, QByteArrayView record);

// Fills a constructed object, making the checks of verifyRecord on each field before it
// reads it; relations are attached to store when given.
void decodeRecord(const EntityBindingBase &binding, void *object, QByteArrayView record, const StoreLink &store);

} // namespace dv::detail
