#pragma once

#include "objectdb/EntityBinding.h"
#include "objectdb/QueryProperty.h"
#include "objectdb/RecordView.h"
#include "objectdb/StoreLink.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace dv {

namespace detail {

// The property a handle names in the binding's entity; raises StoreError (invalidArgument)
// when the entity has none or its type does not fit the handle.
const EntityBindingBase::PropertyBinding &storedProperty(const EntityBindingBase &binding, quint32 propertyId,
                                                         HandleKind kind);
std::optional<QString> storedText(const RecordView &record, quint32 slot);
std::optional<QStringList> storedTexts(const RecordView &record, quint32 slot);

} // namespace detail

// One stored record of entity T, read where it lies, field by field, without making an
// object: for a reader that wants a few fields of a record, or of every record of a page.
// Box::read and Query::read hand it out; it is valid only during that call, as its bytes
// belong to the read transaction.
//
//     const auto code = files.read(id, [](const StoredRecord<File> &file) { return file.get(File_::autoCode); });
//
// Its making checks the record's root and vtable, every read checks the field against the
// record's bounds, and texts are checked as they are converted: a damaged record raises
// StoreError (corruptRecord) at the first read that meets the damage, never reads outside
// the record, and a field it never reads it never checks. object() checks every field.
// A handle of a property the entity lacks, or of another type, raises StoreError
// (invalidArgument). Absent fields read as nothing, as in a query.
template <class T>
class StoredRecord {
public:
    StoredRecord(const EntityBinding<T> &binding, QByteArrayView bytes, const detail::StoreLink &link)
        : m_binding(binding), m_bytes(bytes), m_record(bytes), m_link(link)
    {
    }

    ObjectId id() const { return get(IntegerProperty<T>(idPropertyId())).value_or(0); }

    std::optional<qint64> get(const IntegerProperty<T> &property) const
    {
        qint64 value = 0;
        return m_record.readLong(slotOf(property), value) ? std::optional(value) : std::nullopt;
    }
    std::optional<bool> get(const BoolProperty<T> &property) const
    {
        bool value = false;
        return m_record.readBool(slotOf(property), value) ? std::optional(value) : std::nullopt;
    }
    std::optional<double> get(const DoubleProperty<T> &property) const
    {
        double value = 0;
        return m_record.readDouble(slotOf(property), value) ? std::optional(value) : std::nullopt;
    }
    std::optional<QString> get(const StringProperty<T> &property) const
    {
        return detail::storedText(m_record, slotOf(property));
    }
    std::optional<QStringList> get(const StringListProperty<T> &property) const
    {
        return detail::storedTexts(m_record, slotOf(property));
    }
    // The target's id; 0 for none.
    template <class U>
    ObjectId get(const ToOneProperty<T, U> &property) const
    {
        qint64 value = 0;
        return m_record.readLong(slotOf(property), value) ? ObjectId(value) : 0;
    }
    bool has(const QueryProperty<T> &property) const { return m_record.has(slotOf(property)); }
    // Hands each element of a list to visit as its UTF-8 bytes, unchecked, without making a
    // list: for telling which of some known texts it holds, as a query's element test does
    // (a damaged element equals none of them). Nothing for an absent list.
    template <class F>
    void forEachElement(const StringListProperty<T> &property, F &&visit) const
    {
        quint32 count = 0;
        std::size_t elements = 0;
        if (!m_record.readVector(slotOf(property), count, elements))
            return;
        for (quint32 i = 0; i < count; ++i)
            visit(m_record.vectorElement(elements, i));
    }

    // The whole object, as Box::get makes it.
    T object() const
    {
        T out{};
        m_binding.decodeObject(&out, m_bytes, m_link);
        return out;
    }

private:
    quint32 slotOf(const QueryProperty<T> &property) const
    {
        return detail::storedProperty(m_binding, property.id(), property.kind()).model.property.id - 1;
    }
    quint32 idPropertyId() const
    {
        for (const auto &property : m_binding.properties()) {
            if (property.model.isId())
                return property.model.property.id;
        }
        return 1;
    }

    const EntityBinding<T> &m_binding;
    QByteArrayView m_bytes;
    detail::RecordView m_record;
    detail::StoreLink m_link;
};

} // namespace dv
