// Queries: condition trees compiled against the model and tested on the stored records,
// with an index where one fits; only the rows returned are decoded.

#include "objectdb/BoxOperations.h"
#include "objectdb/ConditionNode.h"
#include "objectdb/RecordView.h"

#include <algorithm>
#include <array>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cmath>
#include <cstring>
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
    bool needleFoldedFromOthers = false;   // an ASCII needle with k or s, which other letters fold to
    bool needleCaseless = false;           // no character of the needle has case
    QString needleText;
    Qt::CaseSensitivity cs = Qt::CaseSensitive;
    std::vector<std::string> needles;       // sorted, for oneOf
    QStringList needleTexts;
    bool wantNull = false;
    const IndexInfo *index = nullptr;
    const OrderIndexInfo *orderIndex = nullptr;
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

// Whether the needle's bytes lie in the text. The search jumps from one place of the needle's
// first byte that continues a character to the next: a Persian text shares its letters' few
// lead bytes between them, where memchr would stop at every other byte.
bool containsBytes(std::string_view text, std::string_view needle)
{
    if (needle.empty())
        return true;
    if (needle.size() > text.size())
        return false;
    std::size_t probe = 0;
    while (probe < needle.size() && (static_cast<unsigned char>(needle[probe]) & 0xC0) != 0x80)
        ++probe;
    if (probe == needle.size())
        probe = 0;
    const char *const data = text.data();
    const std::size_t starts = text.size() - needle.size() + 1;
    std::size_t start = 0;
    while (start < starts) {
        const void *hit = std::memchr(data + start + probe, needle[probe], starts - start);
        if (!hit)
            return false;
        const std::size_t at = std::size_t(static_cast<const char *>(hit) - data) - probe;
        if (std::memcmp(data + at, needle.data(), needle.size()) == 0)
            return true;
        start = at + 1;
    }
    return false;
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

// Whether no character of the text has case or is what another character folds to.
bool isCaseless(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return isCaselessUnit(c.unicode()); });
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
        if (property->model.type == PropertyType::StringVector || !handleFits(order.kind, property->model.type)) {
            badQuery(QStringLiteral("the property %1 of %2 cannot order this query")
                         .arg(property->model.name, entity.binding->entity().name));
        }
        query->orders.push_back(CompiledOrder{order.propertyId - 1, property->model.type, order.flags});
    }
    return query;
}

// An OR of exact element tests of one list, as of a contact's roles, reads the list once:
// its elements are looked up among every tested value.
void mergeElementTests(CompiledNode &any)
{
    const auto mergeable = [](const CompiledNode &node) {
        return node.type == CompiledNode::Type::textList && node.cs == Qt::CaseSensitive
            && (node.op == ConditionOp::containsElement || node.op == ConditionOp::oneOf);
    };
    std::vector<CompiledNode> kept;
    for (CompiledNode &child : any.children) {
        auto same = std::find_if(kept.begin(), kept.end(), [&](const CompiledNode &other) {
            return mergeable(other) && mergeable(child) && other.slot == child.slot;
        });
        if (same == kept.end()) {
            kept.push_back(std::move(child));
            continue;
        }
        for (CompiledNode *node : {&*same, &child}) {
            if (node->op == ConditionOp::containsElement) {
                node->needles = {node->needle};
                node->op = ConditionOp::oneOf;
            }
        }
        same->needles.insert(same->needles.end(), child.needles.begin(), child.needles.end());
        std::sort(same->needles.begin(), same->needles.end());
    }
    any.children = std::move(kept);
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
        if (!node.all)
            mergeElementTests(out);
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
    if (!handleFits(node.kind, model.type)) {
        badQuery(QStringLiteral("the property %1 of %2 has type code %3, which this condition does not fit")
                     .arg(model.name, entityName)
                     .arg(int(model.type)));
    }
    out.slot = model.property.id - 1;
    out.propertyType = model.type;
    out.isId = model.isId();
    out.isRelation = model.type == PropertyType::Relation;
    out.index = entity.indexOf(model.property.id);
    out.orderIndex = entity.orderIndexOf(model.property.id);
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
        // Encoded in place: a lookup by a text builds its query each time.
        out.needle.resize(utf8Length(node.text));
        encodeUtf8(node.text, out.needle.data());
        out.needleAscii = isAscii(out.needle);
        out.needleText = node.text;
        if (out.cs == Qt::CaseInsensitive && out.needleAscii) {
            out.needle = asciiLowered(out.needle);
            out.needleFoldedFromOthers = out.needle.find_first_of("ks") != std::string::npos;
        }
        out.needleCaseless = out.cs == Qt::CaseInsensitive && isCaseless(node.text);
        out.needles.reserve(std::size_t(node.texts.size()));
        for (const QString &text : node.texts) {
            std::string &needle = out.needles.emplace_back(utf8Length(text), '\0');
            encodeUtf8(text, needle.data());
        }
        std::sort(out.needles.begin(), out.needles.end());
        out.needleTexts = node.texts;
    }
    return out;
}

// ---- evaluation

// A key of a value index (8 bytes) or of an order index (9 bytes, or 1 for null).
struct IndexKey {
    char bytes[9];
    std::size_t size = 8;

    static IndexKey value(quint64 key)
    {
        IndexKey out;
        writeBigEndian(key, out.bytes);
        return out;
    }
    static IndexKey order(const OrderKey &key)
    {
        IndexKey out;
        key.write(out.bytes);
        out.size = key.size();
        return out;
    }
    MDB_val val() { return MDB_val{size, bytes}; }
};

// How one part of an AND can narrow the candidates before any record is read.
struct Access {
    // all: every stored object meets the part (such as id > 0); anyOf: an OR of parts that
    // indexes answer, the union of their ids.
    enum class Kind { none, all, ids, keys, range, anyOf };
    Kind kind = Kind::none;
    bool exact = false;             // the index answers the part alone
    std::vector<ObjectId> ids;      // ids: known already, sorted
    MDB_dbi dbi = 0;
    std::vector<IndexKey> keys;     // keys: the ids under these keys
    IndexKey low;                   // range: the ids under the keys from low to high
    IndexKey high;
    std::vector<Access> parts;      // anyOf
    quint64 estimate = 0;           // how many ids it gives, once counted; a range's is not known
    bool counted = false;
    std::optional<quint64> rangeEstimate;   // a range's, when its keys are few
    bool rangeCounted = false;
    // Names the ids of keys (or a union of keys) among the queries of one read transaction;
    // empty when they are not shared.
    std::string shareKey;
    bool settled = false;           // the candidates meet the part: no record tests it
};

