#pragma once

// The operations on objects inside a transaction. Internal to the object database.

#include "objectdb/StoreState.h"

#include <array>
#include <utility>
#include <vector>

namespace dv::detail {

class RecordView;

// What one put did to the objects in memory, to set back on failure or settle on success.
struct OpLog {
    struct Assigned {
        const EntityBindingBase *binding;
        void *object;
        ObjectId previous;
    };
    std::vector<Assigned> assigned;
    std::vector<const void *> fresh;        // given an id while their put was under way
    std::vector<const void *> inProgress;   // objects whose put has begun and not ended
    std::vector<ToManyBase *> touched;
    std::vector<std::pair<ToManyBase *, RelationKey>> attachments;
    // Lists written without their owner's record, which may hold more than is in memory.
    std::vector<std::pair<ToManyBase *, RelationKey>> relinks;

    // A put of many objects writes its new index entries at the end, sorted, which touches
    // far fewer pages than writing each where it falls.
    struct PendingIndex {
        const EntityInfo *entity;
        const IndexInfo *index;
        quint64 key;   // the 8 key bytes read as a big-endian number: sorts as LMDB does
        ObjectId id;
        bool fresh;    // a new id from the sequence: above every id stored
    };
    bool deferIndexes = false;
    std::vector<PendingIndex> pendingIndexes;
    struct PendingOrder {
        const OrderIndexInfo *index;
        OrderKey key;
        ObjectId id;
        bool fresh;
    };
    std::vector<PendingOrder> pendingOrders;

    void restore();
    void finish(const StoreLink &link);
    bool isInProgress(const void *object) const;
};

// The 8-byte ordered key of an integer and of a double in a value index.
quint64 indexKeyOfInteger(qint64 value);
quint64 indexKeyOfDouble(double value);
// The key of the record's value in the index; false when the record has no entry in it.
bool indexKey(const IndexInfo &index, const RecordView &record, char *out);
OrderKey orderKey(const OrderIndexInfo &index, const RecordView &record);
// The key of a value in an order index of its type.
OrderKey orderKeyOfInteger(qint64 value);
OrderKey orderKeyOfDouble(double value);
// A text's key keeps only the start of the text folded, in the order of case-insensitive
// sorting: a text before another never has the greater key, while texts that begin alike
// share one, which a query then sorts by the texts themselves.
OrderKey orderKeyOfText(std::string_view utf8);
void checkUnique(Txn &txn, const EntityInfo &entity, const IndexInfo &index, char *key, ObjectId id,
                 const RecordView &record);

ObjectId putOne(Txn &txn, EntityInfo &entity, void *object, PutMode mode, OpLog &log);
// Writes only the pending changes of a stored object's to-many relations and backlinks.
void putRelationsOne(Txn &txn, EntityInfo &entity, void *object, OpLog &log);
// Writes the index entries a put of many objects held back, checking unique ones among themselves.
void flushIndexes(Txn &txn, OpLog &log);
// Sets the Long property of the stored object id to value, rewriting that field of its
// record and the property's index entries alone; a record without the field is decoded and
// put whole. False when id is not stored or holds value already.
bool setLongOne(Txn &txn, EntityInfo &entity, const EntityBindingBase::PropertyBinding &property, ObjectId id,
                qint64 value);
bool removeOne(Txn &txn, EntityInfo &entity, ObjectId id);
quint64 removeEverything(Txn &txn, EntityInfo &entity);
std::vector<ObjectId> relationTargets(Txn &txn, const RelationInfo &relation, ObjectId owner);
std::vector<ObjectId> backlinkSources(Txn &txn, const EntityInfo &source, quint32 propertyId, ObjectId target);

} // namespace dv::detail
