// SPDX-License-Identifier: MIT
// tolvenar-board: a hall of fame that takes a score only with the recording
// of the game that made it, and plays that recording again to check it.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "server.h"
#include "verifier_pool.h"

namespace {

const char* const kUsage =
    "usage: tolvenar-board [--listen HOST:PORT] [--database URL] [--site DIR] [OPTION...]\n"
    "Serves Tolvenar's hall of fame: tickets, verified submissions, the board and its page.\n"
    "  --listen HOST:PORT        where to serve (default 127.0.0.1:8080; port 0 picks a free one)\n"
    "  --database URL            sqlite:PATH, or postgresql://USER@HOST:PORT/DB for a board that\n"
    "                            several instances share (default sqlite: in\n"
    "                            $XDG_DATA_HOME/tolvenar/board.sqlite3)\n"
    "  --site DIR                serve the browser game (build-web/site) at /play/\n"
    "  --verifiers N             processes that verify recordings (default: one per core)\n"
    "  --queue N                 recordings that may wait for a verifier (default 16)\n"
    "  --submissions-per-hour N  per address (default 30)\n"
    "  --tickets-per-hour N      per address (default 60)\n"
    "  --max-minutes N           the longest game verified, in minutes of play (default 60)\n"
    "  --verify-seconds N        the CPU time one verification may take (default 10; a verifier\n"
    "                            is stopped after three times that in wall-clock time)\n"
    "  --ticket-seconds N        how long a ticket is good for (default 86400, a day; shorter\n"
    "                            for tests of expiry)\n"
    "  --help, --version\n";

// Accepts only a whole decimal integer within [min, max]. "8080" passes; "8080x" fails because
// parsing stops before the end; "" fails; "-1" fails against a min of 0.
bool Number(const std::string& text, int64_t min, int64_t max, int64_t* value) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, *value);
    return ec == std::errc() && p == end && !text.empty() && *value >= min && *value <= max;
}

// $XDG_DATA_HOME counts only when it is an absolute path; otherwise $HOME/.local/share is used.
// The result is empty when neither is usable, which main reports as a usage error.
std::string DefaultDatabase() {
    std::string dir;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
        dir = data;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        dir = std::string(home) + "/.local/share";
    } else {
        return "";
    }
    return dir + "/tolvenar/board.sqlite3";
}

// Exit status 2 marks a usage error, while --help exits with 0.
int Usage(const std::string& message) {
    std::fprintf(stderr, "tolvenar-board: %s\n%s", message.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    BoardConfig config;
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when the core count is unknown, and then one verifier is
    // used.
    config.verifiers = cores == 0 ? 1 : static_cast<int>(cores);
    bool worker = false;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        const std::string value = hasValue ? argv[i + 1] : "";
        int64_t n = 0;
        // Consumes the value by advancing i, but only when it parses in range; otherwise the
        // caller reports usage.
        const auto number = [&](int64_t min, int64_t max, int64_t* out) {
            if (!hasValue || !Number(value, min, max, out)) return false;
            i++;
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("tolvenar-board %s\n", TOLVENAR_VERSION);
            return 0;
        } else if (arg == "--listen" && hasValue) {
            // The last colon splits host from port, so "[::1]:8080" gives host "[::1]", stripped
            // to "::1", and port 8080. A value with no colon leaves host empty and is refused
            // before any port is read.
            const size_t colon = value.rfind(':');
            std::string host = colon == std::string::npos ? "" : value.substr(0, colon);
            if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
            if (host.empty() || !Number(value.substr(colon + 1), 0, 65535, &n)) {
                return Usage("--listen needs HOST:PORT (e.g. 127.0.0.1:8080 or [::1]:8080), not '" + value + "'");
            }
            config.host = host;
            config.port = static_cast<int>(n);
            i++;
        } else if (arg == "--database" && hasValue) {
            config.database = value;
            i++;
        } else if (arg == "--site" && hasValue) {
            std::error_code ec;
            if (!std::filesystem::is_directory(value, ec)) return Usage("--site needs a folder, and " + value + " is none");
            config.site = value;
            i++;
        } else if (arg == "--verifiers") {
            if (!number(1, 64, &n)) return Usage("--verifiers needs a number from 1 to 64");
            config.verifiers = static_cast<int>(n);
        } else if (arg == "--queue") {
            // 0 is allowed here, meaning no recording may wait for a verifier.
            if (!number(0, 10000, &n)) return Usage("--queue needs a number from 0 to 10000");
            config.queue = static_cast<int>(n);
        } else if (arg == "--submissions-per-hour") {
            if (!number(1, 1000000000, &config.submissionsPerHour)) return Usage("--submissions-per-hour needs a positive number");
        } else if (arg == "--tickets-per-hour") {
            if (!number(1, 1000000000, &config.ticketsPerHour)) return Usage("--tickets-per-hour needs a positive number");
        } else if (arg == "--max-minutes" || arg == "--max-periods") {
            // --max-periods: the verifiers' own form.
            const bool minutes = arg == "--max-minutes";
            // Both forms are capped at a day: 1440 minutes, or 86400 × kPeriodsPerSecond periods.
            // Minutes are turned into periods, so 60 minutes become 3600 × kPeriodsPerSecond.
            if (!number(1, minutes ? 24 * 60 : 24 * 60 * 60 * kPeriodsPerSecond, &n)) {
                return Usage(arg + " needs a positive number of at most a day");
            }
            config.limits.maxPeriods = minutes ? n * 60 * kPeriodsPerSecond : n;
        } else if (arg == "--verify-seconds") {
            if (!number(1, 3600, &n)) return Usage("--verify-seconds needs a number from 1 to 3600");
            // Seconds become the millisecond budget, so 3600 gives 3,600,000.
            config.limits.budgetMs = static_cast<int>(n * 1000);
        } else if (arg == "--ticket-seconds") {
            // At most 366 days.
            if (!number(1, 366 * 24 * 60 * 60, &config.ticketSeconds)) return Usage("--ticket-seconds needs a number from 1 to 31622400");
        } else if (arg == "--verify-worker") {
            worker = true;
        } else if (arg == "--budget-ms" && worker) {
            if (!number(1, 3600 * 1000, &n)) return Usage("--budget-ms needs a positive number");
            config.limits.budgetMs = static_cast<int>(n);
        } else if (arg == "--max-bytes" && worker) {
            if (!number(1, 1 << 30, &n)) return Usage("--max-bytes needs a positive number");
            config.limits.maxBytes = static_cast<size_t>(n);
        } else {
            return Usage("unexpected argument '" + arg + "'");
        }
    }
    // A verify worker needs only the limits, so it skips the database and program setup below.
    if (worker) return RunVerifyWorker(config.limits);

    if (config.database.empty()) {
        const std::string path = DefaultDatabase();
        if (path.empty()) return Usage("no $XDG_DATA_HOME or $HOME for the default database: give --database");
        std::error_code ec;
        // The folder is made before the database is opened, because SQLite creates the file but
        // not the folders above it.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        if (ec) {
            std::fprintf(stderr, "tolvenar-board: cannot make the folder of %s: %s\n", path.c_str(), ec.message().c_str());
            return 1;
        }
        config.database = "sqlite:" + path;
    }
    // The verifiers are this program started again: found through /proc, so
    // that a relative or PATH-found start works alike.
    std::error_code ec;
    // If /proc cannot be read, argv[0] is used as given.
    config.program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (ec) config.program = argv[0];
    return RunBoard(config);
}
