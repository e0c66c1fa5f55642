#include "objectdb/RecordCodec.h"

#include "objectdb/RecordView.h"

#include "objectdb/StoreError.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dv::detail {

namespace {

// The record is written front to back into one buffer of the thread, grown and never
// cleared, in the layout a FlatBuffers builder would produce up to the order of its parts:
// the root offset, the vtable, the table (eight-byte fields on eight-byte boundaries,
// then the offsets of texts and lists, then the bools), then the texts and lists the
// offsets point forward to. The builder wrote back to front and copied each text twice.
class RecordWriter {
public:
    char *reserve(std::size_t size)
    {
        if (size > m_capacity) {
            const std::size_t capacity = std::max(size, 2 * m_capacity);
            auto grown = std::make_unique<char[]>(capacity);
            if (m_size > 0)
                std::memcpy(grown.get(), m_data.get(), m_size);
            m_data = std::move(grown);
            m_capacity = capacity;
        }
        return m_data.get();
    }
    char *data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }
    void resize(std::size_t size) { m_size = size; }

    template <class V>
    void put(std::size_t at, V value)
    {
        std::memcpy(m_data.get() + at, &value, sizeof(V));
    }

    // Appends a text at the next four-byte boundary and points the offset at `from` to it.
    void appendText(const QString &text, std::size_t from)
    {
        const std::size_t at = align4(m_size);
        reserve(at + 4 + 3 * std::size_t(text.size()) + 1);
        const std::size_t length = encodeUtf8(text, m_data.get() + at + 4);
        put<quint32>(at, quint32(length));
        m_data[at + 4 + length] = 0;
        put<quint32>(from, quint32(at - from));
        m_size = at + 4 + length + 1;
    }

    void appendList(const QStringList &list, std::size_t from)
    {
        const std::size_t at = align4(m_size);
        const std::size_t count = std::size_t(list.size());
        reserve(at + 4 + 4 * count);
        put<quint32>(at, quint32(count));
        put<quint32>(from, quint32(at - from));
        m_size = at + 4 + 4 * count;
        for (std::size_t i = 0; i < count; ++i)
            appendText(list[qsizetype(i)], at + 4 + 4 * i);
    }

    static std::size_t align4(std::size_t at) { return (at + 3) & ~std::size_t(3); }

private:
    std::unique_ptr<char[]> m_data;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
};

struct EncodeScratch {
    RecordWriter writer;
    std::vector<FieldValue> values;
};

EncodeScratch &scratch()
{
    thread_local EncodeScratch s;
    return s;
}

// Forgets a value without the cost of assigning a fresh one: only a computed property
// leaves a text or a list of its own.
void forget(FieldValue &value)
{
    value.present = false;
    value.textRef = nullptr;
    value.listRef = nullptr;
    if (!value.text.isNull())
        value.text = QString();
    if (!value.list.isEmpty())
        value.list = QStringList();
}

enum class Width { wide, reference, byte };

Width widthOf(PropertyType type)
{
    switch (type) {
    case PropertyType::Long:
    case PropertyType::Relation:
    case PropertyType::Double:
        return Width::wide;
    case PropertyType::String:
    case PropertyType::StringVector:
        return Width::reference;
    case PropertyType::Bool:
        break;
    }
    return Width::byte;
}

} // namespace

QByteArrayView encodeRecord(const EntityBindingBase &binding, const void *object)
{
    EncodeScratch &s = scratch();
    const auto &properties = binding.properties();
    s.values.resize(properties.size());

    std::size_t wide = 0;
    std::size_t references = 0;
    std::size_t bytes = 0;
    quint32 lastId = binding.entity().lastProperty.id;
    for (std::size_t i = 0; i < properties.size(); ++i) {
        FieldValue &value = s.values[i];
        forget(value);
        properties[i].field->get(object, value);
        lastId = std::max(lastId, properties[i].model.property.id);
        if (!value.present)
            continue;
        switch (widthOf(properties[i].model.type)) {
        case Width::wide: ++wide; break;
        case Width::reference: ++references; break;
        case Width::byte: ++bytes; break;
        }
    }

    // A slot for every property id up to the last, and one empty after it, as before.
    const std::size_t slots = std::size_t(lastId) + 1;
    const std::size_t vtableSize = 4 + 2 * slots;
    // The table's first field follows its four-byte vtable offset on an eight-byte boundary.
    std::size_t table = RecordWriter::align4(4 + vtableSize);
    if (table % 8 == 0)
        table += 4;
    const std::size_t tableSize = 4 + 8 * wide + 4 * references + bytes;
    if (vtableSize > 0xffff || tableSize > 0xffff)
        throw StoreError(StoreError::Kind::invalidArgument, QStringLiteral("a record has too many fields"));

    RecordWriter &w = s.writer;
    w.resize(0);
    char *data = w.reserve(table + tableSize);
    std::memset(data, 0, table + tableSize);
    w.put<quint32>(0, quint32(table));
    w.put<quint16>(4, quint16(vtableSize));
    w.put<quint16>(6, quint16(tableSize));
    w.put<qint32>(table, qint32(table - 4));

    std::size_t wideAt = table + 4;
    std::size_t referenceAt = wideAt + 8 * wide;
    std::size_t byteAt = referenceAt + 4 * references;
    for (std::size_t i = 0; i < properties.size(); ++i) {
        const FieldValue &value = s.values[i];
        if (!value.present)
            continue;
        const auto &model = properties[i].model;
        std::size_t at = 0;
        switch (model.type) {
        case PropertyType::Long:
        case PropertyType::Relation:
            at = std::exchange(wideAt, wideAt + 8);
            w.put<qint64>(at, value.integer);
            break;
        case PropertyType::Double:
            at = std::exchange(wideAt, wideAt + 8);
            w.put<double>(at, value.real);
            break;
        case PropertyType::String:
        case PropertyType::StringVector:
            at = std::exchange(referenceAt, referenceAt + 4);
            break;
        case PropertyType::Bool:
            at = std::exchange(byteAt, byteAt + 1);
            w.put<quint8>(at, value.integer ? 1 : 0);
            break;
        }
        // The vtable starts at 4; the entry of the property with id n is that of slot n - 1.
        w.put<quint16>(4 + 4 + 2 * std::size_t(model.property.id - 1), quint16(at - table));
    }
    w.resize(table + tableSize);

    // Texts and lists after the table, in property order.
    referenceAt = table + 4 + 8 * wide;
    for (std::size_t i = 0; i < properties.size(); ++i) {
        const FieldValue &value = s.values[i];
        if (!value.present)
            continue;
        if (properties[i].model.type == PropertyType::String)
            w.appendText(value.textValue(), std::exchange(referenceAt, referenceAt + 4));
        else if (properties[i].model.type == PropertyType::StringVector)
            w.appendList(value.listValue(), std::exchange(referenceAt, referenceAt + 4));
    }
    // The values may still point into the object: the next encode forgets them before
    // it reads anything.
    return QByteArrayView(w.data(), qsizetype(w.size()));
}

