// Queries: condition trees compiled against the model and tested on the stored records,
// with an index where one fits; only the rows returned are decoded.

#include "objectdb/BoxOperations.h"
#include "objectdb/ConditionNode.h"
#include "objectdb/RecordView.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace dv::detail {

struct CompiledNode {
    enum class Type { all, any, integer, real, boolean, text, textList, null, linkToOne, linkToMany };

    Type type = Type::all;
    std::vector<CompiledNode> children;
    quint32 slot = 0;
    PropertyType propertyType = PropertyType::Long;
    bool isId = false;
    bool isRelation = false;
    ConditionOp op = ConditionOp::equals;
    qint64 integer1 = 0;
    qint64 integer2 = 0;
    double real1 = 0;
    double real2 = 0;
    std::vector<qint64> integers;           // sorted
    std::string needle;                     // UTF-8
    bool needleAscii = true;
    QString needleText;
    Qt::CaseSensitivity cs = Qt::CaseSensitive;
    std::vector<std::string> needles;       // sorted, for oneOf
    QStringList needleTexts;
    bool wantNull = false;
    const IndexInfo *index = nullptr;
    std::shared_ptr<const CompiledQuery> linked;
    const RelationInfo *relation = nullptr;
    std::size_t linkSlot = 0;
};

struct CompiledOrder {
    quint32 slot = 0;
    PropertyType type = PropertyType::Long;
    unsigned flags = 0;
};

class CompiledQuery {
public:
    EntityInfo *entity = nullptr;
    bool hasCondition = false;
    CompiledNode root;
    std::vector<CompiledOrder> orders;
    std::size_t linkCount = 0;
};