struct Run {
    Txn &txn;
    const CompiledQuery &query;
    std::vector<std::optional<std::vector<ObjectId>>> linkSets;
    std::optional<std::vector<Access>> accesses;
    quint64 recordsRead = 0;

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
        case ConditionOp::contains: return containsBytes(value, node.needle);
        case ConditionOp::startsWith: return value.substr(0, node.needle.size()) == node.needle;
        case ConditionOp::endsWith:
            return value.size() >= node.needle.size() && value.substr(value.size() - node.needle.size()) == node.needle;
        case ConditionOp::oneOf:
            return std::binary_search(node.needles.begin(), node.needles.end(), std::string(value));
        default: return false;
        }
    }
    const bool asciiValue = isAscii(value);
    if (op == ConditionOp::contains && (node.needleCaseless || node.needleAscii) && (asciiValue || isValidUtf8(value))) {
        // A needle of characters without case, which no other character folds to, is found
        // as its bytes are. An ASCII needle meets only the ASCII characters of a text, which
        // its UTF-8 holds as they are, and the two other letters that fold to ASCII ones:
        // the long s and the Kelvin sign. Only a text that holds one of those needs decoding
        // (as does one that is not UTF-8, whose decoding reports the damage).
        if (node.needleCaseless)
            return containsBytes(value, node.needle);
        if (asciiContainsCi(value, node.needle))
            return true;
        if (asciiValue || !node.needleFoldedFromOthers
            || (value.find("\xC5\xBF") == std::string_view::npos && value.find("\xE2\x84\xAA") == std::string_view::npos))
            return false;
    }
    if (node.needleAscii && op != ConditionOp::oneOf && asciiValue) {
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
            const std::string_view element = record.vectorElement(elements, i);
            if (node.op == ConditionOp::oneOf ? std::binary_search(node.needles.begin(), node.needles.end(), element)
                                              : matchText(node, element, ConditionOp::containsElement))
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
void collectKey(Txn &txn, MDB_dbi dbi, IndexKey key, std::vector<ObjectId> &out)
{
    Cursor cursor(txn, dbi);
    MDB_val k = key.val();
    MDB_val d;
    if (!cursor.get(k, d, MDB_SET_KEY))
        return;
    std::size_t entries = 0;
    check(mdb_cursor_count(cursor.handle(), &entries), "count an index key");
    if (entries == 1) {
        // Most keys of a unique index: the one id is in hand already.
        out.push_back(ObjectId(readBigEndian(d.mv_data)));
        return;
    }
    bool more = cursor.get(k, d, MDB_GET_MULTIPLE);
    while (more) {
        const auto *p = static_cast<const char *>(d.mv_data);
        for (std::size_t i = 0; i + 8 <= d.mv_size; i += 8)
            out.push_back(ObjectId(readBigEndian(p + i)));
        more = cursor.get(k, d, MDB_NEXT_MULTIPLE);
    }
}

quint64 countKey(Txn &txn, MDB_dbi dbi, IndexKey key)
{
    Cursor cursor(txn, dbi);
    MDB_val k = key.val();
    MDB_val d;
    if (!cursor.get(k, d, MDB_SET_KEY))
        return 0;
    std::size_t entries = 0;
    check(mdb_cursor_count(cursor.handle(), &entries), "count an index key");
    return quint64(entries);
}

// Appends the ids under the keys from low to high, both included, a page of ids at a time;
// gives up and returns false once more than cap ids came (cap 0: no cap).
bool collectRange(Txn &txn, MDB_dbi dbi, IndexKey low, const IndexKey &high, std::size_t cap, std::vector<ObjectId> &out)
{
    Cursor cursor(txn, dbi);
    MDB_val k = low.val();
    MDB_val d;
    const QByteArrayView last(high.bytes, qsizetype(high.size));
    bool more = cursor.get(k, d, MDB_SET_RANGE);
    while (more && viewOf(k) <= last) {
        std::size_t entries = 0;
        check(mdb_cursor_count(cursor.handle(), &entries), "count an index key");
        // A key with one id has no page of duplicates; LMDB 0.9 may then hand back the page
        // of the key visited before.
        if (entries == 1) {
            out.push_back(ObjectId(readBigEndian(d.mv_data)));
        } else {
            bool page = cursor.get(k, d, MDB_GET_MULTIPLE);
            while (page) {
                const auto *p = static_cast<const char *>(d.mv_data);
                for (std::size_t i = 0; i + 8 <= d.mv_size; i += 8)
                    out.push_back(ObjectId(readBigEndian(p + i)));
                page = cursor.get(k, d, MDB_NEXT_MULTIPLE);
            }
        }
        if (cap != 0 && out.size() > cap)
            return false;
        more = cursor.get(k, d, MDB_NEXT_NODUP);
    }
    return true;
}

// How many ids the keys from low to high hold, when they are at most maxKeys keys; a range
// over more keys than that is left uncounted (nullopt).
std::optional<quint64> countRange(Txn &txn, MDB_dbi dbi, IndexKey low, const IndexKey &high, std::size_t maxKeys)
{
    Cursor cursor(txn, dbi);
    MDB_val k = low.val();
    MDB_val d;
    const QByteArrayView last(high.bytes, qsizetype(high.size));
    quint64 total = 0;
    std::size_t keys = 0;
    bool more = cursor.get(k, d, MDB_SET_RANGE);
    while (more && viewOf(k) <= last) {
        if (++keys > maxKeys)
            return std::nullopt;
        std::size_t entries = 0;
        check(mdb_cursor_count(cursor.handle(), &entries), "count an index key");
        total += entries;
        more = cursor.get(k, d, MDB_NEXT_NODUP);
    }
    return total;
}

// Marks ascending ids into a bitmap, gathering the bits of one word in a register.
struct Marking {
    quint64 *words;
    std::size_t size;   // in words
    quint64 first;
    std::size_t word = 0;
    quint64 bits = 0;

    void one(quint64 id)
    {
        const quint64 at = id - first;
        if (at / 64 >= size)
            return;
        const std::size_t w = std::size_t(at / 64);
        if (w != word) {
            words[word] |= bits;
            word = w;
            bits = 0;
        }
        bits |= quint64(1) << (at % 64);
    }
    void flush()
    {
        if (bits != 0)
            words[word] |= bits;
        bits = 0;
    }

#if defined(__x86_64__)
    // Four stored ids a step while all four fall in one word of the bitmap, as they mostly do
    // in a broad key; any others one by one. Returns how many ids it took.
    __attribute__((target("avx2"))) std::size_t fourAtATime(const char *ids, std::size_t count)
    {
        const __m256i reverse = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3,
                                                 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
        const __m256i base = _mm256_set1_epi64x(qint64(first));
        const __m256i oneBit = _mm256_set1_epi64x(1);
        const __m256i low6 = _mm256_set1_epi64x(63);
        std::size_t i = 0;
        for (; i + 4 <= count; i += 4) {
            const __m256i stored = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(ids + 8 * i));
            const __m256i at = _mm256_sub_epi64(_mm256_shuffle_epi8(stored, reverse), base);
            const __m256i w = _mm256_srli_epi64(at, 6);
            const __m256i w0 = _mm256_permute4x64_epi64(w, 0);
            const quint64 first4 = quint64(_mm256_extract_epi64(w, 0));
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi64(w, w0)) != -1 || first4 >= size) {
                for (std::size_t j = i; j < i + 4; ++j)
                    one(readBigEndian(ids + 8 * j));
                continue;
            }
            const __m256i masks = _mm256_sllv_epi64(oneBit, _mm256_and_si256(at, low6));
            const __m128i halves = _mm_or_si128(_mm256_castsi256_si128(masks), _mm256_extracti128_si256(masks, 1));
            const quint64 mask = quint64(_mm_cvtsi128_si64(halves)) | quint64(_mm_extract_epi64(halves, 1));
            if (std::size_t(first4) != word) {
                words[word] |= bits;
                word = std::size_t(first4);
                bits = 0;
            }
            bits |= mask;
        }
        return i;
    }
#endif
};

// Ids are mostly dense, so a bitmap over their span sorts and intersects them in one pass
// where a comparison sort or a merge would branch on every id. It is used when the span is
// small beside the number of ids.
class IdBitmap {
public:
    // Covers first … last; false when that span is too wide for count ids.
    bool cover(ObjectId first, ObjectId last, std::size_t count)
    {
        if (last < first || (quint64(last) - quint64(first)) / 64 > 4 * quint64(count) + 64)
            return false;
        m_first = first;
        m_words.assign(std::size_t((quint64(last) - quint64(first)) / 64 + 1), 0);
        return true;
    }
    void mark(ObjectId id)
    {
        if (id < m_first)
            return;
        const quint64 at = quint64(id) - quint64(m_first);
        if (at / 64 < m_words.size())
            m_words[std::size_t(at / 64)] |= quint64(1) << (at % 64);
    }
    // Marks count ids stored as 8 big-endian bytes each, as an index holds them. In
    // ascending order, as they are there, the ids of one word gather in a register: marking
    // them one by one in memory would wait on the store of the one before.
    void markStored(const char *ids, std::size_t count)
    {
        if (m_words.empty())
            return;
        Marking marking{m_words.data(), m_words.size(), quint64(m_first)};
        std::size_t i = 0;
#if defined(__x86_64__)
        // A broad key holds tens of thousands of ids; four at a time where the processor can.
        static const bool wide = __builtin_cpu_supports("avx2");
        if (wide)
            i = marking.fourAtATime(ids, count);
#endif
        for (; i < count; ++i)
            marking.one(readBigEndian(ids + 8 * i));
        marking.flush();
    }
    bool marked(ObjectId id) const
    {
        if (id < m_first)
            return false;
        const quint64 at = quint64(id) - quint64(m_first);
        return at / 64 < m_words.size() && (m_words[std::size_t(at / 64)] >> (at % 64)) & 1;
    }
    // The marked ids, in order.
    void appendMarked(std::vector<ObjectId> &out) const
    {
        for (std::size_t w = 0; w < m_words.size(); ++w) {
            quint64 word = m_words[w];
            while (word) {
                out.push_back(ObjectId(quint64(m_first) + w * 64 + quint64(__builtin_ctzll(word))));
                word &= word - 1;
            }
        }
    }

private:
    ObjectId m_first = 0;
    std::vector<quint64> m_words;
};

