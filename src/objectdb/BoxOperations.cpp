// Puts, gets and removes of objects with their indexes and relations.

#include "objectdb/BoxOperations.h"

#include "objectdb/RecordCodec.h"
#include "objectdb/RecordView.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace dv::detail {

namespace {

// Flips the sign bit, so that unsigned order equals signed order: -1 becomes 0x7fffffffffffffff, 0
// becomes 0x8000000000000000 and 1 comes right after. Written big endian, the result also compares
// byte by byte as it does as a number.
quint64 orderedInteger(qint64 value) { return quint64(value) ^ 0x8000000000000000ull; }

quint64 orderedDouble(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, 8);
    return (bits & 0x8000000000000000ull) ? ~bits : bits | 0x8000000000000000ull;
}

[[noreturn]] void uniqueViolation(const EntityInfo &entity, const IndexInfo &index)
{
    throw StoreError(StoreError::Kind::uniqueViolation,
                     QStringLiteral("another %1 has the same %2 (a unique index)")
                         .arg(entity.binding->entity().name, index.property->model.name));
}

} // namespace

// The key forms that indexKey() writes, for callers that have a plain value and no record, as
// backlinkSources() has. Both must go on giving the same number, or a lookup would miss stored
// entries.
quint64 indexKeyOfInteger(qint64 value) { return orderedInteger(value); }
quint64 indexKeyOfDouble(double value) { return orderedDouble(value); }

// Builds the eight-byte key a record has in one index. False means that the object has no entry in
// it: the field does not read, or it is zero and the index skips zeros. out is not written then,
// so callers must look at the result first. Changing a key's form here makes stored indexes
// disagree with new lookups until they are rebuilt.
bool indexKey(const IndexInfo &index, const RecordView &record, char *out)
{
    switch (index.type) {
    case PropertyType::Long:
    case PropertyType::Relation: {
        qint64 value = 0;
        if (!record.readLong(index.slot, value) || (index.skipZero && value == 0))
            return false;
        writeBigEndian(orderedInteger(value), out);
        return true;
    }
    case PropertyType::Bool: {
        bool value = false;
        if (!record.readBool(index.slot, value))
            return false;
        // A bool is keyed as the integer 0 or 1, so false sorts before true.
        writeBigEndian(orderedInteger(value ? 1 : 0), out);
        return true;
    }
    case PropertyType::Double: {
        double value = 0;
        if (!record.readDouble(index.slot, value))
            return false;
        writeBigEndian(orderedDouble(value), out);
        return true;
    }
    case PropertyType::String: {
        std::string_view value;
        if (!record.readString(index.slot, value))
            return false;
        // Only a hash of the text goes in, so equal keys do not prove equal texts, and the order
        // of the keys is not the order of the texts. checkUnique() and sameText() therefore read
        // the records before they call two texts the same.
        writeBigEndian(hash64(value), out);
        return true;
    }
    case PropertyType::StringVector:
        return false;
    }
    return false;
}

// The leading false marks a key that is not null. orderKey() returns a default OrderKey for a
// field that does not read, which keeps a missing value apart from a stored 0.
OrderKey orderKeyOfInteger(qint64 value) { return OrderKey{false, orderedInteger(value)}; }

// -0.0 and 0.0 compare equal, so their order is the id's, as in a sort.
OrderKey orderKeyOfDouble(double value) { return OrderKey{false, orderedDouble(value == 0 ? 0.0 : value)}; }

namespace {

// The code of each range of UTF-16 units in a text's order key, in the order of the units:
// the units most names are made of (the space, digits, the folded Latin letters and the
// Arabic letters of Persian) take one byte; every other unit its range's byte and its own
// two. A byte that begins a code is never 0, which pads a short text.
struct UnitRange {
    char16_t first;
    char16_t last;
    unsigned char code;
    bool single;   // one byte a unit, from code up
};
// The ranges must rise and leave no gap up to 0xFFFF, since add() takes the first one whose last
// unit is not below its own. A range of single bytes uses up one code per unit: the 26 small
// letters take 0x0F to 0x28, so the next range begins at 0x29, and the Arabic block takes 0x2A to
// 0xD5, so the last begins at 0xD6. Widening a range means moving every code after it.
constexpr UnitRange kUnitRanges[] = {
    {0x0000, 0x001F, 0x01, false}, {0x0020, 0x0020, 0x02, true},  {0x0021, 0x002F, 0x03, false},
    {0x0030, 0x0039, 0x04, true},  {0x003A, 0x0060, 0x0E, false}, {0x0061, 0x007A, 0x0F, true},
    {0x007B, 0x0620, 0x29, false}, {0x0621, 0x06CC, 0x2A, true},  {0x06CD, 0xFFFF, 0xD6, false},
};

} // namespace

namespace {

// The bytes of a text's order key, unit by unit, as far as the eight go.
class TextKeyWriter {
public:
    bool full() const { return m_used >= 8; }
    quint64 value() const { return m_value; }
    // The text "ab1" gives the bytes 0x0F, 0x10 and 0x05, and the rest of the key stays 0, so a
    // text sorts before a longer one that starts with it. A three-byte unit can be cut off at the
    // eighth byte, and texts that differ only after it get equal keys.
    void add(char16_t unit)
    {
        for (const UnitRange &range : kUnitRanges) {
            if (unit > range.last)
                continue;
            if (range.single) {
                put(static_cast<unsigned char>(range.code + (unit - range.first)));
            } else {
                put(range.code);
                put(static_cast<unsigned char>(unit >> 8));
                put(static_cast<unsigned char>(unit & 0xFF));
            }
            return;
        }
    }

private:
    void put(unsigned char byte)
    {
        if (m_used < 8) {
            // The first byte lands in the top eight bits (a shift of 56) and the eighth in the
            // lowest, so comparing two keys as numbers compares the texts from their start.
            m_value |= quint64(byte) << (8 * (7 - m_used));
            ++m_used;
        }
    }

    quint64 m_value = 0;
    int m_used = 0;
};

} // namespace

// Packs the start of the case-folded text into eight bytes. A loop over the raw bytes handles the
// common letters; when it meets something else, its key is dropped and the text is folded by Qt
// from the beginning. Both ways feed a TextKeyWriter and must fold alike, or equal texts would
// sort apart.
OrderKey orderKeyOfText(std::string_view utf8)
{
    // ASCII and the letters of the Arabic script, which most names are written in, fold
    // as they are read: ASCII letters to small ones, the rest to themselves.
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const std::size_t n = utf8.size();
    TextKeyWriter quick;
    std::size_t i = 0;
    while (i < n && !quick.full()) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            quick.add(c >= 'A' && c <= 'Z' ? char16_t(c + 32) : char16_t(c));
            ++i;
            continue;
        }
        // Only a whole two-byte sequence is decoded here; a longer, broken or cut one leaves the
        // loop for the slower way. The bytes 0xD8 0xA7 give (0x18 << 6) | 0x27, which is the unit
        // 0x0627.
        if (c < 0xc2 || c > 0xdf || i + 1 >= n || (p[i + 1] & 0xc0) != 0x80)
            break;
        const char16_t unit = char16_t(((c & 0x1f) << 6) | (p[i + 1] & 0x3f));
        // Folding may change any other unit, so it is left to toCaseFolded().
        if (!isCaselessUnit(unit))
            break;
        quick.add(unit);
        i += 2;
    }
    // The key is complete when the text is used up or eight bytes are filled. Bytes left over with
    // room in the key mean that the loop broke off.
    if (i >= n || quick.full())
        return OrderKey{false, quick.value()};

    // Any other text is folded as a sort folds it. Eight bytes take at most eight units,
    // and those at most eight characters: folding the first eight gives the start of the
    // whole text folded.
    std::size_t end = 0;
    // A byte of the form 10xxxxxx continues a character, so only the other bytes are counted. The
    // loop stops on the first byte of the ninth character, which keeps the cut between two
    // characters.
    int characters = 0;
    for (; end < n; ++end) {
        if ((p[end] & 0xC0) != 0x80 && ++characters > 8)
            break;
    }
    TextKeyWriter key;
    for (const QChar c : textFromUtf8(utf8.substr(0, end)).toCaseFolded()) {
        if (key.full())
            break;
        key.add(c.unicode());
    }
    return OrderKey{false, key.value()};
}

// Unlike indexKey(), this gives a key for each record: a field that does not read, or a type that
// has no order, gets the null key. An order index thus holds an entry for each object, and a
// listing by it loses none.
OrderKey orderKey(const OrderIndexInfo &index, const RecordView &record)
{
    switch (index.type) {
    case PropertyType::Long:
    case PropertyType::Relation: {
        qint64 value = 0;
        return record.readLong(index.slot, value) ? orderKeyOfInteger(value) : OrderKey();
    }
    case PropertyType::Bool: {
        bool value = false;
        return record.readBool(index.slot, value) ? orderKeyOfInteger(value ? 1 : 0) : OrderKey();
    }
    case PropertyType::Double: {
        double value = 0;
        return record.readDouble(index.slot, value) ? orderKeyOfDouble(value) : OrderKey();
    }
    case PropertyType::String: {
        std::string_view value;
        return record.readString(index.slot, value) ? orderKeyOfText(value) : OrderKey();
    }
    default:
        return OrderKey();
    }
}

