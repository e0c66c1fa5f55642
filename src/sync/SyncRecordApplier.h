#pragma once

#include "server/ApiClient.h"

#include <QCoro/QCoroTask>

namespace dv {

// Writes the changed records of an incremental sync answer into the local store. The
// synchronisation layer provides it; the session only hands the answer over.
class SyncRecordApplier {
public:
    virtual ~SyncRecordApplier() = default;
    virtual QCoro::Task<> apply(const Envelope &answer) = 0;
};

} // namespace dv
