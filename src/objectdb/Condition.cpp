/*
 * Builds the nodes of a query's condition tree. Each builder makes a fresh node, fills the fields
 * its own test needs and leaves the others at their defaults. It returns a pointer to const, so
 * one finished node can be shared by several trees. Link and group nodes take other nodes in as
 * children.
 */
#include "objectdb/Condition.h"

#include "objectdb/ConditionNode.h"

namespace dv::detail {

// The node type stays at its default, value. Both operands are stored whatever op is: a between of
// 3 and 7 gives integer1 = 3 and integer2 = 7.
ConditionPtr integerCondition(quint32 propertyId, HandleKind kind, ConditionOp op, qint64 a, qint64 b)
{
    auto node = std::make_shared<ConditionNode>();
    node->propertyId = propertyId;
    node->kind = kind;
    node->op = op;
    node->integer1 = a;
    node->integer2 = b;
    return node;
}

ConditionPtr integerSetCondition(quint32 propertyId, HandleKind kind, ConditionOp op, std::vector<qint64> values)
{
    auto node = std::make_shared<ConditionNode>();
    node->propertyId = propertyId;
    node->kind = kind;
    node->op = op;
    node->integers = std::move(values);
    return node;
}

ConditionPtr realCondition(quint32 propertyId, ConditionOp op, double a, double b)
{
    auto node = std::make_shared<ConditionNode>();
    node->propertyId = propertyId;
    node->kind = HandleKind::real;
    node->op = op;
    node->real1 = a;
    node->real2 = b;
    return node;
}

ConditionPtr stringCondition(quint32 propertyId, HandleKind kind, ConditionOp op, QString value, Qt::CaseSensitivity cs)
{
    auto node = std::make_shared<ConditionNode>();
    node->propertyId = propertyId;
    node->kind = kind;
    node->op = op;
    node->text = std::move(value);
    node->cs = cs;
    return node;
}

ConditionPtr stringSetCondition(quint32 propertyId, ConditionOp op, QStringList values, Qt::CaseSensitivity cs)
{
    auto node = std::make_shared<ConditionNode>();
    node->propertyId = propertyId;
    node->kind = HandleKind::string;
    node->op = op;
    node->texts = std::move(values);
    node->cs = cs;
    return node;
}

ConditionPtr nullCondition(quint32 propertyId, HandleKind kind, bool isNull)
{
    auto node = std::make_shared<ConditionNode>();
    node->type = ConditionNode::Type::null;
    node->propertyId = propertyId;
    node->kind = kind;
    // op and wantNull carry the same answer, so a change to one must be made to the other.
    node->op = isNull ? ConditionOp::isNull : ConditionOp::notNull;
    node->wantNull = isNull;
    return node;
}

ConditionPtr linkCondition(quint32 id, HandleKind kind, const std::type_info &target, ConditionPtr condition)
{
    auto node = std::make_shared<ConditionNode>();
    node->type = ConditionNode::Type::link;
    node->propertyId = id;
    node->kind = kind;
    // Keeping only the address works because a type_info lives until the program ends.
    node->target = &target;
    node->linked = std::move(condition);
    return node;
}

// Condition::join unwraps a lone part and passes no empty ones, so its groups have two or more
// parts, or none for an OR of nothing.
ConditionPtr groupCondition(bool all, std::vector<ConditionPtr> parts)
{
    auto node = std::make_shared<ConditionNode>();
    node->type = ConditionNode::Type::group;
    node->all = all;
    node->parts = std::move(parts);
    return node;
}

bool handleFits(HandleKind kind, PropertyType type)
{
    switch (kind) {
    case HandleKind::integer: return type == PropertyType::Long;
    case HandleKind::real: return type == PropertyType::Double;
    case HandleKind::boolean: return type == PropertyType::Bool;
    case HandleKind::string: return type == PropertyType::String;
    case HandleKind::stringList: return type == PropertyType::StringVector;
    case HandleKind::toOne: return type == PropertyType::Relation;
    // A to-many handle carries a relation id, not a property id, so no property type fits it.
    case HandleKind::toMany: return false;
    }
    return false;
}

} // namespace dv::detail
