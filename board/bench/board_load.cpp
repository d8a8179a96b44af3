// SPDX-License-Identifier: MIT
// A load on boards at 127.0.0.1, bounded in count and time: reads of one
// path, or submissions of challenge games (tickets fetched and games recorded
// by the headless driver first, untimed). Prints throughput and latency
// percentiles as one line of JSON.
//   tolvenar_board_load --url URL[,URL...] --mode reads|submit --count N
//                       [--concurrency C] [--path PATH] [--headless PROGRAM]
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

struct Target {
    std::string host;
    int port;
};

std::vector<Target> ParseUrls(const std::string& list) {
    std::vector<Target> targets;
    std::stringstream s(list);
    std::string url;
    while (std::getline(s, url, ',')) {
        const std::string prefix = "http://";
        const size_t colon = url.rfind(':');
        if (url.rfind(prefix, 0) != 0 || colon == std::string::npos) continue;
        const std::string host = url.substr(prefix.size(), colon - prefix.size());
        if (host != "127.0.0.1" && host != "localhost") {
            std::fprintf(stderr, "board_load: only boards on this machine (127.0.0.1), not %s\n", host.c_str());
            std::exit(2);
        }
        targets.push_back({host, std::atoi(url.c_str() + colon + 1)});
    }
    return targets;
}

struct Game {
    // The JSON posted to /api/games for one submission. It stays empty when that index's ticket
    // request failed.
    std::string body;
};

