#pragma once

#include "server/JsonFields.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <algorithm>
#include <optional>
#include <vector>

// The lists a page of the account's titled records (its districts, its hashtags) keeps:
// every record in store order, and the search's result in the same order. A record has
// a local id, a server id and a title, as District and Hashtag do.
namespace dv {

// Position of the first record the test holds for; -1 when none does.
template <class Record, class Test>
int recordIndex(const std::vector<Record> &list, Test &&test)
{
    const auto found = std::find_if(list.begin(), list.end(), std::forward<Test>(test));
    return found == list.end() ? -1 : int(found - list.begin());
}

template <class Record>
int recordIndexByLocalId(const std::vector<Record> &list, qint64 localId)
{
    return recordIndex(list, [&](const Record &record) { return qint64(record.id) == localId; });
}

template <class Record>
int recordIndexByServerId(const std::vector<Record> &list, const QString &serverId)
{
    return recordIndex(list, [&](const Record &record) { return record.serverId == serverId; });
}

// The record at the position; none for a position outside the list.
template <class Record>
std::optional<Record> recordAt(const std::vector<Record> &list, int index)
{
    if (index < 0 || index >= int(list.size()))
        return std::nullopt;
    return list[std::size_t(index)];
}

// Nothing for -1 or any other position outside the list.
template <class Record>
void eraseRecordAt(std::vector<Record> &list, int index)
{
    if (index >= 0 && index < int(list.size()))
        list.erase(list.begin() + index);
}

// At the position, or at the end for -1.
template <class Record>
void insertRecordAt(std::vector<Record> &list, int index, Record record)
{
    if (index < 0 || index > int(list.size()))
        list.push_back(std::move(record));
    else
        list.insert(list.begin() + index, std::move(record));
}

// The search's rule: the record's title, lowercased, holds the needle (the typed text
// with its digits made ASCII, lowercased); untitled records never match.
inline QString recordSearchNeedle(const QString &typed) { return normaliseDigits(typed).toLower(); }

template <class Record>
bool recordTitleHolds(const Record &record, const QString &needle)
{
    return record.title && record.title->toLower().contains(needle);
}

// The records of the list, in order, that the typed text finds; only the text is
// converted, never the titles.
template <class Record>
std::vector<Record> recordsMatching(const std::vector<Record> &list, const QString &typed)
{
    const QString needle = recordSearchNeedle(typed);
    std::vector<Record> out;
    for (const Record &record : list) {
        if (recordTitleHolds(record, needle))
            out.push_back(record);
    }
    return out;
}

// A record the server has saved. A new one goes to the end of both lists, shown whatever
// the search, since the user has just made it; a renamed one (found by `old`) moves to
// the end of the full list and keeps its place in the shown one. Positions are found
// again here: searches and pushed changes may have run while the server answered.
template <class Record, class Test>
void applySavedRecord(std::vector<Record> &all, std::vector<Record> &shown, const Record &saved, bool isNew,
                      Test &&old)
{
    if (isNew) {
        all.push_back(saved);
        shown.push_back(saved);
        return;
    }
    eraseRecordAt(all, recordIndex(all, old));
    all.push_back(saved);
    if (const int shownAt = recordIndex(shown, old); shownAt >= 0)
        shown[std::size_t(shownAt)] = saved;
}

// A record the server has removed leaves both lists.
template <class Record, class Test>
void eraseRecord(std::vector<Record> &all, std::vector<Record> &shown, Test &&gone)
{
    eraseRecordAt(shown, recordIndex(shown, gone));
    eraseRecordAt(all, recordIndex(all, gone));
}

// A change another device made, as the bus payload {"type", "id"} tells it once the
// realtime layer has stored it.
struct PushedRecordChange {
    QString type;
    std::optional<QString> serverId;

    static PushedRecordChange of(const QVariantMap &payload)
    {
        const QVariant id = payload.value(QStringLiteral("id"));
        return PushedRecordChange{payload.value(QStringLiteral("type")).toString(),
                                  id.isNull() ? std::nullopt : std::optional(id.toString())};
    }
    // A create or an edit: the record as stored now belongs in the lists.
    bool keepsRecord() const { return type == u"create" || type == u"edit"; }
};

// Brings both lists to the pushed change: the record leaves them, and a created or edited
// one that the store holds comes back in its old places (at the end when new), in the
// shown list only where `shows` takes it. False when neither list changed.
template <class Record, class Shows>
bool applyPushedRecord(std::vector<Record> &all, std::vector<Record> &shown, const PushedRecordChange &change,
                       const std::optional<Record> &stored, Shows &&shows)
{
    int allAt = -1;
    int shownAt = -1;
    if (change.serverId) {
        allAt = recordIndexByServerId(all, *change.serverId);
        shownAt = recordIndexByServerId(shown, *change.serverId);
        eraseRecordAt(all, allAt);
        eraseRecordAt(shown, shownAt);
    }
    if (change.keepsRecord() && stored) {
        insertRecordAt(all, allAt, *stored);
        if (shows(*stored))
            insertRecordAt(shown, shownAt, *stored);
        return true;
    }
    return allAt >= 0 || shownAt >= 0;
}

} // namespace dv
