#pragma once

#include "services/files/FileListState.h"

#include <QtCore/QString>

#include <optional>
#include <vector>

namespace dv {

// One entry of a file's context menu: what it reads, the action key it hands on and
// its Material Design Icons name.
struct FileMenuEntry {
    QString title;
    QString key;
    QString icon;

    bool operator==(const FileMenuEntry &) const = default;
};

// What of the list decides which entries a file's menu offers.
struct FileMenuConditions {
    bool isBinderList = false;
    bool canSetArchiveDate = false;
    bool binMode = false;
    bool channelList = false;
    bool matchList = false;

    static FileMenuConditions of(const FileListState &state);
};

// The file belongs to the signed-in agency: its user (the signed-in user when it names
// none) has the server id of the agency's main account. False with nobody signed in.
bool isSameAccount(const AccessRights &rights, const File &file);

// The entries the user may take on the file in that list, in menu order; none for a
// file of another account or without rights.
std::vector<FileMenuEntry> buildMenuEntries(const FileMenuConditions &list, const FileViewModel &file,
                                            const std::optional<AccessRights> &rights);
std::vector<FileMenuEntry> buildMenuEntries(const FileListState &state, const FileViewModel &file);

// The four entries of a match list's status menu.
std::vector<FileMenuEntry> matchStatusEntries();

} // namespace dv