// Plays a fixed script (press and release enter, then 20000 ticks) through the headless program
// with the ticket's seed, recording into a fresh temporary folder. It returns the recording's
// bytes, or an empty string if the folder could not be made or the program exited nonzero. The
// folder is removed in either case.
std::string Record(const std::string& headless, uint32_t seed, int index) {
    char dir[] = "/tmp/tolvenar-load-XXXXXX";
    if (mkdtemp(dir) == nullptr) return "";
    const std::string d = dir;
    std::ofstream(d + "/script") << "press enter\nrelease enter\ntick 20000\n";
    const std::string cmd = headless + " --seed " + std::to_string(seed) + " --record " + d + "/g " + d + "/script >/dev/null";
    std::string text;
    if (std::system(cmd.c_str()) == 0) {
        std::ifstream in(d + "/g", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    std::system(("rm -rf " + d).c_str());
    (void)index;
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::string urls;
    std::string mode = "reads";
    std::string path = "/api/top?limit=10";
    std::string headless;
    int count = 1000;
    int concurrency = 8;
    double maxSeconds = 120;
    // Options come in pairs, so a last argument with no value is ignored. --max-seconds (default
    // 120) bounds only the timed phase.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        const std::string value = argv[i + 1];
        if (arg == "--url") urls = value;
        else if (arg == "--mode") mode = value;
        else if (arg == "--path") path = value;
        else if (arg == "--headless") headless = value;
        else if (arg == "--count") count = std::atoi(value.c_str());
        else if (arg == "--concurrency") concurrency = std::atoi(value.c_str());
        else if (arg == "--max-seconds") maxSeconds = std::atof(value.c_str());
        else {
            std::fprintf(stderr, "board_load: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    const std::vector<Target> targets = ParseUrls(urls);
    if (targets.empty() || count < 1 || concurrency < 1 || (mode == "submit" && headless.empty())) {
        std::fprintf(stderr, "usage: board_load --url http://127.0.0.1:PORT[,...] --mode reads|submit --count N "
                             "[--concurrency C] [--path PATH] [--headless PROGRAM]\n");
        return 2;
    }

    // Submissions need their games first: a ticket each, and its recording.
    std::vector<Game> games;
    // Game i takes its ticket from target i modulo the number of targets, using one thread per
    // core; this phase is not timed. An index whose ticket request fails keeps an empty body.
    if (mode == "submit") {
        games.resize(static_cast<size_t>(count));
        std::atomic<int> next{0};
        std::vector<std::thread> makers;
        // hardware_concurrency may report 0, hence the max with 1.
        const int cores = std::max(1u, std::thread::hardware_concurrency());
        for (int t = 0; t < cores; t++) {
            makers.emplace_back([&] {
                // next hands out each index once across all threads, so each slot of games is
                // written by one thread only and needs no lock.
                for (int i; (i = next++) < count;) {
                    const Target& target = targets[static_cast<size_t>(i) % targets.size()];
                    httplib::Client client(target.host, target.port);
                    const auto res = client.Get("/api/challenge");
                    if (!res || res->status != 200) continue;
                    const json ticket = json::parse(res->body, nullptr, false);
                    const std::string replay = Record(headless, ticket.value("seed", 0u), i);
                    games[static_cast<size_t>(i)].body =
                        json{{"name", "load " + std::to_string(i)}, {"ticket", ticket["ticket"]}, {"replay", replay}}.dump();
                }
            });
        }
        for (std::thread& t : makers) t.join();
    }

    std::mutex mutex;
    std::vector<double> latencies;
    std::map<int, int> statuses;
    std::atomic<int> next{0};
    const auto start = Clock::now();
    const auto stopAt = start + std::chrono::duration<double>(maxSeconds);
    std::vector<std::thread> threads;
    // Each worker opens one keep-alive client per target and picks among them with (i + t) modulo
    // the target count, so the workers start on different targets.
    for (int t = 0; t < concurrency; t++) {
        threads.emplace_back([&, t] {
            std::vector<httplib::Client> clients;
            for (const Target& target : targets) {
                clients.emplace_back(target.host, target.port);
                clients.back().set_keep_alive(true);
                clients.back().set_tcp_nodelay(true);
                clients.back().set_read_timeout(60, 0);
            }
            std::vector<double> mine;
            std::map<int, int> myStatuses;
            // A request is taken only while both the count and the deadline allow. A request
            // already started runs to its end, up to the 60-second read timeout, so the run can
            // pass maxSeconds.
            for (int i; (i = next++) < count && Clock::now() < stopAt;) {
                httplib::Client& client = clients[static_cast<size_t>(i + t) % clients.size()];
                const auto t0 = Clock::now();
                const auto res = mode == "submit" ? client.Post("/api/games", games[static_cast<size_t>(i)].body,
                                                                "application/json")
                                                  : client.Get(path);
                // Latency in milliseconds, measured around the single call. A call with no
                // response is counted under status 0.
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                myStatuses[res ? res->status : 0]++;
            }
            // Each thread keeps its own results and merges them once, under the lock, so the timed
            // loop never waits on other threads.
            std::lock_guard<std::mutex> lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
            for (auto [s, n] : myStatuses) statuses[s] += n;
        });
    }
    for (std::thread& t : threads) t.join();
    // seconds covers the whole timed phase, up to the last thread's join.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(latencies.begin(), latencies.end());
    // Nearest-rank percentile on the sorted latencies: index floor(q × n), capped at n − 1. With
    // 1000 samples, p99 is element 990; with one sample, every percentile is that sample; with
    // none, the result is 0.
    const auto at = [&](double q) {
        return latencies.empty() ? 0.0 : latencies[std::min(latencies.size() - 1, static_cast<size_t>(q * latencies.size()))];
    };
    json status = json::object();
    for (auto [s, n] : statuses) status[std::to_string(s)] = n;
    const json out = {{"mode", mode},
                      {"targets", targets.size()},
                      {"concurrency", concurrency},
                      {"requests", latencies.size()},
                      {"statuses", status},
                      {"seconds", seconds},
                      {"perSecond", static_cast<double>(latencies.size()) / seconds},
                      {"p50ms", at(0.50)},
                      {"p90ms", at(0.90)},
                      {"p99ms", at(0.99)},
                      {"maxms", latencies.empty() ? 0.0 : latencies.back()}};
    std::printf("%s\n", out.dump().c_str());
    return 0;
}
