#include "repositories/ChannelFileBatches.h"

#include <algorithm>

namespace dv {

qint64 ChannelFileBatches::unpublishNext()
{
    const Condition<File> published = File_::userId.equals(m_accountId) & File_::dbAdStatus.equals(qint64(1))
                                      & File_::recycleBin.equals(false);
    // Asking the query for the first hundred each time would read past every file already
    // done, round after round. Reading the list once, each batch costs only its own files.
    for (;;) {
        if (m_next >= m_pending.size()) {
            m_pending = m_files.query(published).build().findIds();
            m_next = 0;
            if (m_pending.empty())
                return 0;
        }
        const std::size_t end = std::min(m_pending.size(), m_next + kBatchSize);
        const std::vector<ObjectId> batch(m_pending.begin() + std::ptrdiff_t(m_next),
                                          m_pending.begin() + std::ptrdiff_t(end));
        m_next = end;
        // Time has passed since the listing: a file moved to the bin, changed or given to
        // another account meanwhile no longer matches and keeps its state.
        const quint64 changed = m_files.query(published).build().setLong(
            File_::dbAdStatus, *dbCodeOf(std::optional(AdStatus::unpublished)), batch);
        if (changed > 0)
            return qint64(changed);
    }
}

} // namespace dv
