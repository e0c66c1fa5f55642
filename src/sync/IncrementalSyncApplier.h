#pragma once

#include "sync/SyncRecordApplier.h"

namespace dv {

class LocalStore;

// Applies an "initial/sync" answer to the local store, kind by kind: the account, agents,
// contacts, districts, hashtags, binders, unseen marks, wardrobes, notes, tasks, property
// files and their notes, then the answer's time as the sync time. Each kind is one write
// transaction. An answer that lacks a kind changes nothing; a record that fails to read
// ends the sync at its kind (the kinds before it stay) without a sync time, so the next
// join fetches the same changes again. Applying an answer twice gives the same store.
//
// Main thread only; the hub must outlive the applier.
class IncrementalSyncApplier final : public SyncRecordApplier {
public:
    explicit IncrementalSyncApplier(LocalStore &hub) : m_hub(hub) {}

    QCoro::Task<> apply(const Envelope &answer) override;
    // The same, synchronously; raises on a broken answer.
    void applyNow(const Envelope &answer);

private:
    LocalStore &m_hub;
};

} // namespace dv
