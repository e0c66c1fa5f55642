#pragma once

#include "store/LocalStore.h"
#include "store/SettingsStore.h"
#include "store/model/StoreModel.h"

#include "platform/TokenProtection.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <flatbuffers/flatbuffers.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <variant>

namespace dv::test {

// Tokens sealed with a fixed key, and a program-wide settings cache that starts empty.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        SettingsStore::forgetCache();
    }
    void TearDown() override
    {
        m_store.reset();
        SettingsStore::forgetCache();
        TokenProtection::uninstall();
    }

    // A store of the 28 entities in a folder of its own, apart from the hub's "obx".
    ObjectStore &store()
    {
        if (!m_store)
            m_store = openObjectBoxStore(QDir(m_folder.path()).filePath(QStringLiteral("plain")));
        return *m_store;
    }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<ObjectStore> m_store;
};

// One field of a hand-made record: the slot (property id - 1) and its value.
struct Slot {
    int slot;
    std::variant<qint64, bool, double, const char *> value;
};

// A record holding only the given fields, as an older build with fewer properties, or a
// writer that left fields out, would have written it.
inline QByteArray recordWith(std::initializer_list<Slot> slots)
{
    flatbuffers::FlatBufferBuilder builder;
    builder.ForceDefaults(true);
    std::vector<std::pair<int, flatbuffers::Offset<flatbuffers::String>>> strings;
    for (const auto &slot : slots)
        if (const auto *text = std::get_if<const char *>(&slot.value))
            strings.emplace_back(slot.slot, builder.CreateString(*text));
    const auto start = builder.StartTable();
    for (const auto &slot : slots) {
        const auto offset = flatbuffers::voffset_t(4 + 2 * slot.slot);
        if (const auto *integer = std::get_if<qint64>(&slot.value))
            builder.AddElement<int64_t>(offset, *integer, 0);
        else if (const auto *flag = std::get_if<bool>(&slot.value))
            builder.AddElement<uint8_t>(offset, *flag ? 1 : 0, 0);
        else if (const auto *real = std::get_if<double>(&slot.value))
            builder.AddElement<double>(offset, *real, 0);
    }
    for (const auto &[slot, string] : strings)
        builder.AddOffset(flatbuffers::voffset_t(4 + 2 * slot), string);
    builder.Finish(flatbuffers::Offset<flatbuffers::Table>(builder.EndTable(start)));
    return QByteArray(reinterpret_cast<const char *>(builder.GetBufferPointer()), qsizetype(builder.GetSize()));
}

// Whether the stored record of a slot holds a field.
inline bool recordHasField(const QByteArray &record, int slot)
{
    const auto *table = flatbuffers::GetRoot<flatbuffers::Table>(record.constData());
    return table->GetOptionalFieldOffset(flatbuffers::voffset_t(4 + 2 * slot)) != 0;
}

inline qint64 recordLong(const QByteArray &record, int slot)
{
    const auto *table = flatbuffers::GetRoot<flatbuffers::Table>(record.constData());
    return table->GetField<int64_t>(flatbuffers::voffset_t(4 + 2 * slot), -999);
}

} // namespace dv::test
