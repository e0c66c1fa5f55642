#pragma once

#include "objectdb/Condition.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

namespace dv {

// Query property handles: one per queried property of entity T, made from the property's
// id, for example
//
//     struct File_ {
//         static constexpr IntegerProperty<File> tradeType{5};
//         static constexpr StringProperty<File> serverId{4};
//         static constexpr ToOneProperty<File, FileInfo> infoId{40};
//         static constexpr ToManyProperty<File, FileNote> notes{13};   // relation id
//     };
//
//     box.query(File_::tradeType.equals(1) & File_::serverId.notNull()).build().find();
//
// A value condition never matches an object whose record lacks the field; only isNull does.
// For a to-one relation, isNull means "no target" (target id 0 or no field) and notNull the
// opposite.
template <class T>
class QueryProperty {
public:
    constexpr QueryProperty(quint32 id, detail::HandleKind kind) : m_id(id), m_kind(kind) {}
    constexpr quint32 id() const { return m_id; }
    constexpr detail::HandleKind kind() const { return m_kind; }

    Condition<T> isNull() const { return Condition<T>(detail::nullCondition(m_id, m_kind, true)); }
    Condition<T> notNull() const { return Condition<T>(detail::nullCondition(m_id, m_kind, false)); }

protected:
    Condition<T> integer(detail::ConditionOp op, qint64 a, qint64 b = 0) const
    {
        return Condition<T>(detail::integerCondition(m_id, m_kind, op, a, b));
    }
    Condition<T> integerSet(detail::ConditionOp op, std::vector<qint64> values) const
    {
        return Condition<T>(detail::integerSetCondition(m_id, m_kind, op, std::move(values)));
    }

private:
    quint32 m_id;
    detail::HandleKind m_kind;
};

// A Long property, the id included.
template <class T>
class IntegerProperty : public QueryProperty<T> {
public:
    constexpr explicit IntegerProperty(quint32 id) : QueryProperty<T>(id, detail::HandleKind::integer) {}

    Condition<T> equals(qint64 value) const { return this->integer(detail::ConditionOp::equals, value); }
    Condition<T> notEquals(qint64 value) const { return this->integer(detail::ConditionOp::notEquals, value); }
    Condition<T> greaterThan(qint64 value) const { return this->integer(detail::ConditionOp::greater, value); }
    Condition<T> greaterOrEqual(qint64 value) const { return this->integer(detail::ConditionOp::greaterOrEqual, value); }
    Condition<T> lessThan(qint64 value) const { return this->integer(detail::ConditionOp::less, value); }
    Condition<T> lessOrEqual(qint64 value) const { return this->integer(detail::ConditionOp::lessOrEqual, value); }
    // Both bounds included.
    Condition<T> between(qint64 low, qint64 high) const { return this->integer(detail::ConditionOp::between, low, high); }
    Condition<T> oneOf(std::vector<qint64> values) const { return this->integerSet(detail::ConditionOp::oneOf, std::move(values)); }
    Condition<T> notOneOf(std::vector<qint64> values) const { return this->integerSet(detail::ConditionOp::notOneOf, std::move(values)); }
};

template <class T>
class DoubleProperty : public QueryProperty<T> {
public:
    constexpr explicit DoubleProperty(quint32 id) : QueryProperty<T>(id, detail::HandleKind::real) {}

    Condition<T> greaterThan(double value) const { return real(detail::ConditionOp::greater, value); }
    Condition<T> greaterOrEqual(double value) const { return real(detail::ConditionOp::greaterOrEqual, value); }
    Condition<T> lessThan(double value) const { return real(detail::ConditionOp::less, value); }
    Condition<T> lessOrEqual(double value) const { return real(detail::ConditionOp::lessOrEqual, value); }
    // Both bounds included.
    Condition<T> between(double low, double high) const { return real(detail::ConditionOp::between, low, high); }

private:
    Condition<T> real(detail::ConditionOp op, double a, double b = 0) const
    {
        return Condition<T>(detail::realCondition(this->id(), op, a, b));
    }
};

template <class T>
class BoolProperty : public QueryProperty<T> {
public:
    constexpr explicit BoolProperty(quint32 id) : QueryProperty<T>(id, detail::HandleKind::boolean) {}

