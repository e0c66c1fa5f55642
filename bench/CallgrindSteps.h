#pragma once

// Marks a benchmark's measured steps for callgrind, whose instruction counts a busy
// machine does not change. Run under
//     valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no <program> --quick
// and only the steps are counted; each case's count is dumped under its name
// (callgrind.out.<pid>.<n>, "Trigger: Client Request: <name>"). Outside valgrind these do nothing.

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define DV_HAS_CALLGRIND 1
#endif

namespace dv::bench {

inline void measuredStepBegins()
{
#ifdef DV_HAS_CALLGRIND
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_TOGGLE_COLLECT;
#endif
}

inline void measuredStepEnds()
{
#ifdef DV_HAS_CALLGRIND
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_STOP_INSTRUMENTATION;
#endif
}

// The steps counted since the last dump, under the case's name.
inline void measuredCaseEnds(const char *name)
{
#ifdef DV_HAS_CALLGRIND
    CALLGRIND_DUMP_STATS_AT(name);
#else
    (void)name;
#endif
}

} // namespace dv::bench
