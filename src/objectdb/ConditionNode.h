#pragma once

// The condition tree as the builders make it. Internal to the object database.

#include "objectdb/Condition.h"

#include <typeinfo>
#include <vector>

namespace dv::detail {

struct ConditionNode {
    enum class Type { group, value, null, link };

    Type type = Type::value;
    bool all = true;                       // group: AND, else OR
    std::vector<ConditionPtr> parts;
    quint32 propertyId = 0;                // or the relation id of a to-many link
    HandleKind kind = HandleKind::integer;
    ConditionOp op = ConditionOp::equals;
    qint64 integer1 = 0;
    qint64 integer2 = 0;
    double real1 = 0;
    double real2 = 0;
    std::vector<qint64> integers;
    QString text;
    QStringList texts;
    Qt::CaseSensitivity cs = Qt::CaseSensitive;
    bool wantNull = false;
    const std::type_info *target = nullptr;
    ConditionPtr linked;                   // may be empty: any target
};

} // namespace dv::detail
