#include "objectdb/RecordCodec.h"

#include "objectdb/RecordView.h"

#include <flatbuffers/flatbuffers.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace dv::detail {

namespace {

// Lets a table's vtable cover every slot of the entity, also the empty ones after the
// last field written.
class RecordBuilder : public flatbuffers::FlatBufferBuilder {
public:
    RecordBuilder() : flatbuffers::FlatBufferBuilder(1024) { ForceDefaults(true); }
    void coverSlots(quint32 lastSlot)
    {
        max_voffset_ = std::max<flatbuffers::voffset_t>(max_voffset_,
                                                         flatbuffers::FieldIndexToOffset(flatbuffers::voffset_t(lastSlot)));
    }
};

struct EncodeScratch {
    RecordBuilder builder;
    std::unique_ptr<char[]> utf8;   // grown, never cleared: no fill per text
    std::size_t utf8Size = 0;
    std::vector<flatbuffers::uoffset_t> offsets;      // by property index
    std::vector<flatbuffers::Offset<flatbuffers::String>> elements;
    std::vector<FieldValue> values;
};

EncodeScratch &scratch()
{
    thread_local EncodeScratch s;
    return s;
}

flatbuffers::Offset<flatbuffers::String> writeString(EncodeScratch &s, const QString &text)
{
    const std::size_t needed = 3 * std::size_t(text.size()) + 1;
    if (needed > s.utf8Size) {
        s.utf8Size = std::max(needed, 2 * s.utf8Size);
        s.utf8 = std::make_unique<char[]>(s.utf8Size);
    }
    const std::size_t length = encodeUtf8(text, s.utf8.get());
    return s.builder.CreateString(s.utf8.get(), length);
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

flatbuffers::voffset_t slotOffset(quint32 propertyId)
{
    return flatbuffers::FieldIndexToOffset(flatbuffers::voffset_t(propertyId - 1));
}

} // namespace

QByteArrayView encodeRecord(const EntityBindingBase &binding, const void *object)
{
    EncodeScratch &s = scratch();
    const auto &properties = binding.properties();
    s.builder.Clear();
    s.values.resize(properties.size());
    s.offsets.assign(properties.size(), 0);

    // Texts and lists go before the table.
    for (std::size_t i = 0; i < properties.size(); ++i) {
        FieldValue &value = s.values[i];
        forget(value);
        properties[i].field->get(object, value);
        if (!value.present)
            continue;
        switch (properties[i].model.type) {
        case PropertyType::String:
            s.offsets[i] = writeString(s, value.textValue()).o;
            break;
        case PropertyType::StringVector: {
            s.elements.clear();
            for (const QString &element : value.listValue())
                s.elements.push_back(writeString(s, element));
            s.offsets[i] = s.builder.CreateVector(s.elements).o;
            break;
        }
        default:
            break;
        }
    }

    const auto start = s.builder.StartTable();
    // Widest first, so the table needs no padding between fields.
    for (std::size_t i = 0; i < properties.size(); ++i) {
        const FieldValue &value = s.values[i];
        if (!value.present)
            continue;
        const auto slot = slotOffset(properties[i].model.property.id);
        switch (properties[i].model.type) {
        case PropertyType::Long:
        case PropertyType::Relation:
            s.builder.AddElement<int64_t>(slot, value.integer);
            break;
        case PropertyType::Double:
            s.builder.AddElement<double>(slot, value.real);
            break;
        default:
            break;
        }
    }
    for (std::size_t i = 0; i < properties.size(); ++i) {
        if (s.values[i].present && s.offsets[i] != 0)
            s.builder.AddOffset(slotOffset(properties[i].model.property.id), flatbuffers::Offset<void>(s.offsets[i]));
    }
    for (std::size_t i = 0; i < properties.size(); ++i) {
        if (s.values[i].present && properties[i].model.type == PropertyType::Bool)
            s.builder.AddElement<uint8_t>(slotOffset(properties[i].model.property.id), s.values[i].integer ? 1 : 0);
    }
    quint32 lastId = binding.entity().lastProperty.id;
    for (const auto &property : properties)
        lastId = std::max(lastId, property.model.property.id);
    s.builder.coverSlots(lastId);
    const auto end = s.builder.EndTable(start);
    s.builder.Finish(flatbuffers::Offset<flatbuffers::Table>(end));
    // The values may point into the object; drop them.
    for (auto &value : s.values)
        forget(value);
    return QByteArrayView(reinterpret_cast<const char *>(s.builder.GetBufferPointer()), qsizetype(s.builder.GetSize()));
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
    for (const auto &property : binding.properties()) {
        const quint32 slot = property.model.property.id - 1;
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
        if (property.model.isId())
            id = value.present ? value.integer : 0;
        property.field->set(object, value);
        if (property.toOne && !store.expired())
            property.toOne->relation(object).attachLink(store);
    }
    if (store.expired())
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