// Throws when another object already has this key in a unique index. key must hold the eight bytes
// that indexKey() made from record. Entries of id itself are passed over, so an object does not
// clash with its own stored value.
void checkUnique(Txn &txn, const EntityInfo &entity, const IndexInfo &index, char *key, ObjectId id,
                 const RecordView &record)
{
    MDB_val k{8, key};
    MDB_val d;
    // Most values are new: look before opening a cursor.
    txn.state.checkPages(txn, index.dbi);
    const int rc = mdb_get(txn.txn, index.dbi, &k, &d);
    if (rc == MDB_NOTFOUND)
        return;
    check(rc, "read an index", &txn);
    Cursor cursor(txn, index.dbi);
    if (!cursor.get(k, d, MDB_SET_KEY))
        return;
    std::string_view mine;
    if (index.hashed)
        record.readString(index.slot, mine);
    // Different texts can share a hash, so every id under the key is looked at. In an index that
    // is not hashed, the first id that is not the object's own is a clash.
    do {
        const ObjectId other = ObjectId(readBigEndian(d.mv_data));
        if (other == id)
            continue;
        if (!index.hashed)
            uniqueViolation(entity, index);
        // A hash match is only a clash when the texts are equal.
        const auto otherRecord = txn.state.getRecord(txn, entity, other);
        // An entry whose record is not found has no text to compare and is passed over.
        if (!otherRecord)
            continue;
        const RecordView view(viewOf(*otherRecord));
        std::string_view theirs;
        if (view.readString(index.slot, theirs) && theirs == mine)
            uniqueViolation(entity, index);
    } while (cursor.get(k, d, MDB_NEXT_DUP));
}

// Undoes what a run did to the objects in memory and forgets its notes. The ids go back in reverse
// order, so the earliest noted value of an object is the one that remains. The lists fresh,
// pendingIndexes and pendingOrders are not cleared here; putOperation() and the operations on many
// objects do that.
void OpLog::restore()
{
    for (auto it = assigned.rbegin(); it != assigned.rend(); ++it)
        it->binding->setId(it->object, it->previous);
    assigned.clear();
    touched.clear();
    attachments.clear();
    relinks.clear();
    inProgress.clear();
}

// Runs only after the write has succeeded, because applied() tells a list that its pending changes
// are written. After a failure restore() drops the notes instead, and the lists are not told. A
// list that is attached already keeps its attachment.
void OpLog::finish(const StoreLink &link)
{
    for (auto &[list, key] : attachments) {
        list->applied();
        if (!list->isAttached())
            list->attachLoaded(link, key);
    }
    for (auto &[list, key] : relinks) {
        list->applied();
        if (!list->isAttached())
            list->attachLink(link, key);
    }
    for (ToManyBase *list : touched)
        list->applied();
    assigned.clear();
    touched.clear();
    attachments.clear();
    relinks.clear();
}

// The entries are the objects on the current chain of nested puts, compared by address. Finding a
// target here is what stops objects that point at each other from being put without end.
bool OpLog::isInProgress(const void *object) const
{
    return std::find(inProgress.begin(), inProgress.end(), object) != inProgress.end();
}

namespace {

// Gives a new object its id from the sequence, noting the old one for a rollback. An object
// whose put has begun and not ended is marked, so its put knows its record is not written yet.
ObjectId ensureId(Txn &txn, const EntityInfo &entity, void *object, OpLog &log, bool inProgress = false)
{
    // An object that has an id keeps it, whether or not anything is stored under it. So the
    // previous id noted below is always 0.
    const ObjectId current = entity.binding->idOf(object);
    if (current != 0)
        return current;
    const ObjectId id = ObjectId(txn.state.nextId(txn, entity));
    log.assigned.push_back(OpLog::Assigned{entity.binding, object, 0});
    entity.binding->setId(object, id);
    if (inProgress)
        log.fresh.push_back(object);
    return id;
}

// A relation is kept twice: forward maps the owner to 16 bytes, a position and the target's id,
// and reverse maps the target to the owner's id. Both must change together. The look into reverse
// makes adding a stored pair again do nothing; forward could not answer it directly, since its
// entries begin with the position.
void addRelationEntry(Txn &txn, const RelationInfo &relation, ObjectId owner, ObjectId target)
{
    IdKey ownerKey{quint64(owner)};
    IdKey targetKey{quint64(target)};
    {
        Cursor reverse(txn, relation.reverse);
        MDB_val k = targetKey.val();
        MDB_val d = ownerKey.val();
        if (reverse.get(k, d, MDB_GET_BOTH))
            return;
    }
    quint64 order = 1;
    {
        Cursor forward(txn, relation.forward);
        MDB_val k = ownerKey.val();
        MDB_val d;
        // An owner's entries sort by position, so the last one has the highest. With positions 1
        // and 3 left after a removal, the next is 4, and the targets keep the order in which they
        // were added.
        if (forward.get(k, d, MDB_SET_KEY) && forward.get(k, d, MDB_LAST_DUP) && d.mv_size == 16)
            order = readBigEndian(d.mv_data) + 1;
    }
    char entry[16];
    writeBigEndian(order, entry);
    writeBigEndian(quint64(target), entry + 8);
    txn.state.put(txn, relation.forward, ownerKey.val(), MDB_val{16, entry}, 0, "write a relation");
    txn.state.put(txn, relation.reverse, targetKey.val(), ownerKey.val(), 0, "write a relation");
}

// The target's id is in the second half of the entry, behind a position that the caller does not
// know. So the owner's entries are walked until one matches, and the cost grows with the length of
// the list.
void removeForwardEntry(Txn &txn, const RelationInfo &relation, ObjectId owner, ObjectId target)
{
    IdKey ownerKey{quint64(owner)};
    Cursor forward(txn, relation.forward);
    MDB_val k = ownerKey.val();
    MDB_val d;
    if (!forward.get(k, d, MDB_SET_KEY))
        return;
    do {
        if (d.mv_size == 16 && ObjectId(readBigEndian(static_cast<const char *>(d.mv_data) + 8)) == target) {
            check(mdb_cursor_del(forward.handle(), 0), "remove a relation", &txn);
            return;
        }
    } while (forward.get(k, d, MDB_NEXT_DUP));
}

void removeRelationEntry(Txn &txn, const RelationInfo &relation, ObjectId owner, ObjectId target)
{
    IdKey ownerKey{quint64(owner)};
    IdKey targetKey{quint64(target)};
    MDB_val d = ownerKey.val();
    // The reverse entry is the quick test for the pair: when it is not there, the walk through the
    // owner's forward entries is spared.
    if (!txn.state.del(txn, relation.reverse, targetKey.val(), &d, "remove a relation"))
        return;
    removeForwardEntry(txn, relation, owner, target);
}

bool isFresh(const OpLog &log, const void *object)
{
    return std::find(log.fresh.begin(), log.fresh.end(), object) != log.fresh.end();
}

} // namespace

void writeRelations(Txn &txn, EntityInfo &entity, void *object, ObjectId id, OpLog &log, bool listsAreWhole);

