#include "sync/InitialSyncService.h"

#include "server/ApiSession.h"
#include "server/JsonFields.h"
#include "sync/SessionTokens.h"

#include "objectdb/StoreError.h"

#include <QtCore/QDebug>

namespace json = boost::json;

namespace dv {

namespace {

template <class Row>
void mergeInto(QHash<QString, Row> &run, const QHash<QString, Row> &page)
{
    for (auto it = page.constBegin(); it != page.constEnd(); ++it)
        run.insert(it.key(), it.value());
}

} // namespace

struct InitialSyncService::PageResult {
    bool ok = false;
    QString error;
    qint64 count = 0;
    std::optional<qint64> timestamp;
};

InitialSyncService::InitialSyncService(ApiSession &session, LocalStore &hub,
                                       InitialSyncLocalWriter::AgentUpsert upsertAgent)
    : m_api(session.client()), m_hub(hub), m_writer(hub, std::move(upsertAgent))
{
}

TokenPair InitialSyncService::tokens() const
{
    return currentTokenPair(m_hub);
}

void InitialSyncService::clearLocalData()
{
    m_writer.clearAccountData();
}

QCoro::Task<std::optional<InitialSyncService::Count>> InitialSyncService::countItems()
{
    const auto answer = co_await m_api.count(tokens());
    if (!answer)
        co_return std::nullopt;
    const json::object *data = jsonMapOrNull(*answer, "data");
    if (!data)
        co_return std::nullopt;
    const json::value *total = data->if_contains("count");
    const auto count = total ? integerOf(*total) : std::nullopt;
    if (!count)
        co_return std::nullopt;
    const json::value *stamp = answer->if_contains("timestamp");
    co_return Count{*count, stamp ? integerOf(*stamp) : std::nullopt};
}

double InitialSyncService::progressOf(qint64 sum, qint64 total)
{
    if (total == 0)
        return 0.0;
    return double(sum) / double(total) * 100.0;
}

template <class Write>
QCoro::Task<InitialSyncService::PageResult> InitialSyncService::page(const QString &path, qint64 n, Write write)
{
    const auto answer = co_await m_api.page(tokens(), path, n);
    PageResult result;
    if (!answer) {
        result.error = kPageFailedText.toString();
        co_return result;
    }
    // The server marks a refused page with "ok" and its reason.
    if (answer->contains("ok")) {
        result.error = jsonStringOrNull(*answer, "error").value_or(QString());
        co_return result;
    }
    result.count = write(*answer);
    result.ok = true;
    if (const json::value *stamp = answer->if_contains("timestamp"))
        result.timestamp = integerOf(*stamp);
    co_return result;
}

QCoro::Task<std::optional<QString>> InitialSyncService::run(ProgressSink progress)
{
    try {
        clearLocalData();
        const auto counted = co_await countItems();
        if (!counted)
            co_return kPageFailedText.toString();
        const qint64 total = counted->total;
        progress(0.0);

        using Writer = std::function<qint64(const Envelope &)>;
        struct Step {
            QString path;
            Writer write;
        };
        InitialSyncMaps &maps = m_maps;
        InitialSyncLocalWriter &writer = m_writer;
        const Step steps[] = {
            {QStringLiteral("initial/agent"),
             [&](const Envelope &a) {
                 const auto page = writer.writeAgents(a);
                 mergeInto(maps.agentLocalIds, page);
                 return qint64(page.size());
             }},
            {QStringLiteral("initial/note"), [&](const Envelope &a) { return writer.writeNotes(a); }},
            {QStringLiteral("initial/task"), [&](const Envelope &a) { return writer.writeTasks(a); }},
            {QStringLiteral("initial/contact"),
             [&](const Envelope &a) {
                 const auto page = writer.writeContacts(a);
                 mergeInto(maps.contactsByServerId, page);
                 return qint64(page.size());
             }},
            {QStringLiteral("initial/district"),
             [&](const Envelope &a) {
                 const auto page = writer.writeDistricts(a, maps.districtsByServerId);
                 mergeInto(maps.districtsByServerId, page);
                 return qint64(page.size());
             }},
            {QStringLiteral("initial/hashtag"),
             [&](const Envelope &a) {
                 const auto page = writer.writeHashtags(a, maps.hashtagsByServerId);
                 mergeInto(maps.hashtagsByServerId, page);
                 return qint64(page.size());
             }},
            {QStringLiteral("initial/dravonel"),
             [&](const Envelope &a) {
                 const auto page = writer.writeBinders(a);
                 mergeInto(maps.bindersByServerId, page);
                 return qint64(page.size());
             }},
            {QStringLiteral("initial/shelf"), [&](const Envelope &a) { return writer.writeShelves(a, maps.bindersByServerId); }},
            {QStringLiteral("initial/property"), [&](const Envelope &a) { return writer.writeProperties(a, maps); }},
            {QStringLiteral("initial/property_seen"), [&](const Envelope &a) { return writer.writeSeen(a); }},
            {QStringLiteral("initial/property_activity"), [&](const Envelope &a) { return writer.writeActivities(a); }},
        };

        qint64 sum = 0;
        std::optional<qint64> lastActivityTime;
        for (const Step &step : steps) {
            for (qint64 n = 1;; ++n) {
                const PageResult result = co_await page(step.path, n, step.write);
                if (!result.ok)
                    co_return result.error;
                if (step.path == u"initial/property_activity") {
                    lastActivityTime = result.timestamp;
                    qDebug().noquote() << QStringLiteral("FINALTIMESTAMP++++++++") << result.timestamp.value_or(0);
                }
                sum += result.count;
                progress(progressOf(sum, total));
                if (result.count < kPageSize)
                    break;
            }
        }
        // The start's time, not the end's: a change made elsewhere while the pages came
        // must still be newer than the sync time, or the next sync would skip it.
        m_writer.finish(counted->timestamp.value_or(lastActivityTime.value_or(0)));
        co_return std::nullopt;
    } catch (const JsonTypeError &error) {
        qWarning().noquote() << "first download: a record could not be read:" << error.what();
        co_return kBadRecordText.toString();
    } catch (const StoreError &error) {
        qWarning().noquote() << "first download: the store failed:" << error.message();
        co_return kStoreFailedText.toString();
    } catch (const std::exception &error) {
        qWarning().noquote() << "first download failed:" << error.what();
        co_return kStoreFailedText.toString();
    }
}

} // namespace dv
