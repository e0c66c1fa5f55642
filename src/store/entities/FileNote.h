#pragma once

#include "store/entities/Enumerations.h"

#include "objectdb/ToOne.h"
#include "objectdb/QueryProperty.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace dv {

struct User;

// One message of the note thread of a property file.
struct FileNote {
    qint64 id = 0;
    std::optional<QString> serverId;
    std::optional<QString> fileServerId;
    std::optional<QString> message;
    ToOne<User> user;
    std::optional<QStringList> documents;
    // As the server sends it: seconds in the first download's records, milliseconds in
    // the note calls' answers.
    qint64 createdDate = 0;
    std::optional<MessageType> messageType;
    std::optional<QString> repliedTo;

    std::optional<qint64> dbMessageType() const { return dbCodeOf(messageType); }
    void setDbMessageType(std::optional<qint64> code) { messageType = valueOfDbCode<MessageType>(code); }
};

// Query property handles.
struct FileNote_ {
    static constexpr IntegerProperty<FileNote> id{1};
    static constexpr StringProperty<FileNote> serverId{2};
    static constexpr StringProperty<FileNote> fileServerId{3};
    static constexpr IntegerProperty<FileNote> createdDate{7};
};

} // namespace dv
