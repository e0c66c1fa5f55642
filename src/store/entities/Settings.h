#pragma once

#include "store/entities/Enumerations.h"

#include "objectdb/ToOne.h"

#include <QtCore/QString>

#include <optional>

namespace dv {

struct FileItemTemplate;

// The settings of the installation: one row.
struct Settings {
    qint64 id = 0;
    bool locked = false;
    bool canUnlockUsingFingerprint = false;
    // The passcode only as a salted one-way hash, never the passcode itself; null for none.
    std::optional<QString> lockPassword;
    std::optional<QString> autoLockTime;
    bool openStartingDoor = true;
    bool largeFileItems = false;
    qint64 wallpaper = 17;
    ToOne<FileItemTemplate> fileItemTemplate;
    std::optional<DravonelListType> dravonelListType;
    bool voiceCommand = false;
    bool oldFiles = true;
    qint64 wallpaperColor = 1;
    qint64 numOfWallpapers = 18;
    qint64 chatColor = 0;
    bool fileColor = true;

    std::optional<qint64> dbDravonelListType() const { return dbCodeOf(dravonelListType); }
    void setDbDravonelListType(std::optional<qint64> code) { dravonelListType = valueOfDbCode<DravonelListType>(code); }

    // The auto-lock choice: 0 off, 1, 2 or 3; no text, or one that is not an integer, is 0.
    qint64 autoLockCode() const;
};

} // namespace dv
