// tolvenar-headless: plays the game from a script of key presses and clock
// ticks, and prints its state and what it did. Scenario tests and bug reports
// are written against this interface.
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "driver_commands.h"
#include "game.h"
#include "headless.h"

namespace {

// Printed to standard output for --help, and to standard error after an unexpected argument.
const char* const kUsage =
    "usage: tolvenar-headless [--seed N] [--data-dir DIR] [SCRIPT]\n"
    "Plays Tolvenar without a window, from SCRIPT or standard input.\n"
    "  --seed N        seed the random generator with N (0-4294967295) instead of the time\n"
    "  --data-dir DIR  keep the high score in DIR/HighScore.ini; without it the high\n"
    "                  score starts at 0 and is kept in memory only, never written\n";

// Set by main to the opened script or to std::cin; RunCommands reads through it, and so does the
// nested run from NoticeLoop, so both levels share one stream.
std::istream* input = nullptr;
// Counts lines across the outer and the nested RunCommands, so an error names the script's own
// line.
int lineNumber = 0;

// Output that could not be written is a failed run, whatever the script did.
void CheckOutput() {
    // A nonzero fflush is a failed flush; ferror also catches an earlier write that failed and set
    // the stream's error flag, even when this flush succeeds.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return;
    // Saved before fprintf, which may change errno.
    const int err = errno;
    std::fprintf(stderr, "tolvenar-headless: cannot write to standard output: %s\n", std::strerror(err));
    std::exit(1);
}

// Exits 0 only when standard output is sound; CheckOutput exits 1 first otherwise.
[[noreturn]] void Finish() {
    CheckOutput();
    std::exit(0);
}

// Reads and runs commands until the input ends, `close`, or (inside the
// notice box) until the box is closed.
void RunCommands(bool untilNoticeCloses) {
    std::string line;
    while (std::getline(*input, line)) {
        lineNumber++;
        std::string error;
        const CommandResult r = RunCommandLine(line, &error);
        // A bad line ends the run with status 2; standard output is flushed first so what earlier
        // lines printed comes out before the message.
        if (r == CommandResult::Error) {
            std::fflush(stdout);
            std::fprintf(stderr, "tolvenar-headless: line %d: %s\n", lineNumber, error.c_str());
            std::exit(2);
        }
        // GameDestroy runs before exiting, so the best score is handed to saveBest as platform.h's
        // contract asks.
        if (r == CommandResult::Close) {
            GameDestroy();
            Finish();
        }
        // Checked only when the error flag is set, so a sound run is not flushed after every line.
        if (std::ferror(stdout)) CheckOutput();
        // In the nested run the loop hands control back once the notice is no longer open; the
        // outer run goes on reading from the next line.
        if (untilNoticeCloses && !gameNoticeOpen) return;
    }
    // bad() tells a read failure apart from the plain end of the input, which sets only eof and
    // fail.
    if (input->bad()) {
        std::fflush(stdout);
        std::fprintf(stderr, "tolvenar-headless: cannot read the script after line %d\n", lineNumber);
        std::exit(2);
    }
    // The input ended, possibly with the notice still open.
    Finish();
}

// Given to SetNoticeLoop: while the game-over notice is open, script lines run inside that call
// until one of them closes it.
void NoticeLoop() {
    RunCommands(true);
}

// from_chars into uint32_t takes no sign or spaces; "12x" fails on p != end, "" on p == text, and
// "4294967296" on out of range.
bool ParseSeed(const char* text, uint32_t* seed) {
    const char* end = text + std::strlen(text);
    auto [p, ec] = std::from_chars(text, end, *seed);
    return ec == std::errc() && p == end && p != text;
}

}  // namespace

int main(int argc, char** argv) {
    HeadlessConfig config;
    const char* script = nullptr;
    // An option takes the next argument only if there is one, so a trailing "--seed" falls through
    // to "unexpected argument".
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            Finish();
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
        } else if (!arg.empty() && arg[0] != '-' && script == nullptr) {
            script = argv[i];
        } else {
            std::fprintf(stderr, "tolvenar-headless: unexpected argument '%s'\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }

    std::ifstream file;
    if (script != nullptr) {
        struct stat st;
        // A folder gets its own message before any open is tried.
        if (stat(script, &st) == 0 && S_ISDIR(st.st_mode)) {
            std::fprintf(stderr, "tolvenar-headless: the script '%s' is a folder\n", script);
            return 2;
        }
        file.open(script);
        if (!file) {
            std::fprintf(stderr, "tolvenar-headless: cannot open script '%s'\n", script);
            return 2;
        }
        input = &file;
    } else {
        input = &std::cin;
    }

    // HeadlessInit must come before GameCreate, and the notice loop is set before the game can
    // open a notice.
    HeadlessInit(config);
    SetNoticeLoop(NoticeLoop);
    GameCreate();
    // RunCommands ends the process itself on every path: close, end of input, or an error.
    RunCommands(false);
    return 0;
}
