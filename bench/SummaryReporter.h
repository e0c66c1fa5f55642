#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Prints the usual table and keeps each run's real time per operation (its "ops"
// counter) for the summary lines. Real time: a commit's sync is part of the work.
// No colours, so that the summary lines start with the case name.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const auto ops = run.counters.find("ops");
            if (run.error_occurred || ops == run.counters.end() || run.iterations == 0)
                continue;
            const double seconds = run.real_accumulated_time / double(run.iterations);
            m_nanos[run.run_name.function_name] = seconds * 1e9 / double(ops->second);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double nanos(const std::string &name) const
    {
        const auto found = m_nanos.find(name);
        return found == m_nanos.end() ? 0 : found->second;
    }

private:
    std::map<std::string, double> m_nanos;
};
