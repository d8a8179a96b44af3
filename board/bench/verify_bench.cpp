// SPDX-License-Identifier: MIT
// How fast the board verifies: a recording played by VerifyRecording() as
// the verifier processes do, timed in CPU time (steady on a shared machine)
// and in wall time.
//   tolvenar_board_verify_bench [RECORDING...] [--runs N]
// Without recordings it plays tests/replays/long.replay, a six-minute game.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "verify.h"

namespace {

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 20;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.empty()) paths.push_back(TOLVENAR_GOLDEN_REPLAYS "/long.replay");
    if (runs < 1) runs = 1;
    for (const std::string& path : paths) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string recording = text.str();
        VerifyResult r = VerifyRecording(recording, VerifyLimits{});  // warm up, and check it
        if (!r.ok) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), r.error.c_str());
            return 1;
        }
        const double cpu0 = CpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        for (int i = 0; i < runs; i++) r = VerifyRecording(recording, VerifyLimits{});
        const double cpu = (CpuSeconds() - cpu0) / runs;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count() / runs;
        const double played = static_cast<double>(r.recordingPeriods) / static_cast<double>(kPeriodsPerSecond);
        std::printf("%s: %.0f s recorded, a game of %.0f s (score %lld, stage %d), %zu bytes\n", path.c_str(), played,
                    static_cast<double>(r.periods) / kPeriodsPerSecond, static_cast<long long>(r.score), r.stage,
                    recording.size());
        std::printf("  CPU  %7.1f ms a verification: %6.0fx real time, %5.1f verifications/s per core\n", cpu * 1e3,
                    played / cpu, 1.0 / cpu);
        std::printf("  wall %7.1f ms a verification: %6.0fx real time (%d runs)\n", wall * 1e3, played / wall, runs);
    }
    return 0;
}
