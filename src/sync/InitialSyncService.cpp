#include "sync/InitialSyncService.h"

#include "repositories/FileRepository.h"
#include "repositories/ServiceLocator.h"
#include "server/ApiSession.h"
#include "server/JsonFields.h"
#include "store/LocalStore.h"
#include "sync/SessionTokens.h"

#include "objectdb/ObjectStore.h"
#include "objectdb/StoreError.h"

#include <boost/json/monotonic_resource.hpp>

#include <QtCore/QDebug>

#include <iterator>

namespace json = boost::json;

namespace dv {

namespace {

// The page's rows move over: a copy of each row costs as much as mapping it did. Gives the
// page's number of rows.
template <class Row>
qint64 mergeInto(QHash<QString, Row> &run, QHash<QString, Row> page)
{
    const qint64 count = page.size();
    for (auto it = page.begin(); it != page.end(); ++it)
        run.emplace(it.key(), std::move(it.value()));
    return count;
}

} // namespace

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

QCoro::Task<std::optional<QString>> InitialSyncService::run(ProgressSink progress)
{
    std::optional<WriteGroup> group;
    const auto keepWritten = [&group] {
        if (group && group->isOpen()) {
            try {
                group->commit();
            } catch (const StoreError &error) {
                qWarning().noquote() << "first download: the pages before the failure could not be kept:" << error.message();
            }
        }
        group.reset();
    };
    try {
        clearLocalData();
        const auto counted = co_await countItems();
        if (!counted)
            co_return kPageFailedText.toString();
        const qint64 total = counted->total;
        // The pages go into the store in groups: each commit writes again every index page its
        // keys fall on, which for a commit per page grows with the store as well as with the
        // page. A failure rolls back its group; an interrupted download starts again from
        // nothing, so no one misses the pages of a group that never committed.
        group.emplace(m_hub.store());
        progress(0.0);

        // mapped: called with the page's count once the page has mapped whole, before it is
        // stored, so that the request of the page after it is on its way meanwhile.
        using Writer = std::function<qint64(const Envelope &, const PageMapped &mapped)>;
        struct Step {
            QString path;
            Writer write;
        };
        InitialSyncMaps &maps = m_maps;
        maps.moreFeatureGroups = ServiceLocator::get<FileRepository>(m_hub)->structureFeatureGroups();
        InitialSyncLocalWriter &writer = m_writer;
        const Step steps[] = {
            {QStringLiteral("initial/agent"),
             [&](const Envelope &a, const PageMapped &) {
                 return mergeInto(maps.agentLocalIds, writer.writeAgents(a));
             }},
            {QStringLiteral("initial/note"), [&](const Envelope &a, const PageMapped &m) { return writer.writeNotes(a, m); }},
            {QStringLiteral("initial/task"), [&](const Envelope &a, const PageMapped &m) { return writer.writeTasks(a, m); }},
            {QStringLiteral("initial/contact"),
             [&](const Envelope &a, const PageMapped &m) {
                 return mergeInto(maps.contactsByServerId, writer.writeContacts(a, m));
             }},
            {QStringLiteral("initial/district"),
             [&](const Envelope &a, const PageMapped &m) {
                 return mergeInto(maps.districtsByServerId, writer.writeDistricts(a, maps.districtsByServerId, m));
             }},
            {QStringLiteral("initial/hashtag"),
             [&](const Envelope &a, const PageMapped &m) {
                 return mergeInto(maps.hashtagsByServerId, writer.writeHashtags(a, maps.hashtagsByServerId, m));
             }},
            {QStringLiteral("initial/dravonel"),
             [&](const Envelope &a, const PageMapped &m) {
                 return mergeInto(maps.bindersByServerId, writer.writeBinders(a, m));
             }},
            {QStringLiteral("initial/shelf"),
             [&](const Envelope &a, const PageMapped &m) { return writer.writeShelves(a, maps.bindersByServerId, m); }},
            {QStringLiteral("initial/property"),
             [&](const Envelope &a, const PageMapped &m) { return writer.writeProperties(a, maps, m); }},
            {QStringLiteral("initial/property_seen"), [&](const Envelope &a, const PageMapped &m) { return writer.writeSeen(a, m); }},
            {QStringLiteral("initial/property_activity"),
             [&](const Envelope &a, const PageMapped &m) { return writer.writeActivities(a, m); }},
        };
        constexpr std::size_t stepCount = std::size(steps);

        // A page's request on its way. Each answer is parsed into a pool of its own, which
        // goes whole with the answer instead of value by value.
        struct Request {
            std::size_t step = 0;
            qint64 n = 0;
            QCoro::Task<std::optional<Envelope>> answer;
        };
        const auto ask = [&](std::size_t step, qint64 n) {
            return Request{step, n,
                           m_api.page(tokens(), steps[step].path, n, json::make_shared_resource<json::monotonic_resource>())};
        };
        // The request of the page that comes next, sent while the page before it is stored.
        std::optional<Request> ahead;

        qint64 sum = 0;
        int pagesInGroup = 0;
        std::optional<qint64> lastActivityTime;
        for (std::size_t s = 0; s < stepCount; ++s) {
            const Step &step = steps[s];
            for (qint64 n = 1;; ++n) {
                std::optional<Request> request;
                if (ahead && ahead->step == s && ahead->n == n)
                    request.emplace(std::move(*ahead));
                else
                    request.emplace(ask(s, n));
                ahead.reset();
                const std::optional<Envelope> answer = co_await request->answer;
                if (!answer) {
                    keepWritten();
                    co_return kPageFailedText.toString();
                }
                // The server marks a refused page with "ok" and its reason.
                if (answer->contains("ok")) {
                    keepWritten();
                    co_return jsonStringOrNull(*answer, "error").value_or(QString());
                }
                // With the page's count the next request is known before the page is stored.
                // It may be told twice, when the transaction runs again.
                const PageMapped askNext = [&](qint64 count) {
                    if (ahead)
                        return;
                    if (count >= kPageSize)
                        ahead.emplace(ask(s, n + 1));
                    else if (s + 1 < stepCount)
                        ahead.emplace(ask(s + 1, 1));
                };
                const qint64 count = step.write(*answer, askNext);
                if (step.path == u"initial/property_activity") {
                    const json::value *stamp = answer->if_contains("timestamp");
                    lastActivityTime = stamp ? integerOf(*stamp) : std::nullopt;
                    qDebug().noquote() << QStringLiteral("FINALTIMESTAMP++++++++") << lastActivityTime.value_or(0);
                }
                sum += count;
                // A step's end commits too: a failure later keeps the steps before it.
                const bool stepEnds = count < kPageSize;
                if (stepEnds || ++pagesInGroup == kPagesPerCommit) {
                    group->commit();
                    pagesInGroup = 0;
                }
                progress(progressOf(sum, total));
                if (stepEnds)
                    break;
            }
        }
        // The start's time, not the end's: a change made elsewhere while the pages came
        // must still be newer than the sync time, or the next sync would skip it.
        m_writer.finish(counted->timestamp.value_or(lastActivityTime.value_or(0)));
        group->commit();
        group.reset();
        co_return std::nullopt;
    } catch (const JsonTypeError &error) {
        qWarning().noquote() << "first download: a record could not be read:" << error.what();
        keepWritten();
        co_return kBadRecordText.toString();
    } catch (const StoreError &error) {
        qWarning().noquote() << "first download: the store failed:" << error.message();
        keepWritten();
        co_return kStoreFailedText.toString();
    } catch (const std::exception &error) {
        qWarning().noquote() << "first download failed:" << error.what();
        keepWritten();
        co_return kStoreFailedText.toString();
    }
}

} // namespace dv
