#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <stdexcept>
#include <string>

// SQLite's planner does not always take its best index: with an index on the order column
// it may walk that for a filter that keeps few rows. The query is tried as planned and with
// each given index forced, and the fastest is kept, so that the race is against SQLite at
// its best. run(statement) does the case's whole work once.
template <class Run>
std::string fastestSql(sqlite3 *db, const char *label, const std::string &sql, std::initializer_list<const char *> indexes,
                       Run &&run)
{
    std::string best = sql;
    std::string bestName = "as planned";
    double bestSeconds = -1;
    const auto attempt = [&](const std::string &candidate, const std::string &name) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, candidate.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        double seconds = -1;
        for (int round = 0; round < 2; ++round) {
            const auto started = std::chrono::steady_clock::now();
            run(statement);
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            seconds = seconds < 0 ? took : std::min(seconds, took);
        }
        sqlite3_finalize(statement);
        if (bestSeconds < 0 || seconds < bestSeconds) {
            bestSeconds = seconds;
            best = candidate;
            bestName = name;
        }
    };
    attempt(sql, "as planned");
    const std::string from = " FROM files ";
    for (const char *index : indexes) {
        std::string candidate = sql;
        const auto at = candidate.find(from);
        if (at == std::string::npos)
            continue;
        candidate.insert(at + from.size(), std::string("INDEXED BY ") + index + " ");
        attempt(candidate, index);
    }
    std::printf("sqlite plan for %s: %s\n", label, bestName.c_str());
    return best;
}
