#pragma once

#include "store/entities/File.h"

#include "objectdb/Box.h"

#include <cstddef>
#include <vector>

namespace dv {

// One account's published files that are not in the bin, made unpublished (status.ad 1
// becomes 0; other ad states stay) one batch after another, each batch one write
// transaction that changes the ad status alone. It holds the store's shared state through
// the box and the account's id, nothing of a hub, so a worker thread may own it.
//
// The files are listed once and the list is worked off batch by batch, each file tested
// again as it comes (bin, ad status, account), so a file changed meanwhile keeps its state;
// an exhausted list is read again, so a file published meanwhile is caught, and only a read
// that finds none ends the run. Raises StoreError, also StoreError (closed) once the store
// is closed.
class ChannelFileBatches {
public:
    static constexpr std::size_t kBatchSize = 100;

    ChannelFileBatches(Box<File> files, ObjectId accountId) : m_files(std::move(files)), m_accountId(accountId) {}

    ObjectId accountId() const { return m_accountId; }
    // Unpublishes the next batch; returns how many it changed, 0 when none is left.
    qint64 unpublishNext();

private:
    Box<File> m_files;
    ObjectId m_accountId;
    // The files of the last listing; those before m_next are done.
    std::vector<ObjectId> m_pending;
    std::size_t m_next = 0;
};

} // namespace dv