void verifyRecord(const EntityBindingBase &binding, QByteArrayView record)
{
    // The same checks as a decode makes, without building anything.
    const RecordView view(record);
    for (const auto &property : binding.properties()) {
        const quint32 slot = property.model.property.id - 1;
        switch (property.model.type) {
        case PropertyType::Long:
        case PropertyType::Relation:
        case PropertyType::Double: {
            qint64 value = 0;
            view.readLong(slot, value);
            break;
        }
        case PropertyType::Bool: {
            bool value = false;
            view.readBool(slot, value);
            break;
        }
        case PropertyType::String: {
            std::string_view bytes;
            if (view.readString(slot, bytes) && !isAscii(bytes) && !isValidUtf8(bytes))
                throwCorrupt("a text is not valid UTF-8");
            break;
        }
        case PropertyType::StringVector: {
            quint32 count = 0;
            std::size_t elements = 0;
            if (view.readVector(slot, count, elements)) {
                for (quint32 i = 0; i < count; ++i) {
                    const std::string_view bytes = view.vectorElement(elements, i);
                    if (!isAscii(bytes) && !isValidUtf8(bytes))
                        throwCorrupt("a text is not valid UTF-8");
                }
            }
            break;
        }
        }
    }
}

void decodeRecord(const EntityBindingBase &binding, void *object, QByteArrayView record, const StoreLink &store)
{
    // Every read below is checked against the record's bounds first (RecordView), and texts
    // are checked as they are converted: a damaged record raises before any byte outside it
    // is read.
    const RecordView view(record);
    FieldValue value;
    ObjectId id = 0;
    // One block per thread, reused: its buffers keep their room from record to record. A
    // decode never starts another, so the block is never in use twice.
    thread_local TextBlock texts;
    texts.clear();   // what a decode that raised left
    for (const auto &property : binding.properties()) {
        const quint32 slot = property.model.property.id - 1;
        if (property.model.isId()) {
            qint64 stored = 0;
            id = view.readLong(slot, stored) ? stored : 0;
        }
        // A plain member takes its value straight from the record, without a FieldValue
        // to move it through.
        if (property.field->decodeFrom(object, view, slot, texts))
            continue;
        value.present = false;
        switch (property.model.type) {
        case PropertyType::Long:
        case PropertyType::Relation:
            value.present = view.readLong(slot, value.integer);
            break;
        case PropertyType::Double:
            value.present = view.readDouble(slot, value.real);
            break;
        case PropertyType::Bool: {
            bool flag = false;
            value.present = view.readBool(slot, flag);
            value.integer = flag ? 1 : 0;
            break;
        }
        case PropertyType::String: {
            std::string_view bytes;
            value.present = view.readString(slot, bytes);
            if (value.present)
                value.text = textFromUtf8(bytes);
            break;
        }
        case PropertyType::StringVector: {
            quint32 count = 0;
            std::size_t elements = 0;
            value.present = view.readVector(slot, count, elements);
            if (value.present) {
                value.list.clear();
                value.list.reserve(count);
                for (quint32 i = 0; i < count; ++i)
                    value.list.append(textFromUtf8(view.vectorElement(elements, i)));
            }
            break;
        }
        }
        property.field->set(object, value);
        if (property.toOne && store.isSet())
            property.toOne->relation(object).attachLink(store);
    }
    texts.finish();
    if (!store.isSet())
        return;
    for (const auto &relation : binding.relations()) {
        RelationKey key;
        key.kind = RelationKey::Kind::toMany;
        key.relationId = relation.model.relation.id;
        key.ownerId = id;
        relation.toMany->relation(object).attachLink(store, key);
    }
    for (const auto &backlink : binding.backlinks()) {
        RelationKey key;
        key.kind = RelationKey::Kind::backlink;
        key.relationId = backlink.model.sourcePropertyId;
        key.ownerId = id;
        backlink.toMany->relation(object).attachLink(store, key);
    }
}

} // namespace dv::detail
