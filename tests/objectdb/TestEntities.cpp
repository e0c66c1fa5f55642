/*
 * Binds the test entities to their stored form and assembles the model the test stores are opened
 * with. Each binding function builds its binding once, in a function-local static, and returns a
 * reference to it, so the model and the tests that encode records directly share the same
 * definition. The colour converters serve the computed property of Sample, and the damage helper
 * at the end drives a reader over altered copies of a record.
 */
#include "TestEntities.h"

#include <cstring>
#include <memory>

namespace dv::test {

namespace {

// An unset colour gives no code, which is kept apart from the code -1 for unknown. The return
// after the switch covers an enum value outside the listed ones.
std::optional<qint64> colourCode(const Sample &sample)
{
    if (!sample.colour)
        return std::nullopt;
    switch (*sample.colour) {
    case Colour::red: return 10;
    case Colour::green: return 20;
    case Colour::unknown: return -1;
    }
    return -1;
}

// Codes other than 10 and 20 all become unknown, so they do not survive a round trip: a stored 30
// reads as unknown and is written back as -1.
void setColourCode(Sample &sample, std::optional<qint64> code)
{
    if (!code)
        sample.colour.reset();
    else if (*code == 10)
        sample.colour = Colour::red;
    else if (*code == 20)
        sample.colour = Colour::green;
    else
        sample.colour = Colour::unknown;
}

} // namespace

// The number pairs identify entity, properties, indexes and relation, and they must agree across
// bindings: the to-many names {3, 1003}, the pair of the Note entity. lastProperty repeats the
// pair of the highest property, so adding one means updating it too.
const EntityBinding<Sample> &sampleBinding()
{
    static const auto binding = EntityBinding<Sample>(QStringLiteral("Sample"), {1, 1001})
        .property(&Sample::id, QStringLiteral("id"), {1, 1101}, PropertyType::Long, PropertyFlags::id)
        .property(&Sample::flag, QStringLiteral("flag"), {2, 1102}, PropertyType::Bool)
        .property(&Sample::maybeFlag, QStringLiteral("maybeFlag"), {3, 1103}, PropertyType::Bool)
        .property(&Sample::number, QStringLiteral("number"), {4, 1104}, PropertyType::Long)
        .property(&Sample::maybeNumber, QStringLiteral("maybeNumber"), {5, 1105}, PropertyType::Long)
        .property(&Sample::real, QStringLiteral("real"), {6, 1106}, PropertyType::Double)
        .property(&Sample::maybeReal, QStringLiteral("maybeReal"), {7, 1107}, PropertyType::Double)
        .property(&Sample::text, QStringLiteral("text"), {8, 1108}, PropertyType::String)
        .property(&Sample::maybeText, QStringLiteral("maybeText"), {9, 1109}, PropertyType::String)
        .property(&Sample::tags, QStringLiteral("tags"), {10, 1110}, PropertyType::StringVector)
        .toOne(&Sample::owner, QStringLiteral("ownerId"), {11, 1111}, QStringLiteral("Owner"), {1, 1201})
        // id 12 was used once and retired
        .computed(colourCode, setColourCode, QStringLiteral("dbColour"), {13, 1113}, PropertyType::Long)
        .property(&Sample::rank, QStringLiteral("rank"), {14, 1114}, PropertyType::Long, PropertyFlags::valueIndex,
                  {2, 1202})
        .toMany(&Sample::notes, QStringLiteral("notes"), {1, 1301}, {3, 1003})
        .lastProperty({14, 1114});
    return binding;
}

// The backlink has no property pair of its own. It refers to property 11 of Sample, the ownerId
// to-one, so the two must change together.
const EntityBinding<Owner> &ownerBinding()
{
    static const auto binding = EntityBinding<Owner>(QStringLiteral("Owner"), {2, 1002})
        .property(&Owner::id, QStringLiteral("id"), {1, 2101}, PropertyType::Long, PropertyFlags::id)
        .property(&Owner::serverId, QStringLiteral("serverId"), {2, 2102}, PropertyType::String,
                  PropertyFlags::uniqueHashIndex, {3, 1203})
        .property(&Owner::name, QStringLiteral("name"), {3, 2103}, PropertyType::String, PropertyFlags::hashIndex,
                  {4, 1204})
        .backlink(&Owner::samples, QStringLiteral("samples"), QStringLiteral("Sample"), QStringLiteral("owner"), 11)
        .lastProperty({3, 2103});
    return binding;
}

const EntityBinding<Note> &noteBinding()
{
    static const auto binding = EntityBinding<Note>(QStringLiteral("Note"), {3, 1003})
        .property(&Note::id, QStringLiteral("id"), {1, 3101}, PropertyType::Long, PropertyFlags::id)
        .property(&Note::body, QStringLiteral("body"), {2, 3102}, PropertyType::String)
        .property(&Note::position, QStringLiteral("position"), {3, 3103}, PropertyType::Long)
        .lastProperty({3, 3103});
    return binding;
}

const EntityBinding<Fixed> &fixedBinding()
{
    static const auto binding = EntityBinding<Fixed>(QStringLiteral("Fixed"), {4, 1004})
        .property(&Fixed::id, QStringLiteral("id"), {1, 4101}, PropertyType::Long, PropertyFlags::assignableId)
        .property(&Fixed::title, QStringLiteral("title"), {2, 4102}, PropertyType::String)
        .lastProperty({2, 4102});
    return binding;
}

// The last pairs name the highest ones used in the bindings: entity Fixed, the index on Owner's
// name and the notes relation. A new entity, index or relation has to move them along.
ModelDefinition testModel()
{
    ModelDefinition model;
    model.add(sampleBinding())
        .add(ownerBinding())
        .add(noteBinding())
        .add(fixedBinding())
        .setLastEntity({4, 1004})
        .setLastIndex({4, 1204})
        .setLastRelation({1, 1301});
    return model;
}

// Tries up to four values at each byte, so a record of 100 bytes causes at most 400 reads, and
// returns how many were refused as corrupt.
int refusedOneByteDamages(const QByteArray &good, const std::function<void(QByteArrayView)> &read)
{
    int refused = 0;
    for (qsizetype at = 0; at < good.size(); ++at) {
        for (const char value : {char(0x00), char(0x7f), char(0x80), char(0xff)}) {
            QByteArray bytes = good;
            // Writing the value already there would change nothing, and the intact record would be
            // read as if damaged.
            if (bytes[at] == value)
                continue;
            bytes[at] = value;
            // QByteArray keeps a terminating zero after its data, which could hide a read one byte
            // too far. A heap block of exactly the record's size lets a memory checker notice it.
            const std::unique_ptr<char[]> exact(new char[std::size_t(bytes.size())]);
            std::memcpy(exact.get(), bytes.constData(), std::size_t(bytes.size()));
            try {
                read(QByteArrayView(exact.get(), bytes.size()));
            } catch (const StoreError &error) {
                if (error.kind() != StoreError::Kind::corruptRecord)
                    throw;
                ++refused;
            }
        }
    }
    return refused;
}

} // namespace dv::test
