/*
 * Resolves a property handle to its binding and decodes text fields for StoredRecord, whose
 * getters validate the handle first and then pass the slot, the property id less one, to the text
 * readers.
 */
#include "objectdb/StoredRecord.h"

#include "objectdb/StoreError.h"

namespace dv::detail {

const EntityBindingBase::PropertyBinding &storedProperty(const EntityBindingBase &binding, quint32 propertyId,
                                                         HandleKind kind)
{
    const auto *property = binding.propertyById(propertyId);
    if (!property || !handleFits(kind, property->model.type)) {
        throw StoreError(StoreError::Kind::invalidArgument,
                         QStringLiteral("%1 has no property %2 of the type read").arg(binding.entity().name).arg(propertyId));
    }
    return *property;
}

std::optional<QString> storedText(const RecordView &record, quint32 slot)
{
    std::string_view bytes;
    if (!record.readString(slot, bytes))
        return std::nullopt;
    return textFromUtf8(bytes);
}

// A list that readVector does not find gives nullopt, while a count of 0 gives an empty list, so
// callers can tell the two apart.
std::optional<QStringList> storedTexts(const RecordView &record, quint32 slot)
{
    quint32 count = 0;
    std::size_t elements = 0;
    if (!record.readVector(slot, count, elements))
        return std::nullopt;
    QStringList list;
    list.reserve(qsizetype(count));
    for (quint32 i = 0; i < count; ++i)
        list.append(textFromUtf8(record.vectorElement(elements, i)));
    return list;
}

} // namespace dv::detail
