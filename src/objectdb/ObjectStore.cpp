/*
 * Passes the calls of a store and of a write group on to a shared state object, which does the
 * work. A store and its groups share ownership of that state, so it can outlive the store object.
 * Moving a store leaves the source with a fresh, unopened state rather than a null pointer.
 */
#include "objectdb/ObjectStore.h"

#include "objectdb/StoreState.h"

namespace dv {

namespace {

// A moved-from store keeps a state that was never opened, so it reports closed.
std::shared_ptr<detail::StoreState> closedState() { return std::make_shared<detail::StoreState>(); }

} // namespace

ObjectStore::ObjectStore(const QString &folder, const ModelDefinition &model, const StoreOptions &options)
    : m_state(std::make_shared<detail::StoreState>())
{
    // The state gets its own pointer and its serial before open() runs. If open() throws,
    // ~ObjectStore() does not run and only the member pointer is released.
    m_state->self = m_state;
    m_state->linkSerial = detail::registerStore(m_state);
    m_state->open(folder, model, options);
}

ObjectStore::~ObjectStore()
{
    try {
        m_state->close();
    } catch (...) {
        // Closing inside one of its own transactions; the state closes when it goes.
    }
}

ObjectStore::ObjectStore(ObjectStore &&other) noexcept : m_state(std::exchange(other.m_state, closedState())) {}

ObjectStore &ObjectStore::operator=(ObjectStore &&other) noexcept
{
    if (this != &other) {
        try {
            // Assignment is noexcept, so a failure to close the old state has to be swallowed
            // here; close() itself lets it through.
            m_state->close();
        } catch (...) {
        }
        m_state = std::exchange(other.m_state, closedState());
    }
    return *this;
}

void ObjectStore::close() { m_state->close(); }
bool ObjectStore::isClosed() const { return m_state->isClosed(); }
QString ObjectStore::folder() const { return m_state->folder(); }
const Model &ObjectStore::model() const { return m_state->model(); }
qint64 ObjectStore::mapSize() const { return m_state->currentMapSize(); }
quint64 ObjectStore::lastCommitted() const { return m_state->lastCommitted(); }
void ObjectStore::setMetaSyncDeferred(bool deferred) { m_state->setMetaSyncDeferred(deferred); }

// m_state is declared before m_group, so it is set by the time beginGroup() is called on it.
WriteGroup::WriteGroup(const ObjectStore &store) : m_state(store.state()), m_group(m_state->beginGroup()) {}

WriteGroup::~WriteGroup()
{
    if (m_group)
        m_state->endGroup(*m_group);
}

void WriteGroup::commit() { m_state->commitGroup(*m_group); }
bool WriteGroup::isOpen() const { return m_group->txn != nullptr; }

void ObjectStore::setDamageObserver(std::function<void(const QString &reason)> observer)
{
    m_state->setDamageObserver(std::move(observer));
}

} // namespace dv
