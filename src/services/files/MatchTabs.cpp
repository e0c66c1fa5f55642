/*
 * Sorts files onto the match list's tabs by their match status.
 */
#include "services/files/MatchTabs.h"

#include "services/files/FileViewModel.h"

namespace dv {

int matchTabOf(const FileViewModel &file)
{
    if (!file.matchStatus())
        return 0;
    switch (*file.matchStatus()) {
    case MatchTagType::notSuitable: return 1;
    case MatchTagType::visited: return 2;
    case MatchTagType::partPaid: return 3;
    case MatchTagType::unknown: return 0;
    }
    return 0;
}

bool fitsMatchTab(const FileViewModel &file, qint64 tab)
{
    // Folding the index first lets tab 7 or -1 show the same files as tab 0.
    const int shown = tab >= 1 && tab <= 3 ? int(tab) : 0;
    return matchTabOf(file) == shown;
}

} // namespace dv
