// SPDX-License-Identifier: MIT
// The command line of the benchmark programs: --count=WHAT --frames=N runs
// WHAT's frames once for callgrind.sh to count; anything else goes to
// Google Benchmark.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// count(WHAT, FRAMES) runs the frames and returns the exit code. `extra`
// takes the program's own flags: true when it used the argument. `before`
// runs ahead of the benchmarks: an exit code ends the program there, -1
// goes on.
template <typename Count, typename Extra, typename Before>
int BenchMain(const char* name, int argc, char** argv, Count count, Extra extra, Before before) {
    std::string what;
    int frames = 100;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg.rfind("--count=", 0) == 0) {
            what = arg.substr(8);
        } else if (arg.rfind("--frames=", 0) == 0) {
            frames = std::atoi(arg.c_str() + 9);
            if (frames <= 0) {
                std::fprintf(stderr, "%s: --frames needs a positive number\n", name);
                return 2;
            }
        } else if (!extra(arg)) {
            rest.push_back(argv[i]);
        }
    }
    if (!what.empty()) return count(what, frames);
    if (const int code = before(); code >= 0) return code;
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    if (benchmark::ReportUnrecognizedArguments(n, rest.data())) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