    Condition<T> equals(bool value) const { return this->integer(detail::ConditionOp::equals, value ? 1 : 0); }
    Condition<T> notEquals(bool value) const { return this->integer(detail::ConditionOp::notEquals, value ? 1 : 0); }
};

// String conditions compare case-sensitively unless told otherwise.
template <class T>
class StringProperty : public QueryProperty<T> {
public:
    constexpr explicit StringProperty(quint32 id) : QueryProperty<T>(id, detail::HandleKind::string) {}

    Condition<T> equals(const QString &value, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return text(detail::ConditionOp::equals, value, cs);
    }
    Condition<T> notEquals(const QString &value, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return text(detail::ConditionOp::notEquals, value, cs);
    }
    Condition<T> contains(const QString &value, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return text(detail::ConditionOp::contains, value, cs);
    }
    Condition<T> startsWith(const QString &value, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return text(detail::ConditionOp::startsWith, value, cs);
    }
    Condition<T> endsWith(const QString &value, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return text(detail::ConditionOp::endsWith, value, cs);
    }
    Condition<T> oneOf(const QStringList &values, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return Condition<T>(detail::stringSetCondition(this->id(), detail::ConditionOp::oneOf, values, cs));
    }

private:
    Condition<T> text(detail::ConditionOp op, const QString &value, Qt::CaseSensitivity cs) const
    {
        return Condition<T>(detail::stringCondition(this->id(), detail::HandleKind::string, op, value, cs));
    }
};

template <class T>
class StringListProperty : public QueryProperty<T> {
public:
    constexpr explicit StringListProperty(quint32 id) : QueryProperty<T>(id, detail::HandleKind::stringList) {}

    // The list holds an element equal to value.
    Condition<T> containsElement(const QString &value, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return Condition<T>(detail::stringCondition(this->id(), detail::HandleKind::stringList,
                                                    detail::ConditionOp::containsElement, value, cs));
    }
};

// A Relation property of T pointing at U. Its conditions compare the target id; link
// matches the objects whose target satisfies a condition on U.
template <class T, class U>
class ToOneProperty : public QueryProperty<T> {
public:
    constexpr explicit ToOneProperty(quint32 id) : QueryProperty<T>(id, detail::HandleKind::toOne) {}

    Condition<T> equals(ObjectId id) const { return this->integer(detail::ConditionOp::equals, id); }
    Condition<T> notEquals(ObjectId id) const { return this->integer(detail::ConditionOp::notEquals, id); }
    Condition<T> greaterThan(ObjectId id) const { return this->integer(detail::ConditionOp::greater, id); }
    Condition<T> lessThan(ObjectId id) const { return this->integer(detail::ConditionOp::less, id); }
    Condition<T> oneOf(std::vector<ObjectId> ids) const { return this->integerSet(detail::ConditionOp::oneOf, std::move(ids)); }
    Condition<T> notOneOf(std::vector<ObjectId> ids) const { return this->integerSet(detail::ConditionOp::notOneOf, std::move(ids)); }

    Condition<T> link(const Condition<U> &condition) const
    {
        return Condition<T>(detail::linkCondition(this->id(), detail::HandleKind::toOne, typeid(U), condition.node()));
    }
};

// A standalone to-many relation of T to U, by its relation id.
template <class T, class U>
class ToManyProperty {
public:
    constexpr explicit ToManyProperty(quint32 relationId) : m_id(relationId) {}
    constexpr quint32 id() const { return m_id; }

    // Some target of the relation satisfies the condition.
    Condition<T> link(const Condition<U> &condition) const
    {
        return Condition<T>(detail::linkCondition(m_id, detail::HandleKind::toMany, typeid(U), condition.node()));
    }

private:
    quint32 m_id;
};

} // namespace dv
