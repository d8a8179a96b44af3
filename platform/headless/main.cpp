// SPDX-License-Identifier: MIT
// tolvenar-headless: plays the game from a script of key presses and clock
// ticks, and prints its state and what it did. Scenario tests and bug reports
// are written against this interface.
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

#include "commands.h"
#include "driver_game.h"
#include "replay.h"

namespace {

// Printed to standard output for --help, and to standard error after an unexpected argument.
const char* const kUsage =
    "usage: tolvenar-headless [--seed N] [--data-dir DIR] [--lang CODE] [--record FILE] [SCRIPT]\n"
    "       tolvenar-headless --replay FILE | --replay-script FILE\n"
    "Plays Tolvenar without a window, from SCRIPT or standard input.\n"
    "  --seed N              seed the random generator with N (0-4294967295) instead of the time\n"
    "  --data-dir DIR        keep the high score in DIR/HighScore.ini; without it the high\n"
    "                        score starts at 0 and is kept in memory only, never written\n"
    "  --lang CODE           the game's texts in ko (Korean, the default) or en (English);\n"
    "                        they change the pictures only, never the game\n"
    "  --record FILE         record the game the script plays into FILE\n"
    "  --replay FILE         play a recording as fast as possible and check its final state:\n"
    "                        exit 0 it matches, 1 it differs, 2 a bad file, 3 it has no end;\n"
    "                        a recording holds at most 24 hours of play and 64 MiB\n"
    "  --replay-script FILE  print a script of this program's commands that plays the recording\n";

// Output that could not be written is a failed run, whatever the script did.
int OutputStatus(int status) {
    // A failed write turns any status into 1: --help with a broken standard output ends with 1,
    // not 0.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
    const int err = errno;
    std::fprintf(stderr, "tolvenar-headless: cannot write to standard output: %s\n", std::strerror(err));
    return 1;
}

// from_chars into uint32_t rejects a sign, spaces, an empty text, trailing characters, and
// anything above 4294967295.
bool ParseSeed(const char* text, uint32_t* seed) {
    const char* end = text + std::strlen(text);
    auto [p, ec] = std::from_chars(text, end, *seed);
    return ec == std::errc() && p == end && p != text;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef SIGXFSZ
    // Past a file-size limit a write fails and is told, instead of ending the
    // program mid-save with a temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    DriverConfig config;
    const char* script = nullptr;
    const char* record = nullptr;
    const char* replay = nullptr;
    bool replayScript = false;
    // An option takes the next argument only if there is one; otherwise it falls through to
    // "unexpected argument".
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return OutputStatus(0);
        } else if (arg == "--seed" && i + 1 < argc) {
            if (!ParseSeed(argv[++i], &config.seed)) {
                std::fprintf(stderr, "tolvenar-headless: --seed needs a number from 0 to 4294967295, not '%s'\n", argv[i]);
                return 2;
            }
            config.haveSeed = true;
        } else if (arg == "--data-dir" && i + 1 < argc) {
            config.dataDir = argv[++i];
            if (config.dataDir.empty()) {
                std::fprintf(stderr, "tolvenar-headless: --data-dir needs a folder; leave it out to keep the score in memory\n");
                return 2;
            }
        } else if (arg == "--lang" && i + 1 < argc) {
            // The code is parsed straight into config.language; a failure names the text that was
            // given.
            if (!GameLanguageFromCode(argv[++i], &config.language)) {
                std::fprintf(stderr, "tolvenar-headless: --lang takes ko or en, not '%s'\n", argv[i]);
                return 2;
            }
        } else if (arg == "--record" && i + 1 < argc) {
            record = argv[++i];
        } else if ((arg == "--replay" || arg == "--replay-script") && i + 1 < argc && replay == nullptr) {
            replay = argv[++i];
            replayScript = arg == "--replay-script";
        } else if (!arg.empty() && arg[0] != '-' && script == nullptr) {
            script = argv[i];
        } else {
            std::fprintf(stderr, "tolvenar-headless: unexpected argument '%s'\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }

    // Both replay modes return before any game is started or any script is opened.
    if (replay != nullptr) {
        if (script != nullptr || record != nullptr || config.haveSeed) {
            std::fprintf(stderr, "tolvenar-headless: --replay and --replay-script take no script, seed or recording\n");
            return 2;
        }
        // Passed through OutputStatus, so a script that could not be written in full ends with 1.
        if (replayScript) return OutputStatus(PrintReplayScript(replay, stdout, stderr));
        // PlayReplayFile's status (0 matches, 1 differs, 2 bad file, 3 no end) is returned after a
        // flush, without OutputStatus.
        const int status = PlayReplayFile(replay, stdout, stderr);
        std::fflush(stdout);
        return status;
    }

    std::ifstream file;
    if (script != nullptr) {
        std::error_code ec;
        // The error_code overload does not throw; a missing path is not a folder, so open below
        // fails with "cannot open".
        if (std::filesystem::is_directory(script, ec)) {
            std::fprintf(stderr, "tolvenar-headless: the script '%s' is a folder\n", script);
            return 2;
        }
        file.open(script);
        if (!file) {
            std::fprintf(stderr, "tolvenar-headless: cannot open script '%s'\n", script);
            return 2;
        }
    }

    // The game is created from config before RecordStart; a recording that cannot start ends the
    // run with 2 before the script runs.
    StartDriverGame(config);
    std::string error;
    if (record != nullptr && !RecordStart(record, "tolvenar-headless", &error)) {
        std::fprintf(stderr, "tolvenar-headless: %s\n", error.c_str());
        return 2;
    }
    // Standard input serves as the script when none was named.
    int status = RunScript(script != nullptr ? static_cast<std::istream&>(file) : std::cin, stdout, &error);
    // A recording that stopped early (it said why) is output that could not
    // be written in full.
    if (!RecordFinish() && status == 0) status = 1;
    // Flushed before the error message, so the lines on standard output come out ahead of it.
    std::fflush(stdout);
    if (!error.empty()) std::fprintf(stderr, "tolvenar-headless: %s\n", error.c_str());
    // A failed write to standard output turns even a successful script into 1.
    return OutputStatus(status);
}