// Stores one object in a fixed order: the targets of its to-one relations, its own id, its index
// entries, its record, and last its to-many lists, whose entries need the id. New targets are put
// by recursion, so one call can write a whole graph of objects. The mode applies to this object
// only; targets go in with PutMode::put.
ObjectId putOne(Txn &txn, EntityInfo &entity, void *object, PutMode mode, OpLog &log)
{
    StoreState &state = txn.state;
    const EntityBindingBase &binding = *entity.binding;
    // Marked before any target is visited, so that a target pointing back at this object finds it.
    log.inProgress.push_back(object);

    // Targets that are not stored yet go first, so the record holds their ids.
    for (const auto &toOne : entity.toOnes) {
        ToOneBase &relation = toOne.property->toOne->relation(object);
        const auto &target = relation.targetObject();
        if (!target)
            continue;
        ObjectId targetId = toOne.target->binding->idOf(target.get());
        if (targetId == 0) {
            // Take two new objects, A pointing at B and B at A. The put of A starts the put of B,
            // which finds A in progress and only gives it an id, so B's record can name it. Back
            // in A's put, the object has an id but no record, and isFresh() tells that apart from
            // a stored one. A target that had an id from the start is not written again here.
            targetId = log.isInProgress(target.get()) ? ensureId(txn, *toOne.target, target.get(), log, true)
                                                      : putOne(txn, *toOne.target, target.get(), PutMode::put, log);
        }
        relation.resolveTargetId(targetId);
    }

    ObjectId id = binding.idOf(object);
    if (id < 0) {
        throw StoreError(StoreError::Kind::invalidArgument,
                         QStringLiteral("a %1 cannot be put with the negative id %2").arg(binding.entity().name).arg(id));
    }
    bool fresh = false;
    // The keys of the stored record, when the object replaces one; most entities have few indexes.
    std::array<std::array<char, 8>, 8> fewKeys;
    // All false at the start: a new object does not fill them, yet the index loop below reads an
    // element for each index.
    std::array<bool, 8> fewHas{};
    std::vector<std::array<char, 8>> manyKeys;
    std::unique_ptr<bool[]> manyHas;
    // Up to eight indexes the old keys stay on the stack; only an entity with more pays for these
    // allocations.
    if (entity.indexes.size() > fewKeys.size()) {
        manyKeys.resize(entity.indexes.size());
        manyHas = std::make_unique<bool[]>(entity.indexes.size());
    }
    auto *oldKeys = manyKeys.empty() ? fewKeys.data() : manyKeys.data();
    bool *oldHas = manyKeys.empty() ? fewHas.data() : manyHas.get();
    std::array<OrderKey, 8> fewOrders;
    std::vector<OrderKey> manyOrders(entity.orderIndexes.size() > fewOrders.size() ? entity.orderIndexes.size() : 0);
    OrderKey *oldOrders = manyOrders.empty() ? fewOrders.data() : manyOrders.data();
    bool replaces = false;   // an old record's entries are in the order indexes
    // Three cases follow. Id 0 is a new object and draws an id; an object in log.fresh has drawn
    // one in this put but has no record yet; any other id came with the object, and the store is
    // asked whether it replaces a record.
    if (id == 0) {
        if (mode == PutMode::update) {
            throw StoreError(StoreError::Kind::invalidArgument,
                             QStringLiteral("a %1 that is not stored cannot be updated").arg(binding.entity().name));
        }
        id = ensureId(txn, entity, object, log);
        fresh = true;
    } else if (isFresh(log, object)) {
        fresh = true;   // given its id earlier in this put, through a cycle of relations
    } else {
        const auto old = state.getRecord(txn, entity, id);
        if (old && mode == PutMode::insert) {
            throw StoreError(StoreError::Kind::invalidArgument,
                             QStringLiteral("a %1 with id %2 is stored already").arg(binding.entity().name).arg(id));
        }
        if (!old && mode == PutMode::update) {
            throw StoreError(StoreError::Kind::invalidArgument,
                             QStringLiteral("no %1 with id %2 is stored").arg(binding.entity().name).arg(id));
        }
        if (!old) {
            // The caller chose an id that is not stored. The sequence has to move past it, or a
            // later new object could be given the same one.
            state.moveSequencePast(txn, entity, id);
        } else if (!entity.indexes.empty() || !entity.orderIndexes.empty()) {
            // Read the old keys now: later writes may move the old record's page.
            const RecordView view(viewOf(*old));
            for (std::size_t i = 0; i < entity.indexes.size(); ++i)
                oldHas[i] = indexKey(entity.indexes[i], view, oldKeys[i].data());
            for (std::size_t i = 0; i < entity.orderIndexes.size(); ++i)
                oldOrders[i] = orderKey(entity.orderIndexes[i], view);
            // The order keys need this flag because a null key is a real entry. Without it, a new
            // object with a missing field would look unchanged, and its entry would not be
            // written.
            replaces = true;
        }
    }

    // Encoded after the to-one targets are put, so their ids are in it. The bytes are a view, used
    // up to the write of the record and not after writeRelations(), which may put other objects.
    const QByteArrayView record = encodeRecord(binding, object);
    if (!entity.indexes.empty()) {
        const RecordView view(record);
        for (std::size_t i = 0; i < entity.indexes.size(); ++i) {
            const IndexInfo &index = entity.indexes[i];
            char key[8];
            const bool has = indexKey(index, view, key);
            // An unchanged key needs neither a write nor a unique check, so saving an object with
            // the same indexed values leaves its indexes alone.
            if (has && oldHas[i] && std::memcmp(key, oldKeys[i].data(), 8) == 0)
                continue;
            // Checked before the old entry goes, and before the record is written. This sees the
            // entries already in the index; clashes between objects whose entries are held back
            // are found by flushIndexes().
            if (has && index.unique)
                checkUnique(txn, entity, index, key, id, view);
            IdKey idKey{quint64(id)};
            if (oldHas[i]) {
                MDB_val d = idKey.val();
                if (!state.del(txn, index.dbi, MDB_val{8, oldKeys[i].data()}, &d, "update an index") && log.deferIndexes) {
                    // The same object twice in one put: its first entry is still held back.
                    auto &pending = log.pendingIndexes;
                    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                                 [&](const OpLog::PendingIndex &entry) {
                                                     return entry.index == &index && entry.id == id
                                                            && entry.key == readBigEndian(oldKeys[i].data());
                                                 }),
                                  pending.end());
                }
            }
            // When entries are held back, the key is kept as a number, which flushIndexes() can
            // sort and write out in the same byte order.
            if (has && log.deferIndexes) {
                log.pendingIndexes.push_back(OpLog::PendingIndex{&entity, &index, readBigEndian(key), id, fresh});
            } else if (has) {
                state.put(txn, index.dbi, MDB_val{8, key}, idKey.val(), 0, "update an index");
            }
        }
    }
    if (!entity.orderIndexes.empty()) {
        const RecordView view(record);
        for (std::size_t i = 0; i < entity.orderIndexes.size(); ++i) {
            const OrderIndexInfo &index = entity.orderIndexes[i];
            const OrderKey key = orderKey(index, view);
            // A null key that stays null is equal too, and keeps its entry.
            if (replaces && key == oldOrders[i])
                continue;
            IdKey idKey{quint64(id)};
            // The old entry is found by its exact key, so oldOrders must hold what was read from
            // the stored record, not from the object. A key takes size() bytes of the buffer.
            if (replaces) {
                char bytes[9];
                oldOrders[i].write(bytes);
                MDB_val d = idKey.val();
                if (!state.del(txn, index.dbi, MDB_val{oldOrders[i].size(), bytes}, &d, "update an order index")
                    && log.deferIndexes) {
                    auto &pending = log.pendingOrders;
                    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                                 [&](const OpLog::PendingOrder &entry) {
                                                     return entry.index == &index && entry.id == id && entry.key == oldOrders[i];
                                                 }),
                                  pending.end());
                }
            }
            if (log.deferIndexes) {
                log.pendingOrders.push_back(OpLog::PendingOrder{&index, key, id, fresh});
            } else {
                char bytes[9];
                key.write(bytes);
                state.put(txn, index.dbi, MDB_val{key.size(), bytes}, idKey.val(), 0, "update an order index");
            }
        }
    }
    {
        IdKey key{quint64(id)};
        MDB_val k = key.val();
        MDB_val d{std::size_t(record.size()), const_cast<char *>(record.data())};
        // New ids are the highest, so appending keeps pages full.
        const bool append = fresh && txn.sequences[entity.id] == quint64(id);
        txn.state.checkPages(txn, entity.data);
        // Fresh alone is not enough for an append: the id must also be the last one given out. If
        // a cycle within one entity gave A the id 7 and then B the id 8, B is written first, and A
        // with 7 takes the ordinary put.
        int rc = mdb_put(txn.txn, entity.data, &k, &d, append ? MDB_APPEND : 0);
        // LMDB answers an append with MDB_KEYEXIST when the key is not above the last one stored.
        // The ordinary put then finds the right place.
        if (rc == MDB_KEYEXIST && append)
            rc = mdb_put(txn.txn, entity.data, &k, &d, 0);
        check(rc, "write a record", &txn);
    }

    writeRelations(txn, entity, object, id, log, /*listsAreWhole=*/true);
    if (!entity.toOnes.empty()) {
        const StoreLink link = linkOfSerial(state.linkSerial);
        for (const auto &toOne : entity.toOnes)
            toOne.property->toOne->relation(object).attachLink(link);
    }

    // An exception skips this line; restore() empties the list in that case.
    log.inProgress.erase(std::find(log.inProgress.begin(), log.inProgress.end(), object));
    return id;
}

