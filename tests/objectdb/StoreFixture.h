/*
 * Gives each test built on StoreTest an open ObjectStore over the test model, with one typed box
 * per entity. SetUp opens the store, and the box helpers go through m_store, so they need it open.
 */
#pragma once

#include "TestEntities.h"

#include "TestFolders.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

#include <memory>

namespace dv::test {

// A store of the test model in the test's own folder.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override { open(); }

    void open(const StoreOptions &options = {})
    {
        m_store = std::make_unique<ObjectStore>(folder(), testModel(), options);
    }
    void reopen(const StoreOptions &options = {})
    {
        // Assigning a new store in open() would construct it before the old one is destroyed,
        // leaving two on one folder for a moment.
        m_store.reset();
        open(options);
    }
    QString folder() const { return applicationSupportFolder() + QStringLiteral("/db"); }
    ObjectStore &store() { return *m_store; }
    Box<Sample> samples() { return m_store->box<Sample>(); }
    Box<Owner> owners() { return m_store->box<Owner>(); }
    Box<Note> notes() { return m_store->box<Note>(); }
    Box<Fixed> fixeds() { return m_store->box<Fixed>(); }

    std::unique_ptr<ObjectStore> m_store;
};

// The store's one data file in its folder.
inline QString dataFile(const QString &folder) { return folder + QStringLiteral("/data.mdb"); }

inline Owner makeOwner(const char *serverId, const char *name = "")
{
    Owner owner;
    owner.serverId = QString::fromUtf8(serverId);
    owner.name = QString::fromUtf8(name);
    return owner;
}

} // namespace dv::test
