#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// Takes our own --quick (fewer rounds) out of the command line, hands the rest to
// Google Benchmark and says whether it was there.
inline bool initializeBenchmark(int argc, char **argv)
{
    bool quick = false;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;
        else
            args.push_back(argv[i]);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    return quick;
}