// Writes the pending changes of the object's to-many relations and backlinks; new targets are
// put first. listsAreWhole: the lists in memory are all the owner has stored, as after a put
// of its whole object; otherwise they load afresh on their next access.
void writeRelations(Txn &txn, EntityInfo &entity, void *object, ObjectId id, OpLog &log, bool listsAreWhole)
{
    for (RelationInfo *relation : entity.ownRelations) {
        ToManyBase &list = relation->binding->toMany->relation(object);
        const EntityBindingBase &targetBinding = *relation->target->binding;
        // Removals go before additions. A target that is in both lists loses its old entry first
        // and then gets a new one, so it ends up linked, at the end of the list. A removed target
        // with id 0 has no entry to take away.
        for (const auto &item : list.removed()) {
            const ObjectId targetId = targetBinding.idOf(item.get());
            if (targetId != 0)
                removeRelationEntry(txn, *relation, id, targetId);
        }
        for (const auto &item : list.added()) {
            // A new target needs an id before an entry can name it. As with the to-one targets,
            // one whose put is under way gets just the id, and any other new one is put whole.
            ObjectId targetId = targetBinding.idOf(item.get());
            if (targetId == 0) {
                targetId = log.isInProgress(item.get()) ? ensureId(txn, *relation->target, item.get(), log, true)
                                                        : putOne(txn, *relation->target, item.get(), PutMode::put, log);
            }
            addRelationEntry(txn, *relation, id, targetId);
        }
        RelationKey key;
        key.kind = RelationKey::Kind::toMany;
        key.relationId = relation->model->relation.id;
        key.ownerId = id;
        (listsAreWhole ? log.attachments : log.relinks).emplace_back(&list, key);
    }
    for (const BacklinkInfo &backlink : entity.backlinks) {
        ToManyBase &list = backlink.binding->toMany->relation(object);
        const auto *sourceProperty = backlink.source->binding->propertyById(backlink.sourcePropertyId);
        // A backlink has no entries of its own: it is the to-one field of the objects on the other
        // side. Changing it therefore means setting that field and putting the source object
        // again, with its indexes. An item whose own put is under way is not put a second time,
        // which would recurse without end.
        const auto repoint = [&](const ToManyBase::Item &item, ObjectId target) {
            ToOneBase &relation = sourceProperty->toOne->relation(item.get());
            relation.dropTarget();
            relation.resolveTargetId(target);
            if (!log.isInProgress(item.get()))
                putOne(txn, *backlink.source, item.get(), PutMode::put, log);
        };
        for (const auto &item : list.removed())
            repoint(item, 0);
        for (const auto &item : list.added())
            repoint(item, id);
        RelationKey key;
        key.kind = RelationKey::Kind::backlink;
        key.relationId = backlink.sourcePropertyId;
        key.sourceEntityId = backlink.source->id;
        key.ownerId = id;
        (listsAreWhole ? log.attachments : log.relinks).emplace_back(&list, key);
    }
}

void putRelationsOne(Txn &txn, EntityInfo &entity, void *object, OpLog &log)
{
    const EntityBindingBase &binding = *entity.binding;
    // The record is read only to see that it exists. The owner's other fields in memory are
    // neither compared nor written, so they may be empty or out of date.
    const ObjectId id = binding.idOf(object);
    // Entries of an owner that is not stored would point at nothing and outlive any remove.
    if (id <= 0 || !txn.state.getRecord(txn, entity, id)) {
        throw StoreError(StoreError::Kind::invalidArgument,
                         QStringLiteral("the relations of a %1 that is not stored (id %2) cannot be written")
                             .arg(binding.entity().name)
                             .arg(id));
    }
    log.inProgress.push_back(object);
    writeRelations(txn, entity, object, id, log, /*listsAreWhole=*/false);
    log.inProgress.erase(std::find(log.inProgress.begin(), log.inProgress.end(), object));
}

namespace {

// Overloads for the two kinds of key, so that one sort serves both. A plain key is its own number
// and is not null.
quint64 sortKeyOf(quint64 key) { return key; }
quint64 sortKeyOf(const OrderKey &key) { return key.value; }   // a null's value is 0
bool isNullKey(quint64) { return false; }
bool isNullKey(const OrderKey &key) { return key.null; }

// Sorts entries by key, then id. Entries held back in id order, as a put of new objects
// holds them, are sorted stably by key alone, a byte at a time from the lowest (a byte
// every key shares costs one counting pass); that does not compare, so it does not branch
// on every pair as a comparison sort does. Nulls go first, in id order.
template <class Entry>
void sortByKeyThenId(std::vector<Entry> &entries)
{
    // Each pass below keeps entries with equal bytes in the order they had. So if the ids rise at
    // the start, they still rise within each key at the end, and the ids need no pass of their
    // own.
    const bool idsInOrder = std::is_sorted(entries.begin(), entries.end(),
                                           [](const Entry &a, const Entry &b) { return a.id < b.id; });
    // Few entries are not worth eight passes over 256 counters, and ids out of order need the full
    // comparison.
    if (!idsInOrder || entries.size() < 64) {
        std::sort(entries.begin(), entries.end());
        return;
    }
    std::vector<Entry> buffer(entries.size());
    for (int byte = 0; byte < 8; ++byte) {
        const int shift = 8 * byte;
        std::array<std::size_t, 256> counts{};
        for (const Entry &entry : entries)
            ++counts[(sortKeyOf(entry.key) >> shift) & 0xff];
        // One count that equals the number of entries means that the byte is the same in each key,
        // and the pass would move nothing. The integers 0 to 255 differ only in their lowest byte,
        // so seven of the eight passes end here.
        if (std::find(counts.begin(), counts.end(), entries.size()) != counts.end())
            continue;
        std::size_t at = 0;
        // Turns the counts into the first free place of each byte value: counts of 2, 0 and 3
        // become 0, 2 and 2. The loop below moves each place on by one as it fills it.
        for (std::size_t &count : counts)
            at += std::exchange(count, at);
        for (const Entry &entry : entries)
            buffer[counts[(sortKeyOf(entry.key) >> shift) & 0xff]++] = entry;
        entries.swap(buffer);
    }
    // A null has the value 0, which a real key may have as well, so the passes can leave the two
    // mixed. The stable partition brings the nulls forward and keeps both groups in order.
    if (std::any_of(entries.begin(), entries.end(), [](const Entry &entry) { return isNullKey(entry.key); }))
        std::stable_partition(entries.begin(), entries.end(), [](const Entry &entry) { return isNullKey(entry.key); });
}

// The held-back entries of each index apart, so that each sort compares plain numbers.
// Counted first: growing the buckets entry by entry would copy them over and over.
template <class Index, class Entry, class Pending, class Take>
std::vector<std::pair<const Index *, std::vector<Entry>>> byIndex(const std::vector<Pending> &pending, Take &&take)
{
    std::vector<std::pair<const Index *, std::vector<Entry>>> buckets;
    std::vector<std::size_t> sizes;
    // An object's entries come index after index, so the bucket after the last one is the
    // likely next.
    const auto bucketOf = [&](const Index *index, std::size_t from) {
        if (from < buckets.size() && buckets[from].first == index)
            return from;
        if (from + 1 < buckets.size() && buckets[from + 1].first == index)
            return from + 1;
        // Reached for an index seen for the first time, and on the step back to the first one.
        // With three indexes the entries come as 0, 1, 2, 0, 1, 2: after 2 there is no next
        // bucket, and the search finds 0 at once.
        std::size_t at = 0;
        while (at < buckets.size() && buckets[at].first != index)
            ++at;
        if (at == buckets.size()) {
            buckets.emplace_back(index, std::vector<Entry>());
            sizes.push_back(0);
        }
        return at;
    };
    std::size_t last = 0;
    for (const Pending &entry : pending) {
        last = bucketOf(entry.index, last);
        ++sizes[last];
    }
    for (std::size_t i = 0; i < buckets.size(); ++i)
        buckets[i].second.reserve(sizes[i]);
    // The same walk a second time: the buckets exist now and have their full size reserved, so no
    // push_back moves entries.
    for (const Pending &entry : pending) {
        last = bucketOf(entry.index, last);
        buckets[last].second.push_back(take(entry));
    }
    for (auto &[index, entries] : buckets)
        sortByKeyThenId(entries);
    return buckets;
}

// Writes one index's entries, sorted as LMDB orders them. Those past the highest key the
// index held are appended: LMDB then fills each page, where a put in rising order would
// split every full page in half and leave the left half empty for good. The new ids of a key
// it held already follow all its stored ones, so they are appended to its ids, sparing a
// search among them.
class SortedWriter {
public:
    // An index with no last key is empty, and appending can begin at once. Otherwise the last key
    // is copied, as its page may change while this writer works. The runs must then come in rising
    // order of key, since putRun() relies on it.
    SortedWriter(Txn &txn, MDB_dbi dbi, const char *what) : m_txn(txn), m_cursor(txn, dbi), m_dbi(dbi), m_what(what)
    {
        MDB_val k;
        MDB_val d;
        m_appending = !m_cursor.get(k, d, MDB_LAST);
        if (!m_appending && k.mv_size <= sizeof(m_last)) {
            std::memcpy(m_last, k.mv_data, k.mv_size);
            m_lastSize = k.mv_size;
        } else if (!m_appending) {
            m_appendable = false;   // no key of ours is that long: leave the order to LMDB
        }
    }

