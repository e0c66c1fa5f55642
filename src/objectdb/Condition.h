#pragma once

#include "objectdb/Model.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <initializer_list>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

namespace dv {
namespace detail {

struct ConditionNode;
using ConditionPtr = std::shared_ptr<const ConditionNode>;

// What a query property handle stands for; checked against the model when a query is built.
enum class HandleKind { integer, real, boolean, string, stringList, toOne, toMany };

enum class ConditionOp {
    equals,
    notEquals,
    greater,
    greaterOrEqual,
    less,
    lessOrEqual,
    between,
    oneOf,
    notOneOf,
    contains,
    startsWith,
    endsWith,
    containsElement,
    isNull,
    notNull,
};

ConditionPtr integerCondition(quint32 propertyId, HandleKind kind, ConditionOp op, qint64 a, qint64 b = 0);
ConditionPtr integerSetCondition(quint32 propertyId, HandleKind kind, ConditionOp op, std::vector<qint64> values);
ConditionPtr realCondition(quint32 propertyId, ConditionOp op, double a, double b = 0);
ConditionPtr stringCondition(quint32 propertyId, HandleKind kind, ConditionOp op, QString value,
                             Qt::CaseSensitivity cs);
ConditionPtr stringSetCondition(quint32 propertyId, ConditionOp op, QStringList values, Qt::CaseSensitivity cs);
ConditionPtr nullCondition(quint32 propertyId, HandleKind kind, bool isNull);
// "The target of to-one property id matches", or "some target of standalone relation id matches".
ConditionPtr linkCondition(quint32 id, HandleKind kind, const std::type_info &target, ConditionPtr condition);
ConditionPtr groupCondition(bool all, std::vector<ConditionPtr> parts);
// Whether a handle of that kind can stand for a property of that type.
bool handleFits(HandleKind kind, PropertyType type);

} // namespace detail

// A condition on objects of entity T: a tree of AND and OR over property conditions.
// An empty condition matches every object.
template <class T>
class Condition {
public:
    Condition() = default;
    explicit Condition(detail::ConditionPtr node) : m_node(std::move(node)) {}

    bool isEmpty() const { return m_node == nullptr; }
    const detail::ConditionPtr &node() const { return m_node; }

    friend Condition operator&(const Condition &a, const Condition &b) { return join(true, {a, b}); }
    friend Condition operator|(const Condition &a, const Condition &b) { return join(false, {a, b}); }
    Condition &operator&=(const Condition &other) { return *this = *this & other; }
    Condition &operator|=(const Condition &other) { return *this = *this | other; }

    // An empty part matches everything; all of no parts matches everything, any of none nothing.
    static Condition all(const std::vector<Condition> &parts) { return join(true, parts); }
    static Condition any(const std::vector<Condition> &parts) { return join(false, parts); }

private:
    static Condition join(bool all, const std::vector<Condition> &parts)
    {
        std::vector<detail::ConditionPtr> nodes;
        for (const auto &part : parts) {
            if (!part.isEmpty())
                nodes.push_back(part.node());
            else if (!all)
                return Condition();   // one alternative matches everything
        }
        if (all && nodes.empty())
            return Condition();
        if (nodes.size() == 1)
            return Condition(nodes.front());
        return Condition(detail::groupCondition(all, std::move(nodes)));
    }

    detail::ConditionPtr m_node;
};

} // namespace dv
