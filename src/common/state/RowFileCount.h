#pragma once

#include <QtCore/QtGlobal>

#include <vector>

namespace dv {

// A row of a list page counted the files of its record (a district, a hashtag): the
// count is kept on the first record of that local id in the full list and then in the
// shown one, so that rows built later need not count again. Nothing is published, since
// a count changes nothing on screen.
template <class Record>
void updateRowFileCount(std::vector<Record> &all, std::vector<Record> &shown, qint64 count, qint64 localId)
{
    for (std::vector<Record> *list : {&all, &shown}) {
        for (Record &record : *list) {
            if (qint64(record.id) == localId) {
                record.fileCount = count;
                break;
            }
        }
    }
}

} // namespace dv
