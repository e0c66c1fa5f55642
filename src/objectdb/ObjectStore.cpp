#include "objectdb/ObjectStore.h"

namespace dv {
namespace detail {

class StoreState {
public:
    QString folder;
    ModelDefinition definition;
    Model model;
    bool closed = true;
};

namespace {
[[noreturn]] void notYet() { throw StoreError(StoreError::Kind::io, QStringLiteral("not implemented yet")); }
} // namespace

StoreLink linkOf(const ObjectStore &store) { return store.state(); }
StoreLink linkOf(const std::shared_ptr<StoreState> &state) { return state; }

void ensureOpen(const StoreState &state)
{
    if (state.closed)
        throw StoreError(StoreError::Kind::closed, QStringLiteral("the store is closed"));
}

const EntityBindingBase &bindingOf(const StoreState &state, const std::type_info &type)
{
    const auto *binding = state.definition.bindingOf(type);
    if (!binding)
        throw StoreError(StoreError::Kind::invalidArgument, QStringLiteral("the type is not an entity of the model"));
    return *binding;
}

std::shared_ptr<void> loadObject(const StoreLink &, const std::type_info &, ObjectId) { notYet(); }
std::vector<std::shared_ptr<void>> loadRelation(const StoreLink &, const std::type_info &, const RelationKey &) { notYet(); }
void runInTransaction(StoreState &, TxMode, const std::function<void()> &) { notYet(); }
ObjectId put(StoreState &, const EntityBindingBase &, void *, PutMode) { notYet(); }
void putMany(StoreState &, const EntityBindingBase &, const std::vector<void *> &, PutMode) { notYet(); }
bool get(StoreState &, const EntityBindingBase &, ObjectId, const RecordVisitor &) { notYet(); }
void getMany(StoreState &, const EntityBindingBase &, const std::vector<ObjectId> &, const RecordVisitor &) { notYet(); }
void getAll(StoreState &, const EntityBindingBase &, const RecordVisitor &) { notYet(); }
std::optional<QByteArray> recordBytes(StoreState &, const EntityBindingBase &, ObjectId) { notYet(); }
bool contains(StoreState &, const EntityBindingBase &, ObjectId) { notYet(); }
quint64 count(StoreState &, const EntityBindingBase &, quint64) { notYet(); }
bool remove(StoreState &, const EntityBindingBase &, ObjectId) { notYet(); }
quint64 removeMany(StoreState &, const EntityBindingBase &, const std::vector<ObjectId> &) { notYet(); }
quint64 removeAll(StoreState &, const EntityBindingBase &) { notYet(); }

class CompiledQuery {};

std::shared_ptr<const CompiledQuery> compileQuery(StoreState &, const EntityBindingBase &, const ConditionPtr &,
                                                  const std::vector<OrderSpec> &)
{
    notYet();
}
void queryFind(StoreState &, const CompiledQuery &, quint64, quint64, const RecordVisitor &) { notYet(); }
std::vector<ObjectId> queryFindIds(StoreState &, const CompiledQuery &, quint64, quint64) { notYet(); }
quint64 queryCount(StoreState &, const CompiledQuery &) { notYet(); }
quint64 queryRemove(StoreState &, const CompiledQuery &) { notYet(); }

} // namespace detail

ObjectStore::ObjectStore(const QString &folder, const ModelDefinition &model, const StoreOptions &)
    : m_state(std::make_shared<detail::StoreState>())
{
    m_state->folder = folder;
    m_state->definition = model;
    m_state->model = model.model();
    m_state->closed = false;
}

ObjectStore::~ObjectStore() { close(); }

ObjectStore::ObjectStore(ObjectStore &&other) noexcept : m_state(std::exchange(other.m_state, std::make_shared<detail::StoreState>())) {}

ObjectStore &ObjectStore::operator=(ObjectStore &&other) noexcept
{
    if (this != &other) {
        close();
        m_state = std::exchange(other.m_state, std::make_shared<detail::StoreState>());
    }
    return *this;
}

void ObjectStore::close() { m_state->closed = true; }
bool ObjectStore::isClosed() const { return m_state->closed; }
QString ObjectStore::folder() const { return m_state->folder; }
const Model &ObjectStore::model() const { return m_state->model; }
qint64 ObjectStore::mapSize() const { return 0; }

} // namespace dv
