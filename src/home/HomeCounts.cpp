/*
 * Asks the server for the account's badge counts and hands them on as two optional integers.
 * loadHomeCounts walks the answer down to data.count and gives that object to fromJson, while
 * toJson writes the same two keys back.
 */
#include "home/HomeCounts.h"

#include "server/JsonFields.h"
#include "server/JsonNumbers.h"
#include "shell/SessionManager.h"
#include "shell/splash/CommonApi.h"
#include "sync/SessionTokens.h"

#include <boost/json/object.hpp>

namespace dv {

HomeCounts HomeCounts::fromJson(const boost::json::object &record)
{
    return HomeCounts{jsonWholeNumberOrNull(record, "task"), jsonWholeNumberOrNull(record, "conversation")};
}

boost::json::object HomeCounts::toJson() const
{
    boost::json::object out;
    // An unset count is written as null rather than left out, so both keys are present in the
    // result.
    out["task"] = task ? boost::json::value(*task) : boost::json::value(nullptr);
    out["conversation"] = conversation ? boost::json::value(*conversation) : boost::json::value(nullptr);
    return out;
}

QCoro::Task<std::optional<HomeCounts>> loadHomeCounts(SessionManager &session)
{
    const auto answer = co_await CommonApi(session.client()).loadCounts(currentTokenPair(session.store()));
    if (!answer)
        co_return std::nullopt;
    try {
        const auto *data = jsonMapOrNull(*answer, "data");
        // "count" is looked up only when "data" was found, so the one null test below covers both.
        const auto *count = data ? jsonMapOrNull(*data, "count") : nullptr;
        if (!count)
            co_return std::nullopt;
        // fromJson raises JsonTypeError for a value that is not a number; the catch below turns it
        // into none.
        co_return HomeCounts::fromJson(*count);
    } catch (const JsonTypeError &error) {
        qWarning("common/count: %s", error.what());
        co_return std::nullopt;
    }
}

} // namespace dv
