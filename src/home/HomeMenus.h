#pragma once

#include "common/icons/AppIcon.h"
#include "services/files/FileListArgs.h"
#include "store/entities/User.h"

#include <QtCore/QString>

#include <optional>
#include <vector>

namespace dv {

class AccessRights;

// The codes of the drawer's entries; the user row at its top answers -1.
enum DrawerCode : int {
    kDrawerProfile = -1,
    kDrawerMyAgency = 0,
    kDrawerChannel = 1,
    kDrawerHashtags = 2,
    kDrawerDistricts = 3,
    kDrawerMyFiles = 4,
    kDrawerPinned = 5,
    kDrawerDrafts = 6,
    kDrawerReport = 7,
    kDrawerSettings = 8,
    kDrawerLogout = 9,
    kDrawerSmsPanel = 15,
};

struct DrawerMenuEntry {
    QString title;
    AppIcon icon;
    int code = 0;
};

// The drawer's pages for these rights: the agency's pages for a manager only, the file
// lists and settings for everybody, and the logout unless an agent is bound to the device.
std::vector<DrawerMenuEntry> buildDrawerMenu(const AccessRights &rights);

// The list behind one of the drawer's file entries (codes 4, 5 and 6) with its tab, or
// none for another code, and for "my files" while nobody is signed in.
struct DrawerFileList {
    QString tabTitle;
    QString tabIcon;
    FileListArgs args;
};
std::optional<DrawerFileList> drawerFileList(int code, const std::optional<User> &currentUser);

// The files of the agent's (or, for a manager, the agency's) channel.
FileListArgs channelListArgs(const AccessRights &rights);

// Archived rent offers dated between 13 and 11 months before now.
FileListArgs rentDueListArgs(qint64 nowMillis);

// What a command typed on the home page asks for; the first rule that matches wins.
struct HomeCommand {
    enum class Kind { none, openFileByCode, newFile, newRequest, filter, searchDialog, wardrobes, map, phoneBook };
    Kind kind = Kind::none;
    // The text left once every "کد " is taken out, digits made Latin (openFileByCode).
    QString code;
};
HomeCommand parseHomeCommand(const QString &text);

// The text of the old-files count: beyond two digits it stops at "99+".
QString oldFilesCountText(int count);

} // namespace dv
