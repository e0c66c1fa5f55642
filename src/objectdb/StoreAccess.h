#pragma once

// The untyped operations behind Box, Query and ObjectStore. Callers use those; the typed
// templates only turn objects into pointers and record bytes back into objects.

#include "objectdb/Condition.h"
#include "objectdb/Model.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dv {

class EntityBindingBase;

enum class TxMode { read, write };

// put: insert or replace; insert: fail when the id is stored; update: fail when it is not.
enum class PutMode { put, insert, update };

namespace detail {

class StoreState;
using RecordVisitor = std::function<void(QByteArrayView record)>;

void ensureOpen(const StoreState &state);
// ObjectStore::setMetaSyncDeferred, for a thread that holds the state without the store.
void setMetaSyncDeferred(StoreState &state, bool deferred);
const EntityBindingBase &bindingOf(const StoreState &state, const std::type_info &type);
StoreLink linkOf(const std::shared_ptr<StoreState> &state);

void runInTransaction(StoreState &state, TxMode mode, const std::function<void()> &work);

ObjectId put(StoreState &state, const EntityBindingBase &binding, void *object, PutMode mode);
void putMany(StoreState &state, const EntityBindingBase &binding, const std::vector<void *> &objects, PutMode mode);
void putRelations(StoreState &state, const EntityBindingBase &binding, const std::vector<void *> &objects);
bool get(StoreState &state, const EntityBindingBase &binding, ObjectId id, const RecordVisitor &visit);
// Visits the record of each id in order; an id that is not stored gives an empty view.
void getMany(StoreState &state, const EntityBindingBase &binding, const std::vector<ObjectId> &ids,
             const RecordVisitor &visit);
void getAll(StoreState &state, const EntityBindingBase &binding, const RecordVisitor &visit);
std::optional<QByteArray> recordBytes(StoreState &state, const EntityBindingBase &binding, ObjectId id);
bool contains(StoreState &state, const EntityBindingBase &binding, ObjectId id);
quint64 count(StoreState &state, const EntityBindingBase &binding, quint64 limit);
bool remove(StoreState &state, const EntityBindingBase &binding, ObjectId id);
quint64 removeMany(StoreState &state, const EntityBindingBase &binding, const std::vector<ObjectId> &ids);
quint64 removeAll(StoreState &state, const EntityBindingBase &binding);

struct OrderSpec {
    quint32 propertyId = 0;
    HandleKind kind = HandleKind::integer;
    unsigned flags = 0;
};

class CompiledQuery;

std::shared_ptr<const CompiledQuery> compileQuery(StoreState &state, const EntityBindingBase &binding,
                                                  const ConditionPtr &condition, const std::vector<OrderSpec> &orders);
void queryFind(StoreState &state, const CompiledQuery &query, quint64 offset, quint64 limit, const RecordVisitor &visit);
std::vector<ObjectId> queryFindIds(StoreState &state, const CompiledQuery &query, quint64 offset, quint64 limit);
quint64 queryCount(StoreState &state, const CompiledQuery &query);
quint64 queryRemove(StoreState &state, const CompiledQuery &query);
// among: only those objects, each tested on its record alone.
quint64 querySetLong(StoreState &state, const CompiledQuery &query, quint32 propertyId, qint64 value,
                     const std::vector<ObjectId> *among);

// How an ordered query with a limit reads its page: the planner's choice, or for tests one
// of the plans on the calling thread: the order index walked testing every record, walked
// testing the parts an index answers against bitmaps of their ids first, or the candidates
// sorted.
enum class OrderPlan { chosen, walkIndex, walkIndexFiltered, sortCandidates };
void forceOrderPlan(OrderPlan plan);

// For tests of the planner: how the last ordered query on the calling thread read its page
// (a walk, with or without bitmaps, or the candidates sorted, also after a walk that gave up)
// and how many records it read for it, a walk given up included.
struct QueryTrace {
    OrderPlan plan = OrderPlan::chosen;
    quint64 recordsRead = 0;
};
QueryTrace lastQueryTrace();

} // namespace detail
} // namespace dv