    // Writes the ids (8 bytes each, in order) of one key in one call: LMDB places every
    // further id next to the one before it. fresh: the ids are above every id stored; again:
    // the run before was of the same key.
    void putRun(MDB_val key, const char *ids, std::size_t count, bool fresh, bool again)
    {
        // Asked until the first key above the old last one. From then on the answer stays true,
        // because the keys rise. mdb_cmp() compares as the database itself does.
        if (!m_appending && m_appendable) {
            MDB_val last{m_lastSize, m_last};
            m_appending = mdb_cmp(m_txn.txn, m_dbi, &key, &last) > 0;
        }
        unsigned append = 0;
        // MDB_APPEND needs a key above the last one in the database. The second run of a key no
        // longer meets that, as the first has just written it, so it appends to the ids of the key
        // alone.
        if (m_appending && !again)
            append = MDB_APPEND | MDB_APPENDDUP;
        else if (fresh)
            append = MDB_APPENDDUP;
        if (count == 1) {
            MDB_val id{8, const_cast<char *>(ids)};
            int rc = mdb_cursor_put(m_cursor.handle(), &key, &id, append);
            // The flags are a promise about order. Where it does not hold, LMDB answers
            // MDB_KEYEXIST, and the plain call puts the id where it belongs.
            if (rc == MDB_KEYEXIST && append != 0)
                rc = mdb_cursor_put(m_cursor.handle(), &key, &id, 0);
            check(rc, m_what, &m_txn);
            return;
        }
        // For MDB_MULTIPLE the first value gives the size of one id and the start of the array,
        // the second the number of ids. LMDB writes back into the second how many it stored.
        MDB_val data[2] = {MDB_val{8, const_cast<char *>(ids)}, MDB_val{count, nullptr}};
        int rc = mdb_cursor_put(m_cursor.handle(), &key, data, MDB_MULTIPLE | append);
        if (rc == MDB_KEYEXIST && append != 0) {
            // The retry goes on after the ids that are already in. If 4 of 10 were stored, it
            // starts 32 bytes further on with 6 left.
            const std::size_t done = data[1].mv_size;
            MDB_val rest[2] = {MDB_val{8, const_cast<char *>(ids) + 8 * done}, MDB_val{count - done, nullptr}};
            rc = mdb_cursor_put(m_cursor.handle(), &key, rest, MDB_MULTIPLE);
        }
        check(rc, m_what, &m_txn);
    }

private:
    Txn &m_txn;
    Cursor m_cursor;
    MDB_dbi m_dbi;
    const char *m_what;
    // True once the keys to come lie above each key that the index held at the start.
    bool m_appending = false;
    bool m_appendable = true;
    // Nine bytes, the same size as the buffers that order keys are written to; a longer last key
    // turns appending off.
    char m_last[9] = {};
    std::size_t m_lastSize = 0;
};

// The runs of one key in sorted entries: the ids as the index holds them, once each (an
// object put twice in one put holds its entry twice), those that are not fresh first.
template <class Entry, class Write>
void writeRuns(const std::vector<Entry> &entries, std::vector<char> &run, Write &&write)
{
    for (std::size_t from = 0; from < entries.size();) {
        std::size_t to = from + 1;
        while (to < entries.size() && entries[to].key == entries[from].key)
            ++to;
        // Ids rise within a run, and fresh ids are above all others: those before them
        // are a run of their own.
        std::size_t freshFrom = from;
        while (freshFrom < to && !entries[freshFrom].fresh)
            ++freshFrom;
        bool again = false;
        // A key with the ids 3 and 5 of stored objects and 9 and 10 of new ones is written as two
        // runs: 3 and 5 first, then 9 and 10 with fresh and again set. Only the second may be
        // appended to the ids under that key, since 3 and 5 can belong between ids that are there
        // already.
        for (const auto &[begin, end, fresh] : {std::tuple{from, freshFrom, false}, std::tuple{freshFrom, to, true}}) {
            run.clear();
            for (std::size_t i = begin; i < end; ++i) {
                // Equal ids stand next to each other after the sort, so comparing with the entry
                // before is enough to drop a repeat.
                if (i > from && entries[i].id == entries[i - 1].id)
                    continue;
                char bytes[8];
                writeBigEndian(quint64(entries[i].id), bytes);
                run.insert(run.end(), bytes, bytes + 8);
            }
            if (run.empty())
                continue;
            // The first entry of the run goes along because the caller makes the key from it; all
            // entries of the run share that key.
            write(entries[from], run.data(), run.size() / 8, fresh, again);
            again = true;
        }
        from = to;
    }
}

bool sameText(Txn &txn, const EntityInfo &entity, const IndexInfo &index, ObjectId a, ObjectId b)
{
    // The first record is copied before the second is fetched, so the text x does not depend on
    // what the second fetch does. If either record is missing, the texts do not count as equal.
    const auto mine = txn.state.getRecord(txn, entity, a);
    const QByteArray copy = mine ? QByteArray(static_cast<const char *>(mine->mv_data), qsizetype(mine->mv_size)) : QByteArray();
    const auto theirs = txn.state.getRecord(txn, entity, b);
    if (!mine || !theirs)
        return false;
    std::string_view x;
    std::string_view y;
    RecordView(QByteArrayView(copy)).readString(index.slot, x);
    RecordView(viewOf(*theirs)).readString(index.slot, y);
    return x == y;
}

} // namespace

// Writes the index entries that putOne() held back, one index at a time and in sorted order. It
// must run in the same write transaction, after the last object: until then the indexes lack these
// entries. The records have to be written already, because sameText() reads them. When nothing was
// held back, it does nothing.
void flushIndexes(Txn &txn, OpLog &log)
{
    struct Entry {
        quint64 key;
        ObjectId id;
        const EntityInfo *entity;
        bool fresh;
        bool operator<(const Entry &other) const { return key != other.key ? key < other.key : id < other.id; }
    };
    const auto values = byIndex<IndexInfo, Entry>(log.pendingIndexes, [](const OpLog::PendingIndex &entry) {
        return Entry{entry.key, entry.id, entry.entity, entry.fresh};
    });
    log.pendingIndexes.clear();
    std::vector<char> run;
    for (const auto &[index, entries] : values) {
        if (index->unique) {
            // Objects of this put with one key clash; for a hash, when the texts are equal.
            for (std::size_t from = 0; from < entries.size();) {
                std::size_t to = from + 1;
                while (to < entries.size() && entries[to].key == entries[from].key)
                    ++to;
                // Compares each entry of a run with those before it. Two entries with the same id
                // are one object put twice, which is no clash. checkUnique() has already compared
                // each entry with what was in the index, so only the objects of this call are left
                // to compare.
                for (std::size_t i = from + 1; i < to; ++i) {
                    for (std::size_t other = from; other < i; ++other) {
                        if (entries[other].id != entries[i].id
                            && (!index->hashed || sameText(txn, *entries[i].entity, *index, entries[i].id, entries[other].id)))
                            uniqueViolation(*entries[i].entity, *index);
                    }
                }
                from = to;
            }
        }
        SortedWriter writer(txn, index->dbi, "update an index");
        writeRuns(entries, run, [&](const Entry &first, const char *ids, std::size_t count, bool fresh, bool again) {
            IdKey keyBytes{first.key};
            writer.putRun(keyBytes.val(), ids, count, fresh, again);
        });
    }

    // Order indexes have no unique check, so an entry needs no entity and goes from the sort
    // straight to the writer.
    struct OrderEntry {
        OrderKey key;
        ObjectId id;
        bool fresh;
        bool operator<(const OrderEntry &other) const { return key != other.key ? key < other.key : id < other.id; }
    };
    const auto orders = byIndex<OrderIndexInfo, OrderEntry>(log.pendingOrders, [](const OpLog::PendingOrder &entry) {
        return OrderEntry{entry.key, entry.id, entry.fresh};
    });
    log.pendingOrders.clear();
    for (const auto &[index, entries] : orders) {
        SortedWriter writer(txn, index->dbi, "update an order index");
        writeRuns(entries, run, [&](const OrderEntry &first, const char *ids, std::size_t count, bool fresh, bool again) {
            char bytes[9];
            first.key.write(bytes);
            writer.putRun(MDB_val{first.key.size(), bytes}, ids, count, fresh, again);
        });
    }
}

