/*
 * Converts the task and conversation counts from and to JSON.
 */
#include "shell/home/HomeCounts.h"

#include "server/JsonNumbers.h"

#include <boost/json/object.hpp>

namespace dv {

HomeCounts HomeCounts::fromJson(const boost::json::object &record)
{
    return HomeCounts{jsonWholeNumberOrNull(record, "task"), jsonWholeNumberOrNull(record, "conversation")};
}

boost::json::object HomeCounts::toJson() const
{
    boost::json::object out;
    // An absent count is written as null rather than left out: 3 tasks without a conversation
    // count give {"task":3,"conversation":null}.
    out["task"] = task ? boost::json::value(*task) : boost::json::value(nullptr);
    out["conversation"] = conversation ? boost::json::value(*conversation) : boost::json::value(nullptr);
    return out;
}

} // namespace dv
