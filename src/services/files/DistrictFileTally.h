#pragma once

#include "store/LocalStore.h"
#include "store/entities/District.h"

#include <QtCore/QStringList>

#include <vector>

namespace dv {

// The files of many districts, counted together a slice of the files at a time: for each,
// what FileService::countFilesMatching gives with the criteria district_ref (the district's
// server id) and ignore_delete, the account's files that list it in every trade and in the
// bin, drafts aside. One read of the files serves every district, where a count each read
// all of them once per district; a slice keeps the thread that counts free between slices.
// Each slice is a read of its own: a file changed between two slices is counted as it was
// when its slice was read. It fetches the repository from the hub at each slice, so it
// keeps working across a reopening of the store.
class DistrictFileTally {
public:
    // Files by id per slice: a few milliseconds of reading (about 3 µs a file), well inside
    // a frame.
    static constexpr quint64 kFilesPerSlice = 2048;

    DistrictFileTally(LocalStore &hub, const std::vector<District> &districts, quint64 filesPerSlice = kFilesPerSlice);

    // Counts the next slice; false once every file has been counted.
    bool countSlice();
    bool finished() const { return m_finished; }
    // The count of one of the districts, once finished; 0 for another.
    qint64 count(const District &district) const;

private:
    LocalStore &m_hub;
    QStringList m_ids;
    std::vector<quint64> m_counts;
    quint64 m_filesPerSlice;
    ObjectId m_next = 1;
    bool m_finished = false;
};

} // namespace dv