// Changes one integer field of a stored record without decoding the object. False means that
// nothing was written: the id is not stored, or the field has this value already. The index and
// order entries of the property are moved along; other indexes do not depend on it.
bool setLongOne(Txn &txn, EntityInfo &entity, const EntityBindingBase::PropertyBinding &property, ObjectId id,
                qint64 value)
{
    StoreState &state = txn.state;
    const auto stored = state.getRecord(txn, entity, id);
    if (!stored)
        return false;
    const quint32 propertyId = property.model.property.id;
    // Property ids begin at 1 and record slots at 0; backlinkSources() reads with the same step.
    const quint32 slot = propertyId - 1;
    // Copied: the writes below may move the record's page.
    QByteArray record(static_cast<const char *>(stored->mv_data), qsizetype(stored->mv_size));
    std::size_t position = 0;
    const IndexInfo *index = entity.indexOf(propertyId);
    const OrderIndexInfo *order = entity.orderIndexOf(propertyId);
    char oldKey[8];
    bool oldHas = false;
    OrderKey oldOrder;
    {
        const RecordView view{QByteArrayView(record)};
        if (!view.scalarPosition(slot, sizeof(qint64), position)) {
            // The record has no room for the value: put the whole object, field and all.
            const auto object = entity.binding->create();
            // The object lives only for this put. Its log is dropped without finish(), as no
            // caller holds the object and its lists need no attaching.
            decodeRecord(*entity.binding, object.get(), QByteArrayView(record), StoreLink());
            FieldValue field;
            field.present = true;
            field.integer = value;
            property.field->set(object.get(), field);
            OpLog log;
            putOne(txn, entity, object.get(), PutMode::update, log);
            return true;
        }
        qint64 current = 0;
        std::memcpy(&current, record.constData() + position, sizeof current);
        if (current == value)
            return false;
        if (index)
            oldHas = indexKey(*index, view, oldKey);
        if (order)
            oldOrder = orderKey(*order, view);
    }
    // Written as the record's other scalars are read: in the machine's order.
    std::memcpy(record.data() + position, &value, sizeof value);
    const RecordView patched{QByteArrayView(record)};
    IdKey idKey{quint64(id)};
    if (index) {
        char key[8];
        const bool has = indexKey(*index, patched, key);
        // Everything so far was done on the copy, so a clash throws before this function has
        // changed the store.
        if (has && index->unique)
            checkUnique(txn, entity, *index, key, id, patched);
        // The old and the new entry are handled apart. If the value goes from 5 to 0 in an index
        // that skips zeros, the entry of 5 is removed and none is added.
        if (oldHas) {
            MDB_val d = idKey.val();
            state.del(txn, index->dbi, MDB_val{8, oldKey}, &d, "update an index");
        }
        if (has)
            state.put(txn, index->dbi, MDB_val{8, key}, idKey.val(), 0, "update an index");
    }
    if (order) {
        const OrderKey key = orderKey(*order, patched);
        // One buffer serves both keys: the old entry must be deleted before the new key is written
        // over it.
        char bytes[9];
        oldOrder.write(bytes);
        MDB_val d = idKey.val();
        state.del(txn, order->dbi, MDB_val{oldOrder.size(), bytes}, &d, "update an order index");
        key.write(bytes);
        state.put(txn, order->dbi, MDB_val{key.size(), bytes}, idKey.val(), 0, "update an order index");
    }
    MDB_val k = idKey.val();
    MDB_val d{std::size_t(record.size()), record.data()};
    state.checkPages(txn, entity.data);
    // The patched record is as long as the stored one; only the eight bytes of the value differ.
    check(mdb_put(txn.txn, entity.data, &k, &d, 0), "write a record", &txn);
    return true;
}

// The entries are found through the keys worked out again from the record, so record must be what
// is stored now. That costs one delete per index. Only when the record cannot be read are the
// indexes searched for the id.
void removeIndexEntries(Txn &txn, const EntityInfo &entity, ObjectId id, QByteArrayView record)
{
    IdKey idKey{quint64(id)};
    try {
        const RecordView view(record);
        for (const auto &index : entity.indexes) {
            char key[8];
            if (indexKey(index, view, key)) {
                MDB_val d = idKey.val();
                txn.state.del(txn, index.dbi, MDB_val{8, key}, &d, "update an index");
            }
        }
        for (const auto &index : entity.orderIndexes) {
            const OrderKey key = orderKey(index, view);
            char bytes[9];
            key.write(bytes);
            MDB_val d = idKey.val();
            txn.state.del(txn, index.dbi, MDB_val{key.size(), bytes}, &d, "update an order index");
        }
    } catch (const StoreError &error) {
        // Any other error goes on to the caller. Entries removed before the damage was met are
        // simply not found again by the scan.
        if (error.kind() != StoreError::Kind::corruptRecord)
            throw;
        // A damaged record still leaves: find its entries by id.
        std::vector<MDB_dbi> dbis;
        for (const auto &index : entity.indexes)
            dbis.push_back(index.dbi);
        for (const auto &index : entity.orderIndexes)
            dbis.push_back(index.dbi);
        for (const MDB_dbi dbi : dbis) {
            Cursor cursor(txn, dbi);
            MDB_val k;
            MDB_val d;
            bool more = cursor.get(k, d, MDB_FIRST);
            // Goes through the whole index, whatever its size. After a delete, MDB_NEXT moves to
            // the entry that followed the deleted one, so none is passed over.
            while (more) {
                if (d.mv_size == 8 && ObjectId(readBigEndian(d.mv_data)) == id)
                    check(mdb_cursor_del(cursor.handle(), 0), "update an index", &txn);
                more = cursor.get(k, d, MDB_NEXT);
            }
        }
    }
}

// Removes a record with its index entries and its relation pairs from both sides. The record goes
// last, since the keys of its index entries come from it. A to-one field of another object that
// holds this id is not changed; loadObject() gives null for it afterwards.
bool removeOne(Txn &txn, EntityInfo &entity, ObjectId id)
{
    StoreState &state = txn.state;
    const auto record = state.getRecord(txn, entity, id);
    if (!record)
        return false;
    if (!entity.indexes.empty() || !entity.orderIndexes.empty()) {
        // Copied: the index updates may move the record's page.
        const QByteArray copy(static_cast<const char *>(record->mv_data), qsizetype(record->mv_size));
        removeIndexEntries(txn, entity, id, QByteArrayView(copy));
    }
    IdKey idKey{quint64(id)};
    for (RelationInfo *relation : entity.ownRelations) {
        // The targets are collected first and the cursor is closed, so no open cursor stands in a
        // database while entries are deleted.
        std::vector<ObjectId> targets;
        {
            Cursor forward(txn, relation->forward);
            MDB_val k = idKey.val();
            MDB_val d;
            if (forward.get(k, d, MDB_SET_KEY)) {
                do {
                    if (d.mv_size == 16)
                        targets.push_back(ObjectId(readBigEndian(static_cast<const char *>(d.mv_data) + 8)));
                } while (forward.get(k, d, MDB_NEXT_DUP));
            }
        }
        for (ObjectId target : targets) {
            IdKey targetKey{quint64(target)};
            MDB_val d = idKey.val();
            state.del(txn, relation->reverse, targetKey.val(), &d, "remove a relation");
        }
        // With no data value LMDB deletes the key with all its duplicates, here the owner's whole
        // list.
        state.del(txn, relation->forward, idKey.val(), nullptr, "remove a relation");
    }
    // The other side: relations in which this object is a target. Its owners are read from
    // reverse, and the one matching entry is taken out of each owner's forward list; their other
    // targets stay.
    for (RelationInfo *relation : entity.targetRelations) {
        std::vector<ObjectId> owners;
        {
            Cursor reverse(txn, relation->reverse);
            MDB_val k = idKey.val();
            MDB_val d;
            if (reverse.get(k, d, MDB_SET_KEY)) {
                do {
                    owners.push_back(ObjectId(readBigEndian(d.mv_data)));
                } while (reverse.get(k, d, MDB_NEXT_DUP));
            }
        }
        for (ObjectId owner : owners)
            removeForwardEntry(txn, *relation, owner, id);
        state.del(txn, relation->reverse, idKey.val(), nullptr, "remove a relation");
    }
    state.del(txn, entity.data, idKey.val(), nullptr, "remove a record");
    return true;
}

quint64 removeEverything(Txn &txn, EntityInfo &entity)
{
    // Counted before anything is emptied, as this is the number returned.
    MDB_stat stat;
    check(mdb_stat(txn.txn, entity.data, &stat), "count records", &txn);
    // Emptying walks the pages too, to free them.
    const auto empty = [&txn](MDB_dbi dbi, const char *what) {
        txn.state.checkPages(txn, dbi);
        // The last argument 0 empties the database but keeps it and its handle, so later puts can
        // go on using it.
        check(mdb_drop(txn.txn, dbi, 0), what, &txn);
    };
    for (const auto &index : entity.indexes)
        empty(index.dbi, "empty an index");
    for (const auto &index : entity.orderIndexes)
        empty(index.dbi, "empty an order index");
    for (RelationInfo *relation : entity.ownRelations) {
        empty(relation->forward, "empty a relation");
        empty(relation->reverse, "empty a relation");
    }
    // These relations belong to other entities. With no target left, none of their pairs can stay,
    // so they are emptied whole, while the owners' records are not touched.
    for (RelationInfo *relation : entity.targetRelations) {
        empty(relation->forward, "empty a relation");
        empty(relation->reverse, "empty a relation");
    }
    empty(entity.data, "empty an entity");
    return stat.ms_entries;
}

