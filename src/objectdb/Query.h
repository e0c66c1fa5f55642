#pragma once

#include "objectdb/Condition.h"
#include "objectdb/EntityBinding.h"
#include "objectdb/QueryProperty.h"
#include "objectdb/StoreAccess.h"
#include "objectdb/StoredRecord.h"

#include <QtCore/QFlags>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace dv {

enum class OrderFlag : unsigned {
    ascending = 0,
    descending = 1,
    caseSensitive = 2,   // texts order case-insensitively unless this is set
    nullsLast = 4,       // nulls (absent fields) order before every value unless this is set
    nullsAsZero = 8,     // nulls order as 0, false or ""
};
Q_DECLARE_FLAGS(OrderFlags, OrderFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(OrderFlags)

template <class T>
class Query;

// Builds a query on the objects of T: a condition, links and an order.
template <class T>
class QueryBuilder {
public:
    QueryBuilder(std::shared_ptr<detail::StoreState> state, const EntityBindingBase *binding, Condition<T> condition)
        : m_state(std::move(state)), m_binding(binding), m_condition(std::move(condition))
    {
    }

    // Joins another condition with AND.
    QueryBuilder &where(const Condition<T> &condition)
    {
        m_condition &= condition;
        return *this;
    }
    // Only objects whose target matches; every link is joined with AND.
    template <class U>
    QueryBuilder &link(const ToOneProperty<T, U> &property, const Condition<U> &condition)
    {
        return where(property.link(condition));
    }
    template <class U>
    QueryBuilder &link(const ToManyProperty<T, U> &property, const Condition<U> &condition)
    {
        return where(property.link(condition));
    }
    // Orders by the property; later orders break the ties of earlier ones, and the id
    // breaks the last ties.
    QueryBuilder &order(const QueryProperty<T> &property, OrderFlags flags = OrderFlag::ascending)
    {
        m_orders.push_back(detail::OrderSpec{property.id(), property.kind(), unsigned(flags.toInt())});
        return *this;
    }

    // Raises StoreError when a condition names a property the entity lacks or of another type.
    Query<T> build() const
    {
        detail::ensureOpen(*m_state);
        return Query<T>(m_state, static_cast<const EntityBinding<T> *>(m_binding),
                        detail::compileQuery(*m_state, *m_binding, m_condition.node(), m_orders));
    }

private:
    std::shared_ptr<detail::StoreState> m_state;
    const EntityBindingBase *m_binding;
    Condition<T> m_condition;
    std::vector<detail::OrderSpec> m_orders;
};

// A built query: runs as often as asked, each time on what is stored then. Only the
// objects returned are read into memory; conditions are tested on the stored records.
template <class T>
class Query {
public:
    Query(std::shared_ptr<detail::StoreState> state, const EntityBinding<T> *binding,
          std::shared_ptr<const detail::CompiledQuery> compiled)
        : m_state(std::move(state)), m_binding(binding), m_compiled(std::move(compiled))
    {
    }

    // Skips the first n results of find and findIds.
    Query &offset(quint64 n)
    {
        m_offset = n;
        return *this;
    }
    // Returns at most n results from find and findIds; 0 means no limit.
    Query &limit(quint64 n)
    {
        m_limit = n;
        return *this;
    }

    std::vector<T> find() const
    {
        std::vector<T> out;
        // A page fills its room without moving the objects decoded so far.
        if (m_limit != 0)
            out.reserve(std::size_t(std::min<quint64>(m_limit, 1000)));
        const auto link = detail::linkOf(m_state);
        detail::queryFind(*m_state, *m_compiled, m_offset, m_limit, [&](QByteArrayView record) {
            out.emplace_back();
            m_binding->decodeObject(&out.back(), record, link);
        });
        return out;
    }

    // The first result in the query's order (id order when it has none), or nothing.
    std::optional<T> findFirst() const
    {
        std::optional<T> out;
        const auto link = detail::linkOf(m_state);
        detail::queryFind(*m_state, *m_compiled, m_offset, 1, [&](QByteArrayView record) {
            out.emplace();
            m_binding->decodeObject(&*out, record, link);
        });
        return out;
    }

    // Hands each result of find, in the same order, to visit as the stored record, read in
    // place inside one read transaction: for a page of which a few fields are wanted.
    template <class F>
    void read(F &&visit) const
    {
        const auto link = detail::linkOf(m_state);
        detail::queryFind(*m_state, *m_compiled, m_offset, m_limit,
                          [&](QByteArrayView record) { visit(StoredRecord<T>(*m_binding, record, link)); });
    }

    std::vector<ObjectId> findIds() const { return detail::queryFindIds(*m_state, *m_compiled, m_offset, m_limit); }
    // Counts every match; offset and limit do not apply.
    quint64 count() const { return detail::queryCount(*m_state, *m_compiled); }
    // Removes every match in one write transaction; offset and limit do not apply.
    quint64 remove() const { return detail::queryRemove(*m_state, *m_compiled); }
    // Sets the Long property to value in every match, in one write transaction; offset and
    // limit do not apply. Returns how many objects changed: a match that holds value already
    // is left as it is. Only that field of a record and the property's index entries are
    // rewritten, so nothing is decoded and the other bytes stay as stored; the value is
    // stored as it is, also for a computed property. Raises StoreError (invalidArgument) for
    // the id, a relation or a property of another type.
    quint64 setLong(const QueryProperty<T> &property, qint64 value) const
    {
        return detail::querySetLong(*m_state, *m_compiled, property.id(), value, nullptr);
    }
    // The same among the objects of ids alone: each is tested on its record, and no index is
    // read, so a few ids cost a few records however many objects the indexes would give.
    quint64 setLong(const QueryProperty<T> &property, qint64 value, const std::vector<ObjectId> &ids) const
    {
        return detail::querySetLong(*m_state, *m_compiled, property.id(), value, &ids);
    }

private:
    std::shared_ptr<detail::StoreState> m_state;
    const EntityBinding<T> *m_binding;
    std::shared_ptr<const detail::CompiledQuery> m_compiled;
    quint64 m_offset = 0;
    quint64 m_limit = 0;
};

} // namespace dv
