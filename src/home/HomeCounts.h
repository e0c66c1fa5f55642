#pragma once

#include <QCoro/QCoroTask>

#include <boost/json/fwd.hpp>

#include <optional>

namespace dv {

class SessionManager;

// The badge counts the server keeps for the account (the object at data.count of
// "common/count"); numbers are truncated to integers.
struct HomeCounts {
    std::optional<qint64> task;          // read, not shown
    std::optional<qint64> conversation;  // the chat button's badge

    // A key of another type than a number raises JsonTypeError.
    static HomeCounts fromJson(const boost::json::object &record);
    boost::json::object toJson() const;

    friend bool operator==(const HomeCounts &, const HomeCounts &) = default;
};

// GET "common/count" with the tokens of the hub's cached current user. None when the
// request failed or its answer is broken.
QCoro::Task<std::optional<HomeCounts>> loadHomeCounts(SessionManager &session);

} // namespace dv