namespace {

[[noreturn]] void badQuery(const QString &message) { throw StoreError(StoreError::Kind::invalidArgument, message); }

bool kindFits(HandleKind kind, PropertyType type)
{
    switch (kind) {
    case HandleKind::integer: return type == PropertyType::Long;
    case HandleKind::real: return type == PropertyType::Double;
    case HandleKind::boolean: return type == PropertyType::Bool;
    case HandleKind::string: return type == PropertyType::String;
    case HandleKind::stringList: return type == PropertyType::StringVector;
    case HandleKind::toOne: return type == PropertyType::Relation;
    case HandleKind::toMany: return false;
    }
    return false;
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

std::string asciiLowered(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = asciiLower(c);
    return out;
}

bool asciiEqualsCi(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

bool asciiContainsCi(std::string_view haystack, std::string_view lowerNeedle)
{
    if (lowerNeedle.empty())
        return true;
    if (lowerNeedle.size() > haystack.size())
        return false;
    const std::size_t last = haystack.size() - lowerNeedle.size();
    for (std::size_t i = 0; i <= last; ++i) {
        if (asciiLower(haystack[i]) != lowerNeedle[0])
            continue;
        std::size_t k = 1;
        while (k < lowerNeedle.size() && asciiLower(haystack[i + k]) == lowerNeedle[k])
            ++k;
        if (k == lowerNeedle.size())
            return true;
    }
    return false;
}

struct Compiler {
    StoreState &state;
    std::size_t linkCount = 0;

    CompiledNode compile(const EntityInfo &entity, const ConditionNode &node);
};

std::shared_ptr<CompiledQuery> compileOn(StoreState &state, EntityInfo &entity, const ConditionPtr &condition,
                                         const std::vector<OrderSpec> &orders)
{
    auto query = std::make_shared<CompiledQuery>();
    query->entity = &entity;
    Compiler compiler{state};
    if (condition) {
        query->root = compiler.compile(entity, *condition);
        query->hasCondition = true;
    }
    query->linkCount = compiler.linkCount;
    for (const OrderSpec &order : orders) {
        const auto *property = entity.binding->propertyById(order.propertyId);
        if (!property) {
            badQuery(QStringLiteral("%1 has no property %2 to order by")
                         .arg(entity.binding->entity().name)
                         .arg(order.propertyId));
        }
        if (property->model.type == PropertyType::StringVector || !kindFits(order.kind, property->model.type)) {
            badQuery(QStringLiteral("the property %1 of %2 cannot order this query")
                         .arg(property->model.name, entity.binding->entity().name));
        }
        query->orders.push_back(CompiledOrder{order.propertyId - 1, property->model.type, order.flags});
    }
    return query;
}

CompiledNode Compiler::compile(const EntityInfo &entity, const ConditionNode &node)
{
    CompiledNode out;
    const QString &entityName = entity.binding->entity().name;
    if (node.type == ConditionNode::Type::group) {
        out.type = node.all ? CompiledNode::Type::all : CompiledNode::Type::any;
        for (const auto &part : node.parts) {
            if (!part)
                continue;
            CompiledNode child = compile(entity, *part);
            // a & b & c nests; flat, every part can offer its index.
            if (child.type == out.type) {
                for (auto &grandchild : child.children)
                    out.children.push_back(std::move(grandchild));
            } else {
                out.children.push_back(std::move(child));
            }
        }
        return out;
    }
    if (node.type == ConditionNode::Type::link && node.kind == HandleKind::toMany) {
        const RelationInfo *relation = nullptr;
        for (const RelationInfo *candidate : entity.ownRelations) {
            if (candidate->model->relation.id == node.propertyId)
                relation = candidate;
        }
        if (!relation)
            badQuery(QStringLiteral("%1 has no relation %2").arg(entityName).arg(node.propertyId));
        if (relation->target->binding->type() != *node.target)
            badQuery(QStringLiteral("the relation %1 of %2 leads to another entity").arg(relation->model->name, entityName));
        out.type = CompiledNode::Type::linkToMany;
        out.relation = relation;
        out.linked = compileOn(state, *relation->target, node.linked, {});
        out.linkSlot = linkCount++;
        return out;
    }

    const auto *property = entity.binding->propertyById(node.propertyId);
    if (!property)
        badQuery(QStringLiteral("%1 has no property %2").arg(entityName).arg(node.propertyId));
    const ModelProperty &model = property->model;
    if (!kindFits(node.kind, model.type)) {
        badQuery(QStringLiteral("the property %1 of %2 has type code %3, which this condition does not fit")
                     .arg(model.name, entityName)
                     .arg(int(model.type)));
    }
    out.slot = model.property.id - 1;
    out.propertyType = model.type;
    out.isId = model.isId();
    out.isRelation = model.type == PropertyType::Relation;
    out.index = entity.indexOf(model.property.id);
    out.op = node.op;

    if (node.type == ConditionNode::Type::null) {
        out.type = CompiledNode::Type::null;
        out.wantNull = node.wantNull;
        return out;
    }
    if (node.type == ConditionNode::Type::link) {
        EntityInfo *target = state.entityByName(model.targetEntity);
        if (!target || target->binding->type() != *node.target)
            badQuery(QStringLiteral("the relation %1 of %2 leads to another entity").arg(model.name, entityName));
        out.type = CompiledNode::Type::linkToOne;
        out.linked = compileOn(state, *target, node.linked, {});
        out.linkSlot = linkCount++;
        return out;
    }

    const auto requireOps = [&](std::initializer_list<ConditionOp> allowed) {
        if (std::find(allowed.begin(), allowed.end(), node.op) == allowed.end())
            badQuery(QStringLiteral("the condition on %1 of %2 is not one its type allows").arg(model.name, entityName));
    };
    switch (model.type) {
    case PropertyType::Long:
    case PropertyType::Relation:
        requireOps({ConditionOp::equals, ConditionOp::notEquals, ConditionOp::greater, ConditionOp::greaterOrEqual,
                    ConditionOp::less, ConditionOp::lessOrEqual, ConditionOp::between, ConditionOp::oneOf,
                    ConditionOp::notOneOf});
        out.type = CompiledNode::Type::integer;
        out.integer1 = node.integer1;
        out.integer2 = node.integer2;
        out.integers = node.integers;
        std::sort(out.integers.begin(), out.integers.end());
        break;
    case PropertyType::Bool:
        requireOps({ConditionOp::equals, ConditionOp::notEquals});
        out.type = CompiledNode::Type::boolean;
        out.integer1 = node.integer1 != 0 ? 1 : 0;
        break;
    case PropertyType::Double:
        requireOps({ConditionOp::greater, ConditionOp::greaterOrEqual, ConditionOp::less, ConditionOp::lessOrEqual,
                    ConditionOp::between});
        out.type = CompiledNode::Type::real;
        out.real1 = node.real1;
        out.real2 = node.real2;
        break;
    case PropertyType::String:
        requireOps({ConditionOp::equals, ConditionOp::notEquals, ConditionOp::contains, ConditionOp::startsWith,
                    ConditionOp::endsWith, ConditionOp::oneOf});
        out.type = CompiledNode::Type::text;
        break;
    case PropertyType::StringVector:
        requireOps({ConditionOp::containsElement});
        out.type = CompiledNode::Type::textList;
        break;
    }
    if (out.type == CompiledNode::Type::text || out.type == CompiledNode::Type::textList) {
        out.cs = node.cs;
        const QByteArray utf8 = toUtf8(node.text);
        out.needle.assign(utf8.constData(), std::size_t(utf8.size()));
        out.needleAscii = isAscii(out.needle);
        out.needleText = node.text;
        if (out.cs == Qt::CaseInsensitive && out.needleAscii)
            out.needle = asciiLowered(out.needle);
        for (const QString &text : node.texts) {
            const QByteArray bytes = toUtf8(text);
            out.needles.emplace_back(bytes.constData(), std::size_t(bytes.size()));
        }
        std::sort(out.needles.begin(), out.needles.end());
        out.needleTexts = node.texts;
    }
    return out;
}

// ---- evaluation

struct Run {
    Txn &txn;
    const CompiledQuery &query;
    std::vector<std::optional<std::vector<ObjectId>>> linkSets;

    Run(Txn &txn, const CompiledQuery &query) : txn(txn), query(query), linkSets(query.linkCount) {}
};

std::vector<ObjectId> matchingIds(Txn &txn, const CompiledQuery &query);

const std::vector<ObjectId> &linkSet(Run &run, const CompiledNode &node)
{
    auto &set = run.linkSets[node.linkSlot];
    if (set)
        return *set;
    std::vector<ObjectId> targets = matchingIds(run.txn, *node.linked);
    if (node.type == CompiledNode::Type::linkToOne) {
        set = std::move(targets);
        return *set;
    }
    // The owners with at least one matching target.
    std::vector<ObjectId> owners;
    Cursor reverse(run.txn, node.relation->reverse);
    for (ObjectId target : targets) {
        IdKey key{quint64(target)};
        MDB_val k = key.val();
        MDB_val d;
        if (!reverse.get(k, d, MDB_SET_KEY))
            continue;
        do {
            owners.push_back(ObjectId(readBigEndian(d.mv_data)));
        } while (reverse.get(k, d, MDB_NEXT_DUP));
    }
    std::sort(owners.begin(), owners.end());
    owners.erase(std::unique(owners.begin(), owners.end()), owners.end());
    set = std::move(owners);
    return *set;
}

bool compareInteger(const CompiledNode &node, qint64 value)
{
    switch (node.op) {
    case ConditionOp::equals: return value == node.integer1;
    case ConditionOp::notEquals: return value != node.integer1;
    case ConditionOp::greater: return value > node.integer1;
    case ConditionOp::greaterOrEqual: return value >= node.integer1;
    case ConditionOp::less: return value < node.integer1;
    case ConditionOp::lessOrEqual: return value <= node.integer1;
    case ConditionOp::between: return value >= node.integer1 && value <= node.integer2;
    case ConditionOp::oneOf: return std::binary_search(node.integers.begin(), node.integers.end(), value);
    case ConditionOp::notOneOf: return !std::binary_search(node.integers.begin(), node.integers.end(), value);
    default: return false;
    }
}

bool compareReal(const CompiledNode &node, double value)
{
    switch (node.op) {
    case ConditionOp::greater: return value > node.real1;
    case ConditionOp::greaterOrEqual: return value >= node.real1;
    case ConditionOp::less: return value < node.real1;
    case ConditionOp::lessOrEqual: return value <= node.real1;
    case ConditionOp::between: return value >= node.real1 && value <= node.real2;
    default: return false;
    }
}

bool matchText(const CompiledNode &node, std::string_view value, ConditionOp op)
{
    if (node.cs == Qt::CaseSensitive) {
        switch (op) {
        case ConditionOp::equals:
        case ConditionOp::containsElement: return value == node.needle;
        case ConditionOp::notEquals: return value != node.needle;
        case ConditionOp::contains: return value.find(node.needle) != std::string_view::npos;
        case ConditionOp::startsWith: return value.substr(0, node.needle.size()) == node.needle;
        case ConditionOp::endsWith:
            return value.size() >= node.needle.size() && value.substr(value.size() - node.needle.size()) == node.needle;
        case ConditionOp::oneOf:
            return std::binary_search(node.needles.begin(), node.needles.end(), std::string(value));
        default: return false;
        }
    }
    if (node.needleAscii && op != ConditionOp::oneOf && isAscii(value)) {
        const std::string_view needle = node.needle;   // lowered already
        switch (op) {
        case ConditionOp::equals:
        case ConditionOp::containsElement: return asciiEqualsCi(value, needle);
        case ConditionOp::notEquals: return !asciiEqualsCi(value, needle);
        case ConditionOp::contains: return asciiContainsCi(value, needle);
        case ConditionOp::startsWith: return value.size() >= needle.size() && asciiEqualsCi(value.substr(0, needle.size()), needle);
        case ConditionOp::endsWith:
            return value.size() >= needle.size() && asciiEqualsCi(value.substr(value.size() - needle.size()), needle);
        default: return false;
        }
    }
    const QString text = textFromUtf8(value);
    switch (op) {
    case ConditionOp::equals:
    case ConditionOp::containsElement: return text.compare(node.needleText, Qt::CaseInsensitive) == 0;
    case ConditionOp::notEquals: return text.compare(node.needleText, Qt::CaseInsensitive) != 0;
    case ConditionOp::contains: return text.contains(node.needleText, Qt::CaseInsensitive);
    case ConditionOp::startsWith: return text.startsWith(node.needleText, Qt::CaseInsensitive);
    case ConditionOp::endsWith: return text.endsWith(node.needleText, Qt::CaseInsensitive);
    case ConditionOp::oneOf: return node.needleTexts.contains(text, Qt::CaseInsensitive);
    default: return false;
    }
}

bool evaluate(Run &run, const CompiledNode &node, const RecordView &record, ObjectId id)
{
    switch (node.type) {
    case CompiledNode::Type::all:
        for (const auto &child : node.children) {
            if (!evaluate(run, child, record, id))
                return false;
        }
        return true;
    case CompiledNode::Type::any:
        for (const auto &child : node.children) {
            if (evaluate(run, child, record, id))
                return true;
        }
        return false;
    case CompiledNode::Type::integer: {
        qint64 value = 0;
        return record.readLong(node.slot, value) && compareInteger(node, value);
    }
    case CompiledNode::Type::boolean: {
        bool value = false;
        if (!record.readBool(node.slot, value))
            return false;
        return node.op == ConditionOp::equals ? value == (node.integer1 != 0) : value != (node.integer1 != 0);
    }
    case CompiledNode::Type::real: {
        double value = 0;
        return record.readDouble(node.slot, value) && compareReal(node, value);
    }
    case CompiledNode::Type::text: {
        std::string_view value;
        return record.readString(node.slot, value) && matchText(node, value, node.op);
    }
    case CompiledNode::Type::textList: {
        quint32 count = 0;
        std::size_t elements = 0;
        if (!record.readVector(node.slot, count, elements))
            return false;
        for (quint32 i = 0; i < count; ++i) {
            if (matchText(node, record.vectorElement(elements, i), ConditionOp::containsElement))
                return true;
        }
        return false;
    }
    case CompiledNode::Type::null: {
        if (node.isRelation) {
            // A relation without a target holds 0; both forms mean "no target".
            qint64 value = 0;
            const bool none = !record.readLong(node.slot, value) || value == 0;
            return none == node.wantNull;
        }
        return record.has(node.slot) != node.wantNull;
    }
    case CompiledNode::Type::linkToOne: {
        qint64 target = 0;
        if (!record.readLong(node.slot, target) || target == 0)
            return false;
        const auto &set = linkSet(run, node);
        return std::binary_search(set.begin(), set.end(), target);
    }
    case CompiledNode::Type::linkToMany: {
        const auto &set = linkSet(run, node);
        return std::binary_search(set.begin(), set.end(), id);
    }
    }
    return false;
}

// ---- index use

// Appends the ids under one key, in id order; the ids are fixed-size duplicates, read a page
// at a time.
void collectKey(Txn &txn, MDB_dbi dbi, quint64 key, std::vector<ObjectId> &out)
{
    char bytes[8];
    writeBigEndian(key, bytes);
    Cursor cursor(txn, dbi);
    MDB_val k{8, bytes};
    MDB_val d;
    if (!cursor.get(k, d, MDB_SET_KEY))
        return;
    bool more = cursor.get(k, d, MDB_GET_MULTIPLE);
    while (more) {
        const auto *p = static_cast<const char *>(d.mv_data);
        for (std::size_t i = 0; i + 8 <= d.mv_size; i += 8)
            out.push_back(ObjectId(readBigEndian(p + i)));
        more = cursor.get(k, d, MDB_NEXT_MULTIPLE);
    }
}

void collectRange(Txn &txn, MDB_dbi dbi, quint64 low, quint64 high, std::vector<ObjectId> &out)
{
    char bytes[8];
    writeBigEndian(low, bytes);
    Cursor cursor(txn, dbi);
    MDB_val k{8, bytes};
    MDB_val d;
    bool more = cursor.get(k, d, MDB_SET_RANGE);
    while (more && k.mv_size == 8 && readBigEndian(k.mv_data) <= high) {
        out.push_back(ObjectId(readBigEndian(d.mv_data)));
        more = cursor.get(k, d, MDB_NEXT);
    }
}

void sortUnique(std::vector<ObjectId> &ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

enum class PlanKind { none, selective, range };

// The ids an index gives for one condition. exact: the index answers the condition alone.
PlanKind planOf(Run &run, const CompiledNode &node, std::vector<ObjectId> &ids, bool &exact)
{
    exact = false;
    if (node.type == CompiledNode::Type::linkToMany) {
        ids = linkSet(run, node);
        exact = true;
        return PlanKind::selective;
    }
    if (node.type == CompiledNode::Type::linkToOne) {
        if (!node.index)
            return PlanKind::none;
        const auto &targets = linkSet(run, node);
        if (targets.size() > 4096)
            return PlanKind::none;
        for (ObjectId target : targets)
            collectKey(run.txn, node.index->dbi, indexKeyOfInteger(target), ids);
        sortUnique(ids);
        exact = true;
        return PlanKind::selective;
    }
    if (node.isId && node.type == CompiledNode::Type::integer
        && (node.op == ConditionOp::equals || node.op == ConditionOp::oneOf)) {
        ids = node.op == ConditionOp::equals ? std::vector<ObjectId>{node.integer1} : node.integers;
        sortUnique(ids);
        return PlanKind::selective;   // the records still show which ids exist
    }
    if (!node.index)
        return PlanKind::none;
    const IndexInfo &index = *node.index;
    if (node.type == CompiledNode::Type::text) {
        if (node.cs != Qt::CaseSensitive || (node.op != ConditionOp::equals && node.op != ConditionOp::oneOf))
            return PlanKind::none;
        if (node.op == ConditionOp::equals) {
            collectKey(run.txn, index.dbi, hash64(node.needle), ids);
        } else {
            for (const auto &needle : node.needles)
                collectKey(run.txn, index.dbi, hash64(needle), ids);
        }
        sortUnique(ids);
        return PlanKind::selective;   // hashes: the records decide
    }
    if (node.type != CompiledNode::Type::integer && node.type != CompiledNode::Type::boolean)
        return PlanKind::none;
    const auto indexed = [&](qint64 value) { return !(index.skipZero && value == 0); };
    switch (node.op) {
    case ConditionOp::equals:
        if (!indexed(node.integer1))
            return PlanKind::none;
        collectKey(run.txn, index.dbi, indexKeyOfInteger(node.integer1), ids);
        exact = true;
        return PlanKind::selective;   // one key: in id order already
    case ConditionOp::oneOf:
        for (qint64 value : node.integers) {
            if (!indexed(value))
                return PlanKind::none;
        }
        for (qint64 value : node.integers)
            collectKey(run.txn, index.dbi, indexKeyOfInteger(value), ids);
        sortUnique(ids);
        exact = true;
        return PlanKind::selective;
    case ConditionOp::between:
    case ConditionOp::greater:
    case ConditionOp::greaterOrEqual:
    case ConditionOp::less:
    case ConditionOp::lessOrEqual: {
        if (node.type != CompiledNode::Type::integer)
            return PlanKind::none;
        constexpr qint64 kMin = std::numeric_limits<qint64>::min();
        constexpr qint64 kMax = std::numeric_limits<qint64>::max();
        qint64 low = kMin;
        qint64 high = kMax;
        switch (node.op) {
        case ConditionOp::between: low = node.integer1; high = node.integer2; break;
        case ConditionOp::greater:
            if (node.integer1 == kMax)
                return PlanKind::selective;   // nothing matches
            low = node.integer1 + 1;
            break;
        case ConditionOp::greaterOrEqual: low = node.integer1; break;
        case ConditionOp::less:
            if (node.integer1 == kMin)
                return PlanKind::selective;
            high = node.integer1 - 1;
            break;
        default: high = node.integer1; break;
        }
        if (low > high)
            return PlanKind::selective;
        // Zero has no entry in a partial index, so the range must not hold it.
        if (index.skipZero && low <= 0 && high >= 0)
            return PlanKind::none;
        collectRange(run.txn, index.dbi, indexKeyOfInteger(low), indexKeyOfInteger(high), ids);
        sortUnique(ids);
        exact = true;
        return PlanKind::range;
    }
    default:
        return PlanKind::none;
    }
}

std::vector<ObjectId> intersect(const std::vector<ObjectId> &a, const std::vector<ObjectId> &b)
{
    std::vector<ObjectId> out;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

// The candidates of the whole condition, or nothing when it needs a full scan. exact: no
// record needs testing.
std::optional<std::vector<ObjectId>> candidates(Run &run, bool &exact)
{
    const CompiledNode &root = run.query.root;
    std::vector<const CompiledNode *> parts;
    if (root.type == CompiledNode::Type::all)
        for (const auto &child : root.children)
            parts.push_back(&child);
    else
        parts.push_back(&root);
    if (parts.empty())
        return std::nullopt;

    std::optional<std::vector<ObjectId>> selective;
    std::optional<std::vector<ObjectId>> range;
    bool allExact = true;
    for (const CompiledNode *part : parts) {
        std::vector<ObjectId> ids;
        bool partExact = false;
        const PlanKind kind = planOf(run, *part, ids, partExact);
        if (kind == PlanKind::none) {
            allExact = false;
            continue;
        }
        auto &target = kind == PlanKind::selective ? selective : range;
        target = target ? intersect(*target, ids) : std::move(ids);
        allExact = allExact && partExact;
    }
    if (selective && range) {
        exact = allExact;
        return intersect(*selective, *range);
    }
    if (selective || range) {
        exact = allExact;
        return selective ? selective : range;
    }
    return std::nullopt;
}

// Calls sink with every match in id order until it returns false. The record view is
// empty when the match needed no record and needRecord is false.
template <class Sink>
void forEachMatch(Run &run, bool needRecord, Sink &&sink)
{
    const CompiledQuery &query = run.query;
    EntityInfo &entity = *query.entity;
    StoreState &state = run.txn.state;
    if (query.hasCondition) {
        bool exact = false;
        if (auto ids = candidates(run, exact)) {
            for (ObjectId id : *ids) {
                if (exact && !needRecord) {
                    if (!sink(id, QByteArrayView()))
                        return;
                    continue;
                }
                const auto record = state.getRecord(run.txn, entity, id);
                if (!record)
                    continue;
                const QByteArrayView bytes = viewOf(*record);
                if (!exact && !evaluate(run, query.root, RecordView(bytes), id))
                    continue;
                if (!sink(id, bytes))
                    return;
            }
            return;
        }
    }
    Cursor cursor(run.txn, entity.data);
    MDB_val k;
    MDB_val d;
    bool more = cursor.get(k, d, MDB_FIRST);
    while (more) {
        const ObjectId id = ObjectId(readBigEndian(k.mv_data));
        const QByteArrayView bytes = viewOf(d);
        if (!query.hasCondition || evaluate(run, query.root, RecordView(bytes), id)) {
            if (!sink(id, bytes))
                return;
        }
        more = cursor.get(k, d, MDB_NEXT);
    }
}

std::vector<ObjectId> matchingIds(Txn &txn, const CompiledQuery &query)
{
    Run run(txn, query);
    std::vector<ObjectId> ids;
    forEachMatch(run, false, [&](ObjectId id, QByteArrayView) {
        ids.push_back(id);
        return true;
    });
    return ids;
}

// ---- ordering

struct SortValue {
    bool null = true;
    qint64 integer = 0;
    double real = 0;
    std::string_view text;
    QString folded;
};

SortValue sortValueOf(const CompiledOrder &order, const RecordView &record)
{
    SortValue value;
    switch (order.type) {
    case PropertyType::Long:
    case PropertyType::Relation:
        value.null = !record.readLong(order.slot, value.integer);
        break;
    case PropertyType::Bool: {
        bool flag = false;
        value.null = !record.readBool(order.slot, flag);
        value.integer = flag ? 1 : 0;
        break;
    }
    case PropertyType::Double:
        value.null = !record.readDouble(order.slot, value.real);
        break;
    case PropertyType::String:
        value.null = !record.readString(order.slot, value.text);
        if (!value.null && !(order.flags & unsigned(OrderFlag::caseSensitive)))
            value.folded = textFromUtf8(value.text).toCaseFolded();
        break;
    case PropertyType::StringVector:
        break;
    }
    if (value.null && (order.flags & unsigned(OrderFlag::nullsAsZero))) {
        value.null = false;
        value.integer = 0;
        value.real = 0;
    }
    return value;
}

int compareSortValues(const CompiledOrder &order, const SortValue &a, const SortValue &b)
{
    const bool descending = order.flags & unsigned(OrderFlag::descending);
    if (a.null || b.null) {
        if (a.null && b.null)
            return 0;
        if (order.flags & unsigned(OrderFlag::nullsLast))
            return a.null ? 1 : -1;
        const int result = a.null ? -1 : 1;   // null orders before every value
        return descending ? -result : result;
    }
    int result = 0;
    switch (order.type) {
    case PropertyType::Long:
    case PropertyType::Relation:
    case PropertyType::Bool:
        result = a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
        break;
    case PropertyType::Double:
        result = a.real < b.real ? -1 : a.real > b.real ? 1 : 0;
        break;
    case PropertyType::String:
        if (!(order.flags & unsigned(OrderFlag::caseSensitive)))
            result = a.folded.compare(b.folded);
        if (result == 0)
            result = a.text.compare(b.text);
        result = result < 0 ? -1 : result > 0 ? 1 : 0;
        break;
    case PropertyType::StringVector:
        break;
    }
    return descending ? -result : result;
}

struct Row {
    ObjectId id;
    QByteArrayView record;
};

// The matches in the query's order, only as far as offset + limit when limited.
std::vector<Row> orderedRows(Run &run, quint64 offset, quint64 limit)
{
    const auto &orders = run.query.orders;
    std::vector<Row> rows;
    std::vector<SortValue> values;
    forEachMatch(run, true, [&](ObjectId id, QByteArrayView record) {
        rows.push_back(Row{id, record});
        const RecordView view(record);
        for (const auto &order : orders)
            values.push_back(sortValueOf(order, view));
        return true;
    });
    std::vector<quint32> positions(rows.size());
    std::iota(positions.begin(), positions.end(), 0u);
    const auto less = [&](quint32 a, quint32 b) {
        for (std::size_t k = 0; k < orders.size(); ++k) {
            const int result = compareSortValues(orders[k], values[a * orders.size() + k], values[b * orders.size() + k]);
            if (result != 0)
                return result < 0;
        }
        return rows[a].id < rows[b].id;
    };
    std::size_t wanted = positions.size();
    if (limit != 0)
        wanted = std::size_t(std::min<quint64>(positions.size(), offset + limit));
    if (wanted < positions.size())
        std::partial_sort(positions.begin(), positions.begin() + qsizetype(wanted), positions.end(), less);
    else
        std::sort(positions.begin(), positions.end(), less);
    std::vector<Row> out;
    for (std::size_t i = std::size_t(std::min<quint64>(offset, wanted)); i < wanted; ++i)
        out.push_back(rows[positions[i]]);
    return out;
}

} // namespace

std::shared_ptr<const CompiledQuery> compileQuery(StoreState &state, const EntityBindingBase &binding,
                                                  const ConditionPtr &condition, const std::vector<OrderSpec> &orders)
{
    return compileOn(state, state.entityOf(binding), condition, orders);
}

void queryFind(StoreState &state, const CompiledQuery &query, quint64 offset, quint64 limit, const RecordVisitor &visit)
{
    state.withRead([&](Txn &txn) {
        Run run(txn, query);
        if (!query.orders.empty()) {
            for (const Row &row : orderedRows(run, offset, limit))
                visit(row.record);
            return;
        }
        quint64 skipped = 0;
        quint64 taken = 0;
        forEachMatch(run, true, [&](ObjectId, QByteArrayView record) {
            if (skipped < offset) {
                ++skipped;
                return true;
            }
            visit(record);
            ++taken;
            return limit == 0 || taken < limit;
        });
    });
}

std::vector<ObjectId> queryFindIds(StoreState &state, const CompiledQuery &query, quint64 offset, quint64 limit)
{
    return state.withRead([&](Txn &txn) {
        Run run(txn, query);
        std::vector<ObjectId> ids;
        if (!query.orders.empty()) {
            for (const Row &row : orderedRows(run, offset, limit))
                ids.push_back(row.id);
            return ids;
        }
        quint64 skipped = 0;
        forEachMatch(run, false, [&](ObjectId id, QByteArrayView) {
            if (skipped < offset) {
                ++skipped;
                return true;
            }
            ids.push_back(id);
            return limit == 0 || ids.size() < limit;
        });
        return ids;
    });
}

quint64 queryCount(StoreState &state, const CompiledQuery &query)
{
    return state.withRead([&](Txn &txn) {
        if (!query.hasCondition) {
            MDB_stat stat;
            check(mdb_stat(txn.txn, query.entity->data, &stat), "count records", &txn);
            return quint64(stat.ms_entries);
        }
        Run run(txn, query);
        quint64 count = 0;
        forEachMatch(run, false, [&](ObjectId, QByteArrayView) {
            ++count;
            return true;
        });
        return count;
    });
}

quint64 queryRemove(StoreState &state, const CompiledQuery &query)
{
    return state.withWrite([&](Txn &txn) {
        const std::vector<ObjectId> ids = matchingIds(txn, query);
        quint64 removed = 0;
        for (ObjectId id : ids) {
            if (removeOne(txn, *query.entity, id))
                ++removed;
        }
        return removed;
    });
}

} // namespace dv::detail
