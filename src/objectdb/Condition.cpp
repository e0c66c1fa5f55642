#include "objectdb/Condition.h"

namespace dv::detail {

struct ConditionNode {
    int placeholder = 0;
};

namespace {
ConditionPtr node() { return std::make_shared<ConditionNode>(); }
} // namespace

ConditionPtr integerCondition(quint32, HandleKind, ConditionOp, qint64, qint64) { return node(); }
ConditionPtr integerSetCondition(quint32, HandleKind, ConditionOp, std::vector<qint64>) { return node(); }
ConditionPtr realCondition(quint32, ConditionOp, double, double) { return node(); }
ConditionPtr stringCondition(quint32, HandleKind, ConditionOp, QString, Qt::CaseSensitivity) { return node(); }
ConditionPtr stringSetCondition(quint32, ConditionOp, QStringList, Qt::CaseSensitivity) { return node(); }
ConditionPtr nullCondition(quint32, HandleKind, bool) { return node(); }
ConditionPtr linkCondition(quint32, HandleKind, const std::type_info &, ConditionPtr) { return node(); }
ConditionPtr groupCondition(bool, std::vector<ConditionPtr>) { return node(); }

} // namespace dv::detail
