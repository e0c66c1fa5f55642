#pragma once

#include "platform/Share.h"
#include "repositories/AccessRights.h"
#include "services/files/FileViewModel.h"

#include <QtCore/QString>

#include <vector>

namespace dv {

class LocalStore;

// The text an agent sends to a messenger or the channel relay for a file: its place
// and codes as hashtags, its details by the form cards of its trade and type, the
// amounts and the contact lines of the agent and the agency.
QString buildFileShareHashtagText(const FileViewModel &file, const AccessRights &rights, LocalStore &hub);

// Copies the file's pictures that the image cache already holds into the folder
// (created when missing): only ".jpg", ".jpeg" and ".png" names, each copy named by
// the cache's digest of the address and that extension, never overwriting a copy made
// before. Nothing is downloaded. The copies, made now or before, in picture order.
std::vector<SharedFile> copyCachedFilePictures(const File &file, const QString &folder);

} // namespace dv
