#include "files/actions/FileMenuEntries.h"

namespace dv {

FileMenuConditions FileMenuConditions::of(const FileListState &) { return {}; }
bool isSameAccount(const AccessRights &, const File &) { return false; }
std::vector<FileMenuEntry> buildMenuEntries(const FileMenuConditions &, const FileViewModel &,
                                            const std::optional<AccessRights> &)
{
    return {};
}
std::vector<FileMenuEntry> buildMenuEntries(const FileListState &state, const FileViewModel &file)
{
    return buildMenuEntries(FileMenuConditions::of(state), file, state.accessRights);
}
std::vector<FileMenuEntry> matchStatusEntries() { return {}; }

} // namespace dv