void sortUnique(std::vector<ObjectId> &ids)
{
    if (ids.size() > 64) {
        const auto [low, high] = std::minmax_element(ids.begin(), ids.end());
        IdBitmap bitmap;
        if (bitmap.cover(*low, *high, ids.size())) {
            for (ObjectId id : ids)
                bitmap.mark(id);
            ids.clear();
            bitmap.appendMarked(ids);
            return;
        }
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

// The ids of set (sorted, unique) that ids holds too; ids in any order, repeats allowed.
std::vector<ObjectId> keepListed(const std::vector<ObjectId> &set, std::vector<ObjectId> ids, bool idsSorted)
{
    std::vector<ObjectId> out;
    if (set.empty() || ids.empty())
        return out;
    IdBitmap bitmap;
    if (bitmap.cover(set.front(), set.back(), set.size() + ids.size())) {
        for (ObjectId id : ids)
            bitmap.mark(id);
        out.resize(set.size());
        std::size_t n = 0;
        for (ObjectId id : set) {
            out[n] = id;
            n += bitmap.marked(id) ? 1 : 0;
        }
        out.resize(n);
        return out;
    }
    if (!idsSorted)
        sortUnique(ids);
    std::set_intersection(set.begin(), set.end(), ids.begin(), ids.end(), std::back_inserter(out));
    return out;
}

// The integer bounds of a comparison, both included; false when nothing can match.
bool integerBounds(const CompiledNode &node, qint64 &low, qint64 &high)
{
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    low = kMin;
    high = kMax;
    switch (node.op) {
    case ConditionOp::between: low = node.integer1; high = node.integer2; break;
    case ConditionOp::greater:
        if (node.integer1 == kMax)
            return false;
        low = node.integer1 + 1;
        break;
    case ConditionOp::greaterOrEqual: low = node.integer1; break;
    case ConditionOp::less:
        if (node.integer1 == kMin)
            return false;
        high = node.integer1 - 1;
        break;
    case ConditionOp::lessOrEqual: high = node.integer1; break;
    default: return false;
    }
    return low <= high;
}

bool isRange(ConditionOp op)
{
    return op == ConditionOp::between || op == ConditionOp::greater || op == ConditionOp::greaterOrEqual
           || op == ConditionOp::less || op == ConditionOp::lessOrEqual;
}

Access nothingMatches()
{
    Access access;
    access.kind = Access::Kind::ids;
    access.exact = true;
    return access;
}

// The order keys of a range of doubles, false when a NaN bound admits nothing. A NaN's key
// lies beyond the infinity of its sign: bounded by the infinities, the keys of a range hold
// exactly the values the comparison admits.
bool realOrderBounds(const CompiledNode &node, OrderKey &low, OrderKey &high)
{
    if (std::isnan(node.real1) || (node.op == ConditionOp::between && std::isnan(node.real2)))
        return false;
    low = orderKeyOfDouble(-std::numeric_limits<double>::infinity());
    high = orderKeyOfDouble(std::numeric_limits<double>::infinity());
    switch (node.op) {
    case ConditionOp::between: low = orderKeyOfDouble(node.real1); high = orderKeyOfDouble(node.real2); break;
    case ConditionOp::greater: low = orderKeyOfDouble(node.real1); ++low.value; break;
    case ConditionOp::greaterOrEqual: low = orderKeyOfDouble(node.real1); break;
    case ConditionOp::less: high = orderKeyOfDouble(node.real1); --high.value; break;
    default: high = orderKeyOfDouble(node.real1); break;
    }
    return true;
}

// The keys of a value or order index that a number condition reads.
Access numberAccess(const CompiledNode &node)
{
    Access access;
    const bool integer = node.type == CompiledNode::Type::integer || node.type == CompiledNode::Type::boolean;
    const IndexInfo *index = integer ? node.index : nullptr;
    const OrderIndexInfo *order = node.orderIndex;
    if (!index && !order)
        return access;
    const auto keyOf = [&](qint64 value) {
        return index ? IndexKey::value(indexKeyOfInteger(value)) : IndexKey::order(orderKeyOfInteger(value));
    };
    const bool skipZero = index && index->skipZero;
    access.dbi = index ? index->dbi : order->dbi;
    if (node.type == CompiledNode::Type::real) {
        // Only an order index holds doubles. A stored NaN matches no comparison.
        if (!isRange(node.op))
            return access;
        OrderKey low;
        OrderKey high;
        if (!realOrderBounds(node, low, high) || high < low)
            return nothingMatches();
        access.kind = Access::Kind::range;
        access.exact = true;
        access.low = IndexKey::order(low);
        access.high = IndexKey::order(high);
        return access;
    }
    switch (node.op) {
    case ConditionOp::equals:
    case ConditionOp::oneOf: {
        const std::vector<qint64> values = node.op == ConditionOp::equals ? std::vector<qint64>{node.integer1} : node.integers;
        for (qint64 value : values) {
            if (skipZero && value == 0)
                return Access();   // zero has no entry in a partial index
            access.keys.push_back(keyOf(node.type == CompiledNode::Type::boolean ? (value != 0) : value));
        }
        access.kind = Access::Kind::keys;
        access.exact = true;
        return access;
    }
    default:
        break;
    }
    if (node.type != CompiledNode::Type::integer || !isRange(node.op))
        return Access();
    qint64 low = 0;
    qint64 high = 0;
    if (!integerBounds(node, low, high))
        return nothingMatches();
    if (skipZero && low <= 0 && high >= 0) {
        if (!order)
            return Access();
        index = nullptr;   // the order index holds the zeros too
        access.dbi = order->dbi;
    }
    access.kind = Access::Kind::range;
    access.exact = true;
    access.low = keyOf(low);
    access.high = keyOf(high);
    return access;
}

Access accessOf(Run &run, const CompiledNode &node);

// Names the ids of an exact access by keys among the queries of a read transaction.
std::string shareKeyOf(const Access &access)
{
    if (access.kind != Access::Kind::keys || !access.exact)
        return {};
    std::string key = "k" + std::to_string(access.dbi) + ":" + std::to_string(access.keys.size()) + ":";
    for (const IndexKey &part : access.keys) {
        key.push_back(char(part.size));
        key.append(part.bytes, part.size);
    }
    return key;
}

// An OR whose every part an index answers exactly is the union of the parts' ids, as for
// "label 3, none or 0" or "a price from 0, or none"; one part every object meets makes the
// whole such a part.
Access anyOfAccess(Run &run, const CompiledNode &node)
{
    Access access;
    std::string shareKey = "u" + std::to_string(node.children.size()) + ":";
    for (const auto &child : node.children) {
        Access part = accessOf(run, child);
        if (part.kind == Access::Kind::all)
            return part;
        if (part.kind == Access::Kind::none || !part.exact)
            return Access();
        if (part.shareKey.empty() || shareKey.empty())
            shareKey.clear();
        else
            shareKey += std::to_string(part.shareKey.size()) + ":" + part.shareKey;
        access.parts.push_back(std::move(part));
    }
    if (access.parts.empty())
        return Access();
    access.kind = Access::Kind::anyOf;
    access.exact = true;
    access.shareKey = std::move(shareKey);
    return access;
}

// The stored ids from low to high, read from the keys of the records, false past kIdRangeIds
// of them when bounded above: a window of ids (a slice of a long count) names its
// candidates without an index, where the other parts would read every id they hold at
// every slice.
constexpr std::size_t kIdRangeIds = 16384;

bool collectIdRange(Txn &txn, const EntityInfo &entity, qint64 low, qint64 high, std::vector<ObjectId> &out)
{
    Cursor records(txn, entity.data);
    IdKey first{quint64(std::max<qint64>(low, 1))};
    MDB_val k = first.val();
    MDB_val d;
    for (bool more = records.get(k, d, MDB_SET_RANGE); more; more = records.get(k, d, MDB_NEXT)) {
        if (k.mv_size != 8)
            continue;
        const quint64 id = readBigEndian(static_cast<const char *>(k.mv_data));
        if (id > quint64(high))
            break;
        // A range open above holds what is stored past its bound, which the walk reads
        // at the cost of the keys alone: it is never left to a test of every record.
        if (out.size() == kIdRangeIds && high != std::numeric_limits<qint64>::max()) {
            out.clear();
            return false;
        }
        out.push_back(ObjectId(id));
    }
    return true;
}

Access accessOf(Run &run, const CompiledNode &node)
{
    Access access;
    if (node.type == CompiledNode::Type::any) {
        return anyOfAccess(run, node);
    } else if (node.type == CompiledNode::Type::null) {
        // An order index keeps the objects without the field under its null key; a relation
        // without a target may hold 0 instead, which that key does not cover.
        if (!node.wantNull || node.isRelation || !node.orderIndex)
            return access;
        access.kind = Access::Kind::keys;
        access.exact = true;
        access.dbi = node.orderIndex->dbi;
        access.keys.push_back(IndexKey::order(OrderKey()));
    } else if (node.isId && node.type == CompiledNode::Type::integer && isRange(node.op)) {
        // Ids start at 1: a lower bound up to 1 with no upper one holds for every object.
        qint64 low = 0;
        qint64 high = 0;
        if (!integerBounds(node, low, high))
            return nothingMatches();
        if (low <= 1 && high == std::numeric_limits<qint64>::max()) {
            access.kind = Access::Kind::all;
            access.exact = true;
        } else if (collectIdRange(run.txn, *run.query.entity, low, high, access.ids)) {
            access.kind = Access::Kind::ids;
            access.exact = true;
        }
        return access;
    } else if (node.type == CompiledNode::Type::linkToMany) {
        access.kind = Access::Kind::ids;
        access.ids = linkSet(run, node);
        access.exact = true;
    } else if (node.type == CompiledNode::Type::linkToOne) {
        if (!node.index)
            return access;
        const auto &targets = linkSet(run, node);
        if (targets.size() > 4096)
            return access;
        for (ObjectId target : targets)
            collectKey(run.txn, node.index->dbi, IndexKey::value(indexKeyOfInteger(target)), access.ids);
        sortUnique(access.ids);
        access.kind = Access::Kind::ids;
        access.exact = true;
    } else if (node.isId && node.type == CompiledNode::Type::integer
               && (node.op == ConditionOp::equals || node.op == ConditionOp::oneOf)) {
        access.ids = node.op == ConditionOp::equals ? std::vector<ObjectId>{node.integer1} : node.integers;
        sortUnique(access.ids);
        access.kind = Access::Kind::ids;   // the records still show which ids exist
    } else if (node.type == CompiledNode::Type::text) {
        if (!node.index || node.cs != Qt::CaseSensitive || (node.op != ConditionOp::equals && node.op != ConditionOp::oneOf))
            return access;
        access.dbi = node.index->dbi;
        if (node.op == ConditionOp::equals) {
            access.keys.push_back(IndexKey::value(hash64(node.needle)));
        } else {
            for (const auto &needle : node.needles)
                access.keys.push_back(IndexKey::value(hash64(needle)));
        }
        access.kind = Access::Kind::keys;   // hashes: the records decide
    } else if (node.type == CompiledNode::Type::integer || node.type == CompiledNode::Type::boolean
               || node.type == CompiledNode::Type::real) {
        access = numberAccess(node);
    }
    access.shareKey = shareKeyOf(access);
    return access;
}

constexpr std::size_t kCountedKeys = 64;

// How many ids the part gives (a union: at most, a long list of keys: about); counted only
// when a plan compares parts.
quint64 estimateOf(Txn &txn, Access &access)
{
    if (!access.counted) {
        access.counted = true;
        access.estimate = access.ids.size();
        // Counting every key of a long list costs about what reading them does: a sample
        // spread over the list stands for it.
        const std::size_t keys = access.keys.size();
        const std::size_t counted = std::min(keys, kCountedKeys);
        quint64 sampled = 0;
        for (std::size_t i = 0; i < counted; ++i)
            sampled += countKey(txn, access.dbi, access.keys[i * keys / counted]);
        access.estimate += counted == keys ? sampled : quint64(double(sampled) * double(keys) / double(counted) + 0.5);
        for (Access &part : access.parts)
            access.estimate += estimateOf(txn, part);
    }
    return access.estimate;
}

// Whether estimateOf knows the size: not for a range, nor a union with one.
bool sizeKnown(const Access &access)
{
    if (access.kind == Access::Kind::range)
        return false;
    return std::all_of(access.parts.begin(), access.parts.end(), sizeKnown);
}

// How many ids a range gives, when its keys are few enough to count cheaply.
std::optional<quint64> rangeEstimateOf(Txn &txn, Access &access)
{
    constexpr std::size_t kCountedKeys = 256;
    if (!access.rangeCounted) {
        access.rangeCounted = true;
        access.rangeEstimate = countRange(txn, access.dbi, access.low, access.high, kCountedKeys);
    }
    return access.rangeEstimate;
}

// The parts of the condition that an AND joins, each with how an index can narrow it.
std::vector<Access> &accessesOf(Run &run)
{
    if (run.accesses)
        return *run.accesses;
    const CompiledNode &root = run.query.root;
    std::vector<Access> accesses;
    if (root.type == CompiledNode::Type::all) {
        for (const auto &child : root.children)
            accesses.push_back(accessOf(run, child));
    } else {
        accesses.push_back(accessOf(run, root));
    }
    run.accesses = std::move(accesses);
    return *run.accesses;
}

// How many objects the candidates of the condition are expected to hold, taking the
// narrowing parts as independent.
double candidateEstimate(Run &run, double entries, const std::vector<bool> *skipped = nullptr)
{
    double estimate = entries;
    std::vector<Access> &accesses = accessesOf(run);
    for (std::size_t i = 0; i < accesses.size(); ++i) {
        if (skipped && (*skipped)[i])
            continue;
        Access &access = accesses[i];
        if (access.kind == Access::Kind::ids || access.kind == Access::Kind::keys
            || (access.kind == Access::Kind::anyOf && sizeKnown(access))) {
            estimate *= entries > 0 ? std::min(1.0, double(estimateOf(run.txn, access)) / entries) : 0.0;
        } else if (access.kind == Access::Kind::range) {
            if (const auto counted = rangeEstimateOf(run.txn, access))
                estimate *= entries > 0 ? std::min(1.0, double(*counted) / entries) : 0.0;
        }
    }
    return estimate;
}

quint64 entryCount(Txn &txn, const EntityInfo &entity)
{
    MDB_stat stat;
    check(mdb_stat(txn.txn, entity.data, &stat), "count records", &txn);
    return quint64(stat.ms_entries);
}

// Keeps the ids that one of the keys holds, looking each (key, id) pair up.
std::vector<ObjectId> probe(Txn &txn, Access &access, const std::vector<ObjectId> &ids)
{
    std::vector<ObjectId> out;
    Cursor cursor(txn, access.dbi);
    for (ObjectId id : ids) {
        IdKey idKey{quint64(id)};
        for (IndexKey &key : access.keys) {
            MDB_val k = key.val();
            MDB_val d = idKey.val();
            if (cursor.get(k, d, MDB_GET_BOTH)) {
                out.push_back(id);
                break;
            }
        }
    }
    return out;
}

// Appends the ids the part gives, false when a range passed cap ids in all (cap 0: no cap);
// sorted stays true while out holds each id once, in order.
bool collectAccess(Txn &txn, Access &access, std::size_t cap, std::vector<ObjectId> &out, bool &sorted)
{
    const bool wasEmpty = out.empty();
    switch (access.kind) {
    case Access::Kind::ids:
        if (wasEmpty)
            out = std::move(access.ids);
        else
            out.insert(out.end(), access.ids.begin(), access.ids.end());
        break;
    case Access::Kind::keys:
        for (const IndexKey &key : access.keys)
            collectKey(txn, access.dbi, key, out);
        if (access.keys.size() > 1)
            sorted = false;
        break;
    case Access::Kind::range:
        sorted = false;
        return collectRange(txn, access.dbi, access.low, access.high, cap, out);
    case Access::Kind::anyOf:
        for (Access &part : access.parts) {
            if (!collectAccess(txn, part, cap, out, sorted))
                return false;
        }
        break;
    case Access::Kind::none:
    case Access::Kind::all:
        break;
    }
    if (!wasEmpty)
        sorted = false;
    return true;
}

} // namespace

// The ids of index keys that the queries of one read transaction read, by their share key:
// the counts of a wall of binders all ask for the account's files, out of the recycle bin,
// of a few trades and types. Small sets are read again instead; the whole is bounded.
struct SharedIdSet {
    std::vector<ObjectId> ids;   // sorted, each once
    IdBitmap bitmap;             // the same, for tests of membership, when dense enough
    bool bitmapTried = false;
    bool hasBitmap = false;
};

struct SharedIdSets {
    std::unordered_map<std::string, std::unique_ptr<SharedIdSet>> sets;
    std::size_t ids = 0;
};

namespace {

constexpr quint64 kSharedAtLeast = 1024;
constexpr quint64 kSharedAtMost = quint64(1) << 21;

// The shared ids of the part: kept from an earlier query of the transaction, or read now
// when that is worth it here too; nothing when the part is not shared.
SharedIdSet *sharedSet(Run &run, Access &access, const std::optional<std::vector<ObjectId>> &set, std::size_t cheap)
{
    Txn &txn = run.txn;
    if (access.shareKey.empty() || !txn.shareIdSets || txn.write)
        return nullptr;
    if (!txn.idSets)
        txn.idSets = std::make_shared<SharedIdSets>();
    SharedIdSets &shared = *txn.idSets;
    if (const auto it = shared.sets.find(access.shareKey); it != shared.sets.end())
        return it->second.get();
    const quint64 estimate = estimateOf(txn, access);
    if (estimate < kSharedAtLeast || shared.ids + estimate > kSharedAtMost || (set && estimate > cheap))
        return nullptr;
    auto kept = std::make_unique<SharedIdSet>();
    bool sorted = true;
    collectAccess(txn, access, 0, kept->ids, sorted);
    if (!sorted)
        sortUnique(kept->ids);
    shared.ids += kept->ids.size();
    return shared.sets.emplace(access.shareKey, std::move(kept)).first->second.get();
}

// The ids of set (sorted, unique) that the shared set holds too.
std::vector<ObjectId> keepShared(std::vector<ObjectId> set, SharedIdSet &shared)
{
    if (!shared.bitmapTried) {
        shared.bitmapTried = true;
        if (!shared.ids.empty() && shared.bitmap.cover(shared.ids.front(), shared.ids.back(), shared.ids.size())) {
            for (ObjectId id : shared.ids)
                shared.bitmap.mark(id);
            shared.hasBitmap = true;
        }
    }
    if (shared.hasBitmap) {
        std::size_t n = 0;
        for (ObjectId id : set) {
            set[n] = id;
            n += shared.bitmap.marked(id) ? 1 : 0;
        }
        set.resize(n);
        return set;
    }
    std::vector<ObjectId> out;
    std::set_intersection(set.begin(), set.end(), shared.ids.begin(), shared.ids.end(), std::back_inserter(out));
    return out;
}

// The candidates of the whole condition, in id order, or nothing when it needs a full scan.
// exact: no record needs testing. The smallest narrowing part goes first; a part that would
// read far more ids than the candidates hold is looked up per candidate when no record is
// read anyway, and otherwise left to the test of the records.
std::optional<std::vector<ObjectId>> candidates(Run &run, bool &exact, bool recordsRead)
{
    std::vector<Access> &accesses = accessesOf(run);
    std::vector<Access *> order;
    bool recordsNeeded = false;
    for (Access &access : accesses) {
        if (access.kind == Access::Kind::all) {
            access.settled = true;
            continue;
        }
        if (access.kind == Access::Kind::none)
            recordsNeeded = true;
        else
            order.push_back(&access);
        recordsNeeded = recordsNeeded || !access.exact;
    }
    if (order.empty())
        return std::nullopt;
    if (order.size() > 1) {
        for (Access *access : order)
            estimateOf(run.txn, *access);
        // A range's size is not known: after the parts whose size is.
        std::stable_sort(order.begin(), order.end(), [](const Access *a, const Access *b) {
            const bool aKnown = sizeKnown(*a);
            const bool bKnown = sizeKnown(*b);
            if (aKnown != bKnown)
                return aKnown;
            return a->estimate < b->estimate;
        });
    }
    std::optional<std::vector<ObjectId>> set;
    bool allUsed = true;
    for (Access *access : order) {
        if (set && set->empty())
            break;
        const std::size_t have = set ? set->size() : 0;
        // An id read from an index costs a small part of a record read: a part is read
        // unless it holds many times the candidates. Where the caller reads every
        // candidate's record anyway, testing a part on it costs less than reading a few of
        // the part's ids, and finding each candidate in the part's index more.
        const std::size_t cheap = 64 * have + 4096;
        const std::size_t worthReading = recordsRead ? 4 * have + 64 : cheap;
        if (SharedIdSet *shared = sharedSet(run, *access, set, cheap)) {
            set = set ? keepShared(std::move(*set), *shared) : shared->ids;
            access->settled = true;   // shared sets are exact
            continue;
        }
        std::vector<ObjectId> ids;
        bool used = true;
        bool sorted = true;   // ids in order, each once
        if (set && sizeKnown(*access) && access->estimate > worthReading) {
            if (recordsNeeded || recordsRead || access->kind != Access::Kind::keys) {
                used = false;
            } else {
                set = probe(run.txn, *access, *set);
                access->settled = true;
                continue;
            }
        } else {
            used = collectAccess(run.txn, *access, set ? worthReading : 0, ids, sorted);
        }
        if (!used) {
            allUsed = false;
            recordsNeeded = true;
            continue;
        }
        access->settled = access->exact;
        if (set) {
            set = keepListed(*set, std::move(ids), sorted);
        } else {
            if (!sorted)
                sortUnique(ids);
            set = std::move(ids);
        }
    }
    exact = allUsed && !recordsNeeded;
    return set;
}

// Tests a candidate's record on the parts of the condition that its being a candidate
// does not settle.
bool evaluateUnsettled(Run &run, const RecordView &record, ObjectId id)
{
    const CompiledNode &root = run.query.root;
    if (root.type != CompiledNode::Type::all || !run.accesses)
        return evaluate(run, root, record, id);
    const std::vector<Access> &accesses = *run.accesses;
    for (std::size_t i = 0; i < root.children.size(); ++i) {
        if (!accesses[i].settled && !evaluate(run, root.children[i], record, id))
            return false;
    }
    return true;
}

// How many records on a cursor steps to the next candidate instead of searching for it:
// a step costs a small part of a search.
constexpr ObjectId kCursorSteps = 8;

// How many records found ahead wait for their test, and how much of each is fetched ahead:
// the start of a record holds its table, where the scalar fields are.
constexpr std::size_t kRecordsAhead = 8;
constexpr std::size_t kPrefetchedBytes = 512;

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
        if (auto ids = candidates(run, exact, needRecord)) {
            // In id order: a cursor finds the next record on the page it is on already, and
            // steps to one a few records on rather than search for it. A few are looked up
            // without one.
            std::optional<Cursor> cursor;
            if (ids->size() > 4 && (needRecord || !exact))
                cursor.emplace(run.txn, entity.data);
            // Records found with the cursor are tested a few candidates later, in order: in a
            // store larger than the caches each is a wait on memory, and the searches for the
            // next candidates go on while the lines of the ones found before are fetched. The
            // records stay where they are meanwhile, as nothing writes during the loop.
            struct Found {
                ObjectId id;
                QByteArrayView bytes;
            };
            std::array<Found, kRecordsAhead> ahead;
            std::size_t held = 0;
            const auto testHeld = [&]() {
                for (std::size_t i = 0; i < held; ++i) {
                    const Found &found = ahead[i];
                    if (!exact && !evaluateUnsettled(run, RecordView(found.bytes), found.id))
                        continue;
                    if (!sink(found.id, found.bytes)) {
                        held = 0;
                        return false;
                    }
                }
                held = 0;
                return true;
            };
            ObjectId under = 0;   // the id of the record under the cursor; 0 for none
            for (ObjectId id : *ids) {
                if (exact && !needRecord) {
                    if (!sink(id, QByteArrayView()))
                        return;
                    continue;
                }
                MDB_val d;
                if (cursor) {
                    if (id <= 0)
                        continue;
                    MDB_val k;
                    if (under > 0 && under < id && id - under <= kCursorSteps) {
                        bool more = true;
                        while (more && under < id) {
                            more = cursor->get(k, d, MDB_NEXT);
                            under = more ? ObjectId(readBigEndian(k.mv_data)) : std::numeric_limits<ObjectId>::max();
                        }
                        if (under != id)
                            continue;
                    } else {
                        IdKey key{quint64(id)};
                        k = key.val();
                        if (!cursor->get(k, d, MDB_SET_KEY)) {
                            under = 0;
                            continue;
                        }
                        under = id;
                    }
                    state.checkInFile(d);
                    ++run.recordsRead;
                    const auto *bytes = static_cast<const char *>(d.mv_data);
                    for (std::size_t line = 0; line < std::min<std::size_t>(d.mv_size, kPrefetchedBytes); line += 64)
                        __builtin_prefetch(bytes + line);
                    ahead[held++] = Found{id, viewOf(d)};
                    if (held == ahead.size() && !testHeld())
                        return;
                    continue;
                }
                const auto record = state.getRecord(run.txn, entity, id);
                if (!record)
                    continue;
                ++run.recordsRead;
                const QByteArrayView bytes = viewOf(*record);
                if (!exact && !evaluateUnsettled(run, RecordView(bytes), id))
                    continue;
                if (!sink(id, bytes))
                    return;
            }
            testHeld();
            return;
        }
    }
    Cursor cursor(run.txn, entity.data);
    MDB_val k;
    MDB_val d;
    bool more = cursor.get(k, d, MDB_FIRST);
    while (more) {
        const ObjectId id = ObjectId(readBigEndian(k.mv_data));
        state.checkInFile(d);
        ++run.recordsRead;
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
    // Ignoring case: the order key of the text, which decides most comparisons, and the
    // text folded, made for the others.
    quint64 start = 0;
    mutable std::optional<bool> lowersAlone;
    mutable bool hasCapitals = false;   // known once lowersAlone is
    mutable std::optional<QString> folded;

    // Whether the text folds by its ASCII letters made small alone: it holds only ASCII
    // and two-byte characters without case.
    bool foldsByLowering() const
    {
        if (!lowersAlone) {
            const auto *p = reinterpret_cast<const unsigned char *>(text.data());
            bool alone = true;
            for (std::size_t i = 0; i < text.size() && alone;) {
                if (p[i] < 0x80) {
                    hasCapitals = hasCapitals || (p[i] >= 'A' && p[i] <= 'Z');
                    ++i;
                } else if (p[i] >= 0xc2 && p[i] <= 0xdf && i + 1 < text.size() && (p[i + 1] & 0xc0) == 0x80
                           && isCaselessUnit(char16_t(((p[i] & 0x1f) << 6) | (p[i + 1] & 0x3f)))) {
                    i += 2;
                } else {
                    alone = false;
                }
            }
            lowersAlone = alone;
        }
        return *lowersAlone;
    }
    const QString &foldedText() const
    {
        if (!folded)
            folded = textFromUtf8(text).toCaseFolded();
        return *folded;
    }
};

// Two texts folded, compared: those that fold by lowering alone byte by byte, as their
// characters all lie below the surrogates, where UTF-8 orders as UTF-16 does.
int compareFolded(const SortValue &a, const SortValue &b)
{
    if (!a.foldsByLowering() || !b.foldsByLowering())
        return a.foldedText().compare(b.foldedText());
    const std::size_t n = std::min(a.text.size(), b.text.size());
    if (!a.hasCapitals && !b.hasCapitals) {
        // Folded as they are, as most names are: their bytes decide.
        const int result = n == 0 ? 0 : std::memcmp(a.text.data(), b.text.data(), n);
        if (result != 0)
            return result;
        return a.text.size() < b.text.size() ? -1 : a.text.size() > b.text.size() ? 1 : 0;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(asciiLower(a.text[i]));
        const auto y = static_cast<unsigned char>(asciiLower(b.text[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.text.size() < b.text.size() ? -1 : a.text.size() > b.text.size() ? 1 : 0;
}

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
            value.start = orderKeyOfText(value.text).value;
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
        if (!(order.flags & unsigned(OrderFlag::caseSensitive))) {
            // Keys in order of the folded texts: different keys tell them apart.
            if (a.start != b.start)
                result = a.start < b.start ? -1 : 1;
            else
                result = compareFolded(a, b);
        }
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

// Sorts rows by the query's orders, ties broken by id. The values are read from the
// records once, when first sorted.
class RowSorter {
public:
    explicit RowSorter(const std::vector<CompiledOrder> &orders) : m_orders(orders) {}

    void add(const Row &row) { m_rows.push_back(row); }
    std::size_t size() const { return m_rows.size(); }

    // The rows from position from to position to (not included) of the sorted whole. The
    // values are read only when there is something to sort.
    std::vector<Row> sorted(std::size_t from, std::size_t to)
    {
        to = std::min(to, m_rows.size());
        if (m_rows.size() > 1 && !m_orders.empty()) {
            m_values.reserve(m_rows.size() * m_orders.size());
            for (std::size_t i = m_values.size() / m_orders.size(); i < m_rows.size(); ++i) {
                const RecordView view(m_rows[i].record);
                for (const auto &order : m_orders)
                    m_values.push_back(sortValueOf(order, view));
            }
        }
        std::vector<quint32> positions(m_rows.size());
        std::iota(positions.begin(), positions.end(), 0u);
        const std::size_t n = m_orders.size();
        const auto less = [&](quint32 a, quint32 b) {
            for (std::size_t k = 0; k < n; ++k) {
                const int result = compareSortValues(m_orders[k], m_values[a * n + k], m_values[b * n + k]);
                if (result != 0)
                    return result < 0;
            }
            return m_rows[a].id < m_rows[b].id;
        };
        // The rows before the page are only set apart from the rest; the page's rows are
        // sorted, with as few of the rest as will do: a short page through a heap, a long one
        // set apart from the rows after it first.
        from = std::min(from, to);
        const auto begin = positions.begin() + qsizetype(from);
        const auto end = positions.begin() + qsizetype(to);
        if (from > 0)
            std::nth_element(positions.begin(), begin, positions.end(), less);
        const std::size_t rest = positions.size() - from;
        if (32 * (to - from) < rest) {
            std::partial_sort(begin, end, positions.end(), less);
        } else {
            if (end != positions.end())
                std::nth_element(begin, end, positions.end(), less);
            std::sort(begin, end, less);
        }
        std::vector<Row> out;
        for (std::size_t i = from; i < to; ++i)
            out.push_back(m_rows[positions[i]]);
        return out;
    }
    void clear()
    {
        m_rows.clear();
        m_values.clear();
    }

private:
    const std::vector<CompiledOrder> &m_orders;
    std::vector<Row> m_rows;
    std::vector<SortValue> m_values;
};

quint64 pageEnd(quint64 offset, quint64 limit)
{
    return limit > std::numeric_limits<quint64>::max() - offset ? std::numeric_limits<quint64>::max() : offset + limit;
}

// Every match, sorted; only as far as offset + limit when limited.
std::vector<Row> sortedRows(Run &run, quint64 offset, quint64 limit)
{
    RowSorter sorter(run.query.orders);
    forEachMatch(run, true, [&](ObjectId id, QByteArrayView record) {
        sorter.add(Row{id, record});
        return true;
    });
    const std::size_t end = limit == 0 ? sorter.size() : std::size_t(std::min<quint64>(pageEnd(offset, limit), sorter.size()));
    return sorter.sorted(std::size_t(std::min<quint64>(offset, end)), end);
}

thread_local OrderPlan t_forcedPlan = OrderPlan::chosen;
thread_local QueryTrace t_trace;

// How far a walk of the order index goes before it asks whether sorting the candidates
// would be cheaper after all.
constexpr quint64 kWalkProbe = 256;

// What the walk's steps cost beside reading and testing one record, which jumps to a page
// of its own: stepping to the next entry of the order index, and marking one id in a bitmap.
// Measured on 100 000 files: about 15 ns, 1 ns and 250 ns.
constexpr double kEntryCost = 1.0 / 16;
constexpr double kMarkCost = 1.0 / 256;

// A part of the condition that its index answers alone, as a bitmap of its ids: the walk
// tests the ids it meets against it and reads the records of those that pass only.
struct WalkFilter {
    Access *access = nullptr;
    double ids = 0;
    double share = 1;   // of every object
    IdBitmap bits;
};

// How many ids an exact part gives, when that is known without reading them (a long list of
// keys: from a sample of them).
std::optional<double> exactCount(Txn &txn, Access &access)
{
    if (!access.exact)
        return std::nullopt;
    switch (access.kind) {
    case Access::Kind::ids:
    case Access::Kind::keys: return double(estimateOf(txn, access));
    case Access::Kind::range:
        if (const auto counted = rangeEstimateOf(txn, access))
            return double(*counted);
        return std::nullopt;
    case Access::Kind::none:
    case Access::Kind::all:
    case Access::Kind::anyOf:   // the sum of its parts may count an id twice
        break;
    }
    return std::nullopt;
}

// Marks the ids of the key under the cursor, a page of ids at a time.
void markKey(Cursor &cursor, MDB_val &d, IdBitmap &bits)
{
    MDB_val k;
    std::size_t entries = 0;
    check(mdb_cursor_count(cursor.handle(), &entries), "count an index key");
    if (entries == 1) {
        bits.mark(ObjectId(readBigEndian(d.mv_data)));
        return;
    }
    bool more = cursor.get(k, d, MDB_GET_MULTIPLE);
    while (more) {
        bits.markStored(static_cast<const char *>(d.mv_data), d.mv_size / 8);
        more = cursor.get(k, d, MDB_NEXT_MULTIPLE);
    }
}

// The bitmap of an exact part's ids; false when they lie too far apart for one.
bool markAccess(Txn &txn, Access &access, IdBitmap &bits)
{
    if (access.kind == Access::Kind::ids) {
        if (access.ids.empty())
            return true;   // an empty bitmap: nothing passes
        if (!bits.cover(access.ids.front(), access.ids.back(), access.ids.size()))
            return false;
        for (ObjectId id : access.ids)
            bits.mark(id);
        return true;
    }
    if (access.kind == Access::Kind::range) {
        std::vector<ObjectId> ids;
        collectRange(txn, access.dbi, access.low, access.high, 0, ids);
        if (ids.empty())
            return true;
        const auto [low, high] = std::minmax_element(ids.begin(), ids.end());
        if (!bits.cover(*low, *high, ids.size()))
            return false;
        for (ObjectId id : ids)
            bits.mark(id);
        return true;
    }
    // Keys: the span from the first and the last id under each, then every id marked where it
    // lies in the index.
    Cursor cursor(txn, access.dbi);
    ObjectId first = std::numeric_limits<ObjectId>::max();
    ObjectId last = std::numeric_limits<ObjectId>::min();
    std::size_t total = 0;
    bool any = false;
    for (IndexKey &key : access.keys) {
        MDB_val k = key.val();
        MDB_val d;
        if (!cursor.get(k, d, MDB_SET_KEY))
            continue;
        any = true;
        first = std::min(first, ObjectId(readBigEndian(d.mv_data)));
        std::size_t entries = 0;
        check(mdb_cursor_count(cursor.handle(), &entries), "count an index key");
        total += entries;
        if (entries > 1)
            cursor.get(k, d, MDB_LAST_DUP);
        last = std::max(last, ObjectId(readBigEndian(d.mv_data)));
    }
    if (!any)
        return true;
    if (!bits.cover(first, last, total))
        return false;
    for (IndexKey &key : access.keys) {
        MDB_val k = key.val();
        MDB_val d;
        if (cursor.get(k, d, MDB_SET_KEY))
            markKey(cursor, d, bits);
    }
    return true;
}

// The keys of the order index a walk can match when the condition bounds the ordered
// property itself with parts joined by AND (ranges, equalities, sets of values): no null,
// and no key outside them, can meet such a part.
struct WalkBounds {
    bool bounded = false;
    bool empty = false;         // no key can match
    OrderKey low{false, 0};     // both included
    OrderKey high{false, ~quint64(0)};
    std::vector<bool> parts;    // the parts of the AND that set them
};

// Narrows the bounds by one part on the ordered property; false when the part sets none.
bool narrowBounds(const CompiledNode &node, WalkBounds &bounds)
{
    OrderKey low{false, 0};
    OrderKey high{false, ~quint64(0)};
    bool empty = false;
    if (node.type == CompiledNode::Type::integer) {
        qint64 a = 0;
        qint64 b = 0;
        if (node.op == ConditionOp::equals) {
            a = b = node.integer1;
        } else if (node.op == ConditionOp::oneOf) {
            if (node.integers.empty()) {
                empty = true;
            } else {
                a = node.integers.front();   // sorted
                b = node.integers.back();
            }
        } else if (isRange(node.op)) {
            empty = !integerBounds(node, a, b);
        } else {
            return false;
        }
        low = orderKeyOfInteger(a);
        high = orderKeyOfInteger(b);
    } else if (node.type == CompiledNode::Type::boolean) {
        const bool value = node.op == ConditionOp::equals ? node.integer1 != 0 : node.integer1 == 0;
        low = high = orderKeyOfInteger(value ? 1 : 0);
    } else if (node.type == CompiledNode::Type::real) {
        if (!isRange(node.op))
            return false;
        // As the range of an order index reads it: a NaN bound admits nothing, and the
        // infinities bound every value a comparison admits.
        empty = !realOrderBounds(node, low, high);
    } else {
        return false;
    }
    bounds.bounded = true;
    bounds.empty = bounds.empty || empty || high < low;
    if (bounds.low < low)
        bounds.low = low;
    if (high < bounds.high)
        bounds.high = high;
    bounds.empty = bounds.empty || bounds.high < bounds.low;
    return true;
}

// The bounds the condition sets on the property in slot, one entry of parts per part of the
// condition as accessesOf lists them.
WalkBounds walkBounds(const CompiledQuery &query, quint32 slot)
{
    WalkBounds bounds;
    if (!query.hasCondition)
        return bounds;
    const CompiledNode &root = query.root;
    const bool joined = root.type == CompiledNode::Type::all;
    const std::size_t count = joined ? root.children.size() : 1;
    bounds.parts.assign(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        const CompiledNode &part = joined ? root.children[i] : root;
        if (part.slot == slot && !part.isId && part.orderIndex && narrowBounds(part, bounds))
            bounds.parts[i] = true;
    }
    return bounds;
}

// Walks the order index of the first order, group of equal keys by group, tests
// each object against the condition and stops once offset + limit matches are in hand.
// Within a group the index holds the ids in order, which is the order of ties, so with one
// order the walk can stop inside a group; with more, a group is sorted by the others.
// Returns false, having given nothing, when the walk is not possible or would cost more
// than sorting the candidates: ordered by a property without an order index, no limit, or
// a condition whose matches are too rare among the first objects in order.
bool walkedRows(Run &run, quint64 offset, quint64 limit, std::vector<Row> &out)
{
    const CompiledQuery &query = run.query;
    if (limit == 0 || t_forcedPlan == OrderPlan::sortCandidates)
        return false;
    const CompiledOrder &first = query.orders.front();
    if (first.flags & unsigned(OrderFlag::nullsAsZero))
        return false;
    const OrderIndexInfo *index = query.entity->orderIndexOf(first.slot + 1);
    if (!index)
        return false;
    // A text's key holds the start of the text folded: it orders as a case-insensitive sort
    // and leaves the texts of one key to be sorted.
    const bool textKeys = index->type == PropertyType::String;
    if (textKeys && (first.flags & unsigned(OrderFlag::caseSensitive)))
        return false;
    Txn &txn = run.txn;
    StoreState &state = txn.state;
    const quint64 wanted = pageEnd(offset, limit);
    // A range on the ordered property itself bounds the walk: it starts at one end of the
    // range and stops past the other, instead of testing every record before it.
    const WalkBounds bounds = textKeys ? WalkBounds{} : walkBounds(query, first.slot);
    if (bounds.empty) {
        t_trace.plan = OrderPlan::walkIndex;
        out.clear();
        return true;
    }

    // The walk steps over about wanted × entries / candidates entries of the order index and
    // reads the record of each, in an order that jumps about the file; sorting reads the
    // candidates, in file order. A part an index answers alone is worth a bitmap when
    // marking its ids costs less than reading the records it turns away. Without any
    // measure of the parts no index answers, the walk starts if it could win and stops once
    // the matches it met show that it will not.
    std::vector<WalkFilter> filters;
    double budget = 0;
    double spent = 0;
    bool filtersReady = true;
    if (query.hasCondition && (t_forcedPlan == OrderPlan::chosen || t_forcedPlan == OrderPlan::walkIndexFiltered)) {
        const double entries = double(entryCount(txn, *query.entity));
        // A bounded walk steps over the range's entries alone, among which the other parts'
        // matches lie as they do among all; and it reads no more of them than sorting the
        // range's candidates would: the range itself need not be counted.
        const std::vector<bool> *boundParts = bounds.bounded ? &bounds.parts : nullptr;
        const double candidates = candidateEstimate(run, entries, boundParts);
        const bool chosen = t_forcedPlan == OrderPlan::chosen;
        if (chosen && candidates < 1)
            return false;
        const double walked = entries > 0 && candidates >= 1 ? double(wanted) * entries / candidates : 0;
        double passing = 1;
        double marking = 0;
        std::vector<Access> &parts = accessesOf(run);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (boundParts && (*boundParts)[i])
                continue;   // the walk's bounds answer it
            Access &access = parts[i];
            const auto ids = exactCount(txn, access);
            if (!ids)
                continue;
            const double share = entries > 0 ? std::min(1.0, *ids / entries) : 0.0;
            if (!chosen || (share < 0.9 && *ids * kMarkCost < walked * (1 - share))) {
                filters.push_back(WalkFilter{&access, *ids, share, {}});
                passing *= share;
                marking += *ids * kMarkCost;
            }
        }
        const double walkCost = marking + walked * kEntryCost + walked * passing;
        if (chosen && walkCost > candidates)
            return false;
        budget = chosen ? candidates : 0;
        // The estimate knows nothing of the parts no index answers: the walk first reads a
        // few records to see that it meets matches at all before it marks any ids. Where
        // indexes answer every part, the estimate is all there is to know.
        const auto &accesses = accessesOf(run);
        const bool indexesAnswerAll = std::all_of(accesses.begin(), accesses.end(), [](const Access &access) {
            return access.exact && access.kind != Access::Kind::none;
        });
        filtersReady = !chosen || filters.empty() || indexesAnswerAll;
    }
    const auto markFilters = [&]() {
        filtersReady = true;
        for (auto it = filters.begin(); it != filters.end();) {
            if (markAccess(txn, *it->access, it->bits)) {
                spent += it->ids * kMarkCost;
                ++it;
            } else {
                it = filters.erase(it);   // too far apart: the records decide
            }
        }
    };
    if (filtersReady)
        markFilters();

    const bool descending = first.flags & unsigned(OrderFlag::descending);
    const bool nullsLast = first.flags & unsigned(OrderFlag::nullsLast);
    const bool oneOrder = query.orders.size() == 1 && !textKeys;
    RowSorter group(query.orders);
    quint64 matched = 0;
    quint64 examined = 0;
    quint64 stepped = 0;
    // The same when the marks were made: the walk's pace since then is its pace from now on.
    quint64 matchedAtMarks = 0;
    quint64 examinedAtMarks = 0;
    quint64 steppedAtMarks = 0;
    bool gaveUp = false;
    std::vector<Row> rows;
    if (oneOrder)
        rows.reserve(std::size_t(std::min<quint64>(limit, 1000)));

    // Early looks cost little and end a hopeless walk soon; later ones are spaced out.
    // The work so far, and the matches still wanted at the pace since the marks: the marks
    // are paid once, and the records read before them, which the marks would have turned
    // away, say little of the walk after them.
    // A walk by text keys, or by a second order, counts the matches of a group before it
    // sorts it: the matches in hand may pass the page's end while the group is read.
    const auto stillWanted = [&]() { return double(wanted > matched ? wanted - matched : 0); };
    const auto hopeless = [&]() {
        const double work = double(examined) + double(stepped) * kEntryCost + spent;
        const double pace = double(examined - examinedAtMarks) + double(stepped - steppedAtMarks) * kEntryCost;
        const double projected = work + stillWanted() * pace / double(std::max<quint64>(matched - matchedAtMarks, 1));
        return work > budget || projected > budget;
    };
    // Tests one object; false ends the walk.
    Cursor records(txn, query.entity->data);
    const auto visit = [&](ObjectId id) {
        ++stepped;
        if (filtersReady) {
            for (const WalkFilter &filter : filters) {
                if (filter.bits.marked(id))
                    continue;
                if (budget > 0 && stepped % 4096 == 0 && hopeless()) {
                    gaveUp = true;
                    return false;
                }
                return true;
            }
        }
        IdKey key{quint64(id)};
        MDB_val k = key.val();
        MDB_val d;
        if (!records.get(k, d, MDB_SET_KEY))
            return true;
        state.checkInFile(d);
        const QByteArrayView bytes = viewOf(d);
        ++examined;
        ++run.recordsRead;
        if (!query.hasCondition || evaluate(run, query.root, RecordView(bytes), id)) {
            ++matched;
            if (oneOrder) {
                if (matched > offset)
                    rows.push_back(Row{id, bytes});
                if (matched >= wanted)
                    return false;
            } else {
                group.add(Row{id, bytes});
            }
        }
        if (budget > 0 && (examined % kWalkProbe == 0 || (examined >= 32 && (examined & (examined - 1)) == 0))) {
            if (hopeless()) {
                gaveUp = true;
                return false;
            }
            if (!filtersReady) {
                // Worth marking a part's ids when that costs less than the records it would
                // turn away over the rest of the walk, as long as the matches so far suggest.
                // No match yet says the walk is long, not short: each match still wanted
                // costs at least the steps taken so far. Rare matches are where the marks
                // pay most, as in a large store where the indexed parts keep a few percent.
                const double rest = stillWanted() * double(stepped) / double(std::max<quint64>(matched, 1));
                std::erase_if(filters, [&](const WalkFilter &filter) { return filter.ids * kMarkCost >= rest * (1 - filter.share); });
                markFilters();
                matchedAtMarks = matched;
                examinedAtMarks = examined;
                steppedAtMarks = stepped;
            }
        }
        return true;
    };
    // Reads the group of the cursor's key, whose first or last id d holds, a page of ids at a
    // time; false ends the walk.
    Cursor cursor(txn, index->dbi);
    const auto readGroup = [&](MDB_val d) {
        MDB_val k;
        group.clear();
        const quint64 before = matched;
        std::size_t entries = 0;
        check(mdb_cursor_count(cursor.handle(), &entries), "count an order index key");
        if (entries == 1) {
            // Most keys of an edit date: the one id is in hand already.
            if (!visit(ObjectId(readBigEndian(d.mv_data))))
                return false;
        } else {
            cursor.get(k, d, MDB_FIRST_DUP);
            bool more = cursor.get(k, d, MDB_GET_MULTIPLE);
            while (more) {
                const auto *p = static_cast<const char *>(d.mv_data);
                for (std::size_t i = 0; i + 8 <= d.mv_size; i += 8) {
                    if (!visit(ObjectId(readBigEndian(p + i))))
                        return false;
                }
                more = cursor.get(k, d, MDB_NEXT_MULTIPLE);
            }
        }
        if (!oneOrder && group.size() > 0 && matched > offset) {
            // The group's matches are matches before + 1 … matched of the whole; a group
            // wholly before the page needs no sorting.
            const quint64 skip = offset > before ? offset - before : 0;
            for (const Row &row : group.sorted(std::size_t(std::min<quint64>(skip, group.size())),
                                               std::size_t(std::min<quint64>(wanted - before, group.size()))))
                rows.push_back(row);
            if (matched >= wanted)
                return false;
        }
        return true;
    };
    const auto isNull = [](const MDB_val &key) { return key.mv_size < 9 || static_cast<const char *>(key.mv_data)[0] == 0; };

    const auto keyOf = [](const MDB_val &key) { return OrderKey::read(key.mv_data, key.mv_size); };
    MDB_val k;
    MDB_val d;
    if (descending) {
        // Values from the largest, then nulls, which hold the smallest key; bounded, from the
        // largest key in the range down to its smallest.
        bool more = false;
        if (bounds.bounded) {
            IndexKey top = IndexKey::order(bounds.high);
            k = top.val();
            more = cursor.get(k, d, MDB_SET_RANGE);
            if (!more)
                more = cursor.get(k, d, MDB_LAST);
            else if (bounds.high < keyOf(k))
                more = cursor.get(k, d, MDB_PREV_NODUP);
        } else {
            more = cursor.get(k, d, MDB_LAST);
        }
        while (more && !(bounds.bounded && keyOf(k) < bounds.low) && readGroup(d))
            more = cursor.get(k, d, MDB_PREV_NODUP);
    } else {
        bool hasNulls = false;
        bool more = false;
        if (bounds.bounded) {
            IndexKey bottom = IndexKey::order(bounds.low);
            k = bottom.val();
            more = cursor.get(k, d, MDB_SET_RANGE);
        } else {
            more = cursor.get(k, d, MDB_FIRST);
        }
        bool going = true;
        while (more && going) {
            if (bounds.bounded && bounds.high < keyOf(k))
                break;
            if (isNull(k) && nullsLast) {
                hasNulls = true;
            } else if (!readGroup(d)) {
                going = false;
                break;
            }
            more = cursor.get(k, d, MDB_NEXT_NODUP);
        }
        if (going && hasNulls) {
            IndexKey nullKey = IndexKey::order(OrderKey());
            k = nullKey.val();
            if (cursor.get(k, d, MDB_SET_KEY))
                readGroup(d);
        }
    }
    if (gaveUp)
        return false;
    t_trace.plan = filters.empty() ? OrderPlan::walkIndex : OrderPlan::walkIndexFiltered;
    out = std::move(rows);
    return true;
}

std::vector<Row> orderedRows(Run &run, quint64 offset, quint64 limit)
{
    std::vector<Row> rows;
    if (!walkedRows(run, offset, limit, rows)) {
        t_trace.plan = OrderPlan::sortCandidates;
        rows = sortedRows(run, offset, limit);
    }
    t_trace.recordsRead = run.recordsRead;
    return rows;
}

} // namespace

void forceOrderPlan(OrderPlan plan) { t_forcedPlan = plan; }

QueryTrace lastQueryTrace() { return t_trace; }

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
        if (!query.hasCondition)
            return entryCount(txn, *query.entity);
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

quint64 querySetLong(StoreState &state, const CompiledQuery &query, quint32 propertyId, qint64 value,
                     const std::vector<ObjectId> *among)
{
    EntityInfo &entity = *query.entity;
    const auto *property = entity.binding->propertyById(propertyId);
    if (!property || property->model.type != PropertyType::Long || property->model.isId()) {
        throw StoreError(StoreError::Kind::invalidArgument,
                         QStringLiteral("property %1 of %2 is no Long that can be set")
                             .arg(propertyId)
                             .arg(entity.binding->entity().name));
    }
    std::vector<ObjectId> given;
    if (among) {
        given = *among;
        sortUnique(given);
    }
    return state.withWrite([&](Txn &txn) {
        std::vector<ObjectId> ids;
        if (among) {
            // The ids in hand are fewer than an index would give: their records decide.
            Run run(txn, query);
            for (ObjectId id : given) {
                const auto record = state.getRecord(txn, entity, id);
                if (record && (!query.hasCondition || evaluate(run, query.root, RecordView(viewOf(*record)), id)))
                    ids.push_back(id);
            }
        } else {
            ids = matchingIds(txn, query);
        }
        quint64 changed = 0;
        for (ObjectId id : ids) {
            if (setLongOne(txn, entity, *property, id, value))
                ++changed;
        }
        return changed;
    });
}

} // namespace dv::detail