// The entries of an owner sort by position, so the targets come back in the order in which they
// were added.
std::vector<ObjectId> relationTargets(Txn &txn, const RelationInfo &relation, ObjectId owner)
{
    std::vector<ObjectId> targets;
    IdKey ownerKey{quint64(owner)};
    Cursor forward(txn, relation.forward);
    MDB_val k = ownerKey.val();
    MDB_val d;
    if (forward.get(k, d, MDB_SET_KEY)) {
        do {
            if (d.mv_size == 16)
                targets.push_back(ObjectId(readBigEndian(static_cast<const char *>(d.mv_data) + 8)));
        } while (forward.get(k, d, MDB_NEXT_DUP));
    }
    return targets;
}

// Finds the objects whose to-one field holds target. With an index on that property it is one
// lookup; without, every record of the source entity is read. Either way the ids come in rising
// order.
std::vector<ObjectId> backlinkSources(Txn &txn, const EntityInfo &source, quint32 propertyId, ObjectId target)
{
    std::vector<ObjectId> ids;
    // 0 means no target. Without this return, the scan would match the objects whose field is
    // stored as 0.
    if (target == 0)
        return ids;
    if (const IndexInfo *index = source.indexOf(propertyId)) {
        char key[8];
        writeBigEndian(indexKeyOfInteger(target), key);
        Cursor cursor(txn, index->dbi);
        MDB_val k{8, key};
        MDB_val d;
        if (cursor.get(k, d, MDB_SET_KEY)) {
            do {
                ids.push_back(ObjectId(readBigEndian(d.mv_data)));
            } while (cursor.get(k, d, MDB_NEXT_DUP));
        }
        return ids;
    }
    Cursor cursor(txn, source.data);
    MDB_val k;
    MDB_val d;
    bool more = cursor.get(k, d, MDB_FIRST);
    while (more) {
        txn.state.checkInFile(d);
        const RecordView view(viewOf(d));
        qint64 value = 0;
        if (view.readLong(propertyId - 1, value) && value == target)
            ids.push_back(ObjectId(readBigEndian(k.mv_data)));
        more = cursor.get(k, d, MDB_NEXT);
    }
    return ids;
}

// Empties the index and fills it again from the records. The keys are gathered in one pass and
// written after it. The entries are put in the order of the ids, not of the keys, so appending is
// not possible here.
void StoreState::rebuildIndex(Txn &txn, EntityInfo &entity, IndexInfo &index)
{
    checkPages(txn, index.dbi);
    check(mdb_drop(txn.txn, index.dbi, 0), "empty an index", &txn);
    Cursor cursor(txn, entity.data);
    MDB_val k;
    MDB_val d;
    bool more = cursor.get(k, d, MDB_FIRST);
    std::vector<std::pair<std::array<char, 8>, ObjectId>> entries;
    while (more) {
        checkInFile(d);
        const RecordView view(viewOf(d));
        std::array<char, 8> key;
        if (indexKey(index, view, key.data()))
            entries.emplace_back(key, ObjectId(readBigEndian(k.mv_data)));
        more = cursor.get(k, d, MDB_NEXT);
    }
    for (auto &[key, id] : entries) {
        // Each entry is checked against those written before it, so two stored objects with the
        // same value make the rebuild throw uniqueViolation.
        if (index.unique) {
            const auto record = getRecord(txn, entity, id);
            if (record)
                checkUnique(txn, entity, index, key.data(), id, RecordView(viewOf(*record)));
        }
        IdKey idKey{quint64(id)};
        put(txn, index.dbi, MDB_val{8, key.data()}, idKey.val(), 0, "build an index");
    }
}

void StoreState::buildOrderIndex(Txn &txn, EntityInfo &entity, OrderIndexInfo &index)
{
    checkPages(txn, index.dbi);
    check(mdb_drop(txn.txn, index.dbi, 0), "empty an order index", &txn);
    std::vector<std::pair<OrderKey, ObjectId>> entries;
    {
        Cursor cursor(txn, entity.data);
        MDB_val k;
        MDB_val d;
        bool more = cursor.get(k, d, MDB_FIRST);
        while (more) {
            checkInFile(d);
            entries.emplace_back(orderKey(index, RecordView(viewOf(d))), ObjectId(readBigEndian(k.mv_data)));
            more = cursor.get(k, d, MDB_NEXT);
        }
    }
    // Pairs compare by key and then by id, which is the order that the appends below depend on.
    std::sort(entries.begin(), entries.end());
    // Sorted into an empty database: every entry goes at its end.
    Cursor cursor(txn, index.dbi);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto &[key, id] = entries[i];
        char bytes[9];
        key.write(bytes);
        IdKey idKey{quint64(id)};
        MDB_val k{key.size(), bytes};
        MDB_val d = idKey.val();
        // The first id of a key appends a new key; a further one appends to the ids of the same
        // key. For the keys 5, 5 and 8 the flags are MDB_APPEND, MDB_APPENDDUP and MDB_APPEND.
        const unsigned flags = i > 0 && entries[i - 1].first == key ? MDB_APPENDDUP : MDB_APPEND;
        check(mdb_cursor_put(cursor.handle(), &k, &d, flags), "build an order index", &txn);
    }
}

// ---- the untyped operations of boxes

namespace {

// The open stores by number. Objects and relation lists keep a StoreLink with the number, not a
// pointer, so they neither hold a store open nor point at one that is gone. The mutex guards the
// map and the counter.
struct OpenStores {
    std::mutex mutex;
    std::unordered_map<quint64, std::weak_ptr<StoreState>> bySerial;
    quint64 last = 0;
};

// Never destroyed: a store held by a static object may go after it.
OpenStores &openStores()
{
    static auto *stores = new OpenStores;
    return *stores;
}

} // namespace

quint64 registerStore(const std::shared_ptr<StoreState> &state)
{
    OpenStores &stores = openStores();
    const std::lock_guard lock(stores.mutex);
    // The first number is 1, which leaves 0 for an empty link. Numbers are not used again, so an
    // old link cannot reach a store opened later.
    const quint64 serial = ++stores.last;
    stores.bySerial.emplace(serial, state);
    return serial;
}

void unregisterStore(quint64 serial)
{
    OpenStores &stores = openStores();
    const std::lock_guard lock(stores.mutex);
    stores.bySerial.erase(serial);
}

// Returns null for an empty link, for a store that was unregistered and for one whose last owner
// is gone. Otherwise the caller shares ownership, and the state lives at least as long as the
// returned pointer.
std::shared_ptr<StoreState> StoreLink::lock() const
{
    if (m_serial == 0)
        return nullptr;
    OpenStores &stores = openStores();
    const std::lock_guard lock(stores.mutex);
    const auto it = stores.bySerial.find(m_serial);
    return it == stores.bySerial.end() ? nullptr : it->second.lock();
}

StoreLink linkOfSerial(quint64 serial) { return StoreLink(serial); }
StoreLink linkOf(const std::shared_ptr<StoreState> &state) { return state ? linkOfSerial(state->linkSerial) : StoreLink(); }
StoreLink linkOf(const ObjectStore &store) { return linkOf(store.state()); }

void ensureOpen(const StoreState &state) { state.ensureOpen(); }

void setMetaSyncDeferred(StoreState &state, bool deferred) { state.setMetaSyncDeferred(deferred); }

const EntityBindingBase &bindingOf(const StoreState &state, const std::type_info &type)
{
    const EntityInfo *entity = state.entityByType(type);
    if (!entity)
        throw StoreError(StoreError::Kind::invalidArgument, QStringLiteral("the type is not an entity of the model"));
    return *entity->binding;
}

namespace {

// The frame of every put: a write transaction with a log of its own. Only when withWrite() has
// returned are the lists told through finish(); on an exception the objects get their old ids back
// and the error goes on. work must return a value, which is why the operations on many objects
// return 0.
template <class Work>
auto putOperation(StoreState &state, Work &&work)
{
    OpLog log;
    try {
        auto result = state.withWrite([&](Txn &txn) {
            // A run again on a grown map starts from the ids the objects came with.
            log.restore();
            log.fresh.clear();
            return work(txn, log);
        });
        log.finish(linkOfSerial(state.linkSerial));
        return result;
    } catch (...) {
        log.restore();
        throw;
    }
}

} // namespace

