#pragma once

#include "store/LocalStore.h"
#include "store/entities/File.h"
#include "store/entities/User.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <vector>

namespace dv::test {

// What a run leaves when the store's file was cut short after it closed: a signed-in
// account, and records enough that the cut goes through them.
inline void leaveDamagedStore()
{
    {
        LocalStore hub;
        hub.open();
        User user;
        user.serverId = QStringLiteral("u1");
        user.userType = UserType::user;
        user.current = true;
        user.loggedIn = true;
        hub.store().box<User>().put(user);
        std::vector<File> files(200);
        for (auto &file : files)
            file.description = QString(5000, QChar(0x0645));
        hub.store().box<File>().putMany(files);
    }
    QFile data(localStoreFolder() + QStringLiteral("/data.mdb"));
    ASSERT_TRUE(data.open(QIODevice::ReadWrite));
    ASSERT_TRUE(data.resize(data.size() / 3));
}

} // namespace dv::test
