#pragma once

#include "sync/InitialRecordMappers.h"
#include "sync/InitialSyncLocalWriter.h"

#include "server/InitialSyncApi.h"

#include <QCoro/QCoroTask>

#include <QtCore/QString>

#include <functional>
#include <optional>

namespace dv {

class ApiSession;
class LocalStore;

// The driver of the first download: clears the account's data, asks for the total, then
// fetches the eleven kinds page by page and writes each page, reporting the percentage
// after every page. It runs wherever its hub and session live (the download worker).
class InitialSyncService {
public:
    // The number of records of a full page: a page with fewer ends its step.
    static constexpr qint64 kPageSize = 500;
    // The most pages written between two commits of the store: more would write less again
    // (2.2 times the store's size at 100 000 files with 16, 3.3 with 8) but hold more memory.
    static constexpr int kPagesPerCommit = 16;
    // When the client gives no answer for a page: it has shown nothing itself.
    static constexpr QStringView kPageFailedText = u"دریافت اطلاعات از سرور ناموفق بود. دوباره تلاش کنید.";
    static constexpr QStringView kBadRecordText = u"اطلاعات دریافتی از سرور معتبر نیست.";
    static constexpr QStringView kStoreFailedText = u"خطایی رخ داده است (کد 102)";

    InitialSyncService(ApiSession &session, LocalStore &hub, InitialSyncLocalWriter::AgentUpsert upsertAgent);

    void clearLocalData();

    struct Count {
        qint64 total = 0;
        // The server's time of the download's start: what changes after it, the next
        // incremental sync brings.
        std::optional<qint64> timestamp;
    };
    // Nothing when the total is not available.
    QCoro::Task<std::optional<Count>> countItems();

    using ProgressSink = std::function<void(double percentage)>;
    // The whole download; nothing when it ended with the sync time written, else the text
    // that says why it stopped. The sink hears 0 after the count, then every page's figure.
    QCoro::Task<std::optional<QString>> run(ProgressSink progress);

    // The percentage of the total that sum makes; 0 for a total of 0, never capped.
    static double progressOf(qint64 sum, qint64 total);

private:
    TokenPair tokens() const;

    InitialSyncApi m_api;
    LocalStore &m_hub;
    InitialSyncLocalWriter m_writer;
    InitialSyncMaps m_maps;
};

} // namespace dv