ObjectId put(StoreState &state, const EntityBindingBase &binding, void *object, PutMode mode)
{
    EntityInfo &entity = state.entityOf(binding);
    return putOperation(state, [&](Txn &txn, OpLog &log) { return putOne(txn, entity, object, mode, log); });
}

void putMany(StoreState &state, const EntityBindingBase &binding, const std::vector<void *> &objects, PutMode mode)
{
    EntityInfo &entity = state.entityOf(binding);
    putOperation(state, [&](Txn &txn, OpLog &log) {
        // A run again on a grown map holds back its entries afresh.
        log.pendingIndexes.clear();
        log.pendingOrders.clear();
        // A single object has nothing to gain from sorting, so its index entries are written at
        // once. This also covers the new targets put along with it.
        log.deferIndexes = objects.size() > 1;
        // Sized once: growing these by doubling copies them and touches twice the memory.
        const std::size_t many = objects.size();
        log.assigned.reserve(many);
        log.attachments.reserve(many * (entity.ownRelations.size() + entity.backlinks.size()));
        if (log.deferIndexes) {
            log.pendingIndexes.reserve(many * entity.indexes.size());
            log.pendingOrders.reserve(many * entity.orderIndexes.size());
        }
        for (void *object : objects)
            putOne(txn, entity, object, mode, log);
        // The last step of the work, still inside the transaction: a unique clash found here
        // undoes the records as well.
        flushIndexes(txn, log);
        return 0;
    });
}

void putRelations(StoreState &state, const EntityBindingBase &binding, const std::vector<void *> &objects)
{
    EntityInfo &entity = state.entityOf(binding);
    putOperation(state, [&](Txn &txn, OpLog &log) {
        log.pendingIndexes.clear();
        log.pendingOrders.clear();
        // New targets of many owners: their index entries go in sorted, as in a put of many.
        log.deferIndexes = objects.size() > 1;
        log.relinks.reserve(objects.size() * (entity.ownRelations.size() + entity.backlinks.size()));
        for (void *object : objects)
            putRelationsOne(txn, entity, object, log);
        flushIndexes(txn, log);
        return 0;
    });
}

// visit runs inside the read transaction, and the view it gets points at the store's own bytes.
// Whatever is to outlive the call must be copied or decoded there, as recordBytes() does.
bool get(StoreState &state, const EntityBindingBase &binding, ObjectId id, const RecordVisitor &visit)
{
    EntityInfo &entity = state.entityOf(binding);
    return state.withRead([&](Txn &txn) {
        const auto record = state.getRecord(txn, entity, id);
        if (!record)
            return false;
        visit(viewOf(*record));
        return true;
    });
}

void getMany(StoreState &state, const EntityBindingBase &binding, const std::vector<ObjectId> &ids, const RecordVisitor &visit)
{
    EntityInfo &entity = state.entityOf(binding);
    state.withRead([&](Txn &txn) {
        for (ObjectId id : ids) {
            const auto record = state.getRecord(txn, entity, id);
            // An id that is not stored still gets its call, with a null view. That keeps the
            // results in step with the ids; Box::getMany() tells the two apart with isNull().
            visit(record ? viewOf(*record) : QByteArrayView());
        }
    });
}

void getAll(StoreState &state, const EntityBindingBase &binding, const RecordVisitor &visit)
{
    EntityInfo &entity = state.entityOf(binding);
    // The cursor follows the keys, which are the ids in big endian form, so the objects come in
    // rising order of id. Unlike getMany(), it makes no calls for missing ids.
    state.withRead([&](Txn &txn) {
        Cursor cursor(txn, entity.data);
        MDB_val k;
        MDB_val d;
        bool more = cursor.get(k, d, MDB_FIRST);
        while (more) {
            state.checkInFile(d);
            visit(viewOf(d));
            more = cursor.get(k, d, MDB_NEXT);
        }
    });
}

std::optional<QByteArray> recordBytes(StoreState &state, const EntityBindingBase &binding, ObjectId id)
{
    std::optional<QByteArray> out;
    get(state, binding, id, [&](QByteArrayView record) { out = record.toByteArray(); });
    return out;
}

bool contains(StoreState &state, const EntityBindingBase &binding, ObjectId id)
{
    return get(state, binding, id, [](QByteArrayView) {});
}

quint64 count(StoreState &state, const EntityBindingBase &binding, quint64 limit)
{
    EntityInfo &entity = state.entityOf(binding);
    // The number comes from LMDB's own statistics, so no record is read. limit only caps the
    // result: 1000 objects with a limit of 1 give 1.
    const quint64 all = state.withRead([&](Txn &txn) {
        MDB_stat stat;
        check(mdb_stat(txn.txn, entity.data, &stat), "count records", &txn);
        return quint64(stat.ms_entries);
    });
    return limit != 0 ? std::min(all, limit) : all;
}

bool remove(StoreState &state, const EntityBindingBase &binding, ObjectId id)
{
    EntityInfo &entity = state.entityOf(binding);
    return state.withWrite([&](Txn &txn) { return removeOne(txn, entity, id); });
}

quint64 removeMany(StoreState &state, const EntityBindingBase &binding, const std::vector<ObjectId> &ids)
{
    EntityInfo &entity = state.entityOf(binding);
    // One transaction for all the ids. An id that is not stored, or is given a second time,
    // removes nothing and is not counted.
    return state.withWrite([&](Txn &txn) {
        quint64 removed = 0;
        for (ObjectId id : ids) {
            if (removeOne(txn, entity, id))
                ++removed;
        }
        return removed;
    });
}

quint64 removeAll(StoreState &state, const EntityBindingBase &binding)
{
    EntityInfo &entity = state.entityOf(binding);
    return state.withWrite([&](Txn &txn) { return removeEverything(txn, entity); });
}

void runInTransaction(StoreState &state, TxMode mode, const std::function<void()> &work)
{
    state.runInTransaction(mode, work);
}

// ---- loads of the relation holders

namespace {

// A relation can outlive its store in two ways: the state is gone, or it is still held by someone
// but closed. The first throws here, the second in ensureOpen(). The returned pointer keeps the
// state alive during the load.
std::shared_ptr<StoreState> lockLink(const StoreLink &link)
{
    auto state = link.lock();
    if (!state)
        throw StoreError(StoreError::Kind::closed, QStringLiteral("the store of this relation is closed"));
    state->ensureOpen();
    return state;
}

// The link is passed on to the new object, so its own relations can be loaded later from the same
// store.
std::shared_ptr<void> decodeNew(const EntityInfo &entity, const MDB_val &record, const StoreLink &link)
{
    auto object = entity.binding->create();
    decodeRecord(*entity.binding, object.get(), viewOf(record), link);
    return object;
}

} // namespace

std::shared_ptr<void> loadObject(const StoreLink &link, const std::type_info &type, ObjectId id)
{
    const auto state = lockLink(link);
    EntityInfo *entity = state->entityByType(type);
    if (!entity)
        throw StoreError(StoreError::Kind::invalidArgument, QStringLiteral("the target type is not an entity of the model"));
    // Null means that the id is not stored, for example because the target was removed while
    // another object still names it.
    return state->withRead([&](Txn &txn) -> std::shared_ptr<void> {
        const auto record = state->getRecord(txn, *entity, id);
        if (!record)
            return nullptr;
        return decodeNew(*entity, *record, link);
    });
}

// Loads the objects of a to-many relation or of a backlink. The ids and the records are read in
// one read transaction, so both come from the same state of the store. A kind of key that is
// neither gives an empty list.
std::vector<std::shared_ptr<void>> loadRelation(const StoreLink &link, const std::type_info &targetType,
                                                const RelationKey &key)
{
    const auto state = lockLink(link);
    EntityInfo *target = state->entityByType(targetType);
    if (!target)
        throw StoreError(StoreError::Kind::invalidArgument, QStringLiteral("the target type is not an entity of the model"));
    return state->withRead([&](Txn &txn) {
        std::vector<ObjectId> ids;
        if (key.kind == RelationKey::Kind::toMany) {
            const RelationInfo *relation = state->relationById(key.relationId);
            if (!relation)
                throw StoreError(StoreError::Kind::invalidArgument, QStringLiteral("the relation is not in the model"));
            ids = relationTargets(txn, *relation, key.ownerId);
        } else if (key.kind == RelationKey::Kind::backlink) {
            // For a backlink the listed objects are those that hold the to-one field, so the
            // entity to search is the list's own type. key.relationId is here the id of that
            // property, as writeRelations() sets it.
            ids = backlinkSources(txn, *target, key.relationId, key.ownerId);
        }
        std::vector<std::shared_ptr<void>> out;
        out.reserve(ids.size());
        for (ObjectId id : ids) {
            const auto record = state->getRecord(txn, *target, id);
            // An id without a record is left out, so the list can be shorter than the ids found.
            if (record)
                out.push_back(decodeNew(*target, *record, link));
        }
        return out;
    });
}

} // namespace dv::detail
