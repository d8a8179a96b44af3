// SPDX-License-Identifier: MIT
#include "server.h"

#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <thread>

#include "names.h"
#include "page.h"
#include "store.h"
#include "tickets.h"
#include "verifier_pool.h"

using nlohmann::json;

namespace {

// Rate counters use fixed hour-long windows aligned to multiples of 3600 seconds since the epoch,
// so every address's window starts at the same moment: at now = 10000 the window starts at 7200
// and ends at 10800.
constexpr int64_t kRateWindow = 60 * 60;
constexpr int kTopDefault = 10;
// The largest limit that /api/top accepts; SmallNumber also refuses any text of more than four
// digits before this bound is checked.
constexpr int kTopMax = 100;
// Rows in each of the page's two tables, all-time and today; both are read with the same count.
constexpr int kPageRows = 20;
// The submission's JSON around the recording: a name, a ticket, the
// escapes of the recording's newlines.
constexpr size_t kBodyRoom = 64 * 1024;

// Wall-clock seconds, used alike for rate windows, ticket checks, the current day and an entry's
// creation time.
int64_t Now() {
    return static_cast<int64_t>(std::time(nullptr));
}

void Log(const std::string& line) {
    std::fprintf(stderr, "tolvenar-board: %s\n", line.c_str());
}

// Every JSON answer is marked no-store, so a ticket or a rank is never served from a cache.
void SendJson(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

void SendError(httplib::Response& res, int status, const std::string& message) {
    SendJson(res, status, json{{"error", message}});
}

// Logs the store's latest recorded error and answers 503 with a five-second Retry-After; callers
// return right after it.
void Unavailable(httplib::Response& res, Store& store) {
    Log("database: " + store.LastError());
    res.set_header("Retry-After", "5");
    SendError(res, 503, "the board's database is unavailable; try again in a moment");
}

// A whole number from 1 to max, or false.
bool SmallNumber(const std::string& text, int max, int* value) {
    // Four digits at most keeps n below 10000 and so inside int before the range test. Only digits
    // pass: "007" gives 7, while "+5", " 5" and "" are refused.
    if (text.empty() || text.size() > 4) return false;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    // Zero is refused here, so "0" and "0000" fail even though every character is a digit.
    if (n < 1 || n > max) return false;
    *value = n;
    return true;
}

// The rank comes from the caller's list as given, and the date is the entry's creation time as ISO
// text.
json EntryJson(const BoardEntry& e) {
    return json{{"rank", e.rank},   {"id", e.id},           {"name", e.name}, {"score", e.score},
                {"stage", e.stage}, {"periods", e.periods}, {"date", IsoTime(e.created)}};
}

// Holds references to the config, store and pool, which must outlive it. Handlers run concurrently
// on the server's threads; the only state they change here is lastForget_.
class Board {
public:
    Board(const BoardConfig& config, Store& store, VerifierPool& pool) : config_(config), store_(store), pool_(pool) {}

    // The replay route accepts 1 to 18 digits, so the id always fits in int64_t and std::stoll in
    // Replay cannot overflow.
    void Routes(httplib::Server& svr) {
        svr.Get("/api/board", [this](const httplib::Request&, httplib::Response& res) { Info(res); });
        svr.Get("/api/challenge", [this](const httplib::Request& req, httplib::Response& res) { Challenge(req, res); });
        svr.Post("/api/games", [this](const httplib::Request& req, httplib::Response& res) { Submit(req, res); });
        svr.Get("/api/top", [this](const httplib::Request& req, httplib::Response& res) { Top(req, res); });
        svr.Get(R"(/api/games/(\d{1,18})/replay)",
                [this](const httplib::Request& req, httplib::Response& res) { Replay(req, res); });
        svr.Get("/", [this](const httplib::Request&, httplib::Response& res) { Page(res); });
        // Sends the bare path to /play/, where RunBoard mounts the site folder.
        svr.Get("/play", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/play/"); });
    }

private:
    // Counts the request against the address's hourly allowance; false when
    // the answer (429 or 503) has been given.
    bool Allowed(const httplib::Request& req, httplib::Response& res, const char* kind, int64_t perHour) {
        // A request is allowed while its count, this request included, is at most perHour.
        // Counting happens before any other work, so a refused or malformed request still uses the
        // allowance.
        const int64_t now = Now();
        const int64_t window = now - now % kRateWindow;
        // About once every ten minutes a request also prunes the counters: windows older than the
        // previous one are deleted. At now = 10000 that is those before 3600, which keeps the
        // windows at 3600 and 7200.
        if (now - lastForget_.load() > 600) {
            lastForget_ = now;
            store_.ForgetHits(window - kRateWindow);
        }
        int64_t hits = 0;
        // Hit returns the count after this request, so the first request of a window sees 1 and
        // the request that makes perHour + 1 is the first one refused.
        if (store_.Hit(req.remote_addr, kind, window, &hits) != StoreResult::Ok) {
            Unavailable(res, store_);
            return false;
        }
        if (hits <= perHour) return true;
        // The wait until the next window opens: at now = 10000 it is 7200 + 3600 - 10000 = 800
        // seconds.
        res.set_header("Retry-After", std::to_string(window + kRateWindow - now));
        // The kinds passed in are "ticket" and "submit", so the first letter picks the word for
        // the message.
        SendError(res, 429,
                  std::string("too many ") + (kind[0] == 't' ? "tickets" : "submissions") + " from your address: " +
                      std::to_string(perHour) + " an hour");
        return false;
    }

    // Publishes the configured limits, the ticket lifetime and the current day, so a client can
    // learn them before it plays.
    void Info(httplib::Response& res) {
        SendJson(res, 200,
                 json{{"board", "tolvenar"},
                      {"version", TOLVENAR_VERSION},
                      {"maxRecordingBytes", config_.limits.maxBytes},
                      {"maxPeriods", config_.limits.maxPeriods},
                      {"ticketSeconds", config_.ticketSeconds},
                      {"day", DayOf(Now())}});
    }

    void Challenge(const httplib::Request& req, httplib::Response& res) {
        const std::string daily = req.get_param_value("daily");
        // An absent or empty daily means an all-time ticket. A bad value is refused before
        // Allowed, so it does not use the address's ticket allowance.
        if (!daily.empty() && daily != "0" && daily != "1") {
            SendError(res, 400, "daily must be 1 or 0");
            return;
        }
        if (!Allowed(req, res, "ticket", config_.ticketsPerHour)) return;
        Ticket t;
        const int64_t now = Now();
        // The daily flag decides whether the ticket carries the current day; an empty t.day marks
        // an all-time ticket, which is how the board name is chosen below.
        if (!NewTicket(store_.Secret(), now, daily == "1", &t)) {
            Log("no random numbers for a ticket");
            SendError(res, 503, "the board cannot issue tickets just now");
            return;
        }
        json body{{"seed", t.seed},
                  {"ticket", TicketText(store_.Secret(), t)},
                  {"board", t.day.empty() ? "all" : "daily"},
                  {"expires", IsoTime(t.issued + config_.ticketSeconds)},
                  // The same, as seconds from now: a client's clock need not be the board's.
                  {"expiresIn", config_.ticketSeconds}};
        if (!t.day.empty()) body["day"] = t.day;
        SendJson(res, 200, body);
    }

    // The checks run from cheapest to costliest: rate limit, JSON shape, name, ticket signature
    // and age, ticket reuse, seed, and only then a verifier run. After that the entry is stored.
    void Submit(const httplib::Request& req, httplib::Response& res) {
        if (!Allowed(req, res, "submit", config_.submissionsPerHour)) return;
        // The non-throwing parse yields a discarded value on bad JSON. That value is not an
        // object, so the check below catches it along with arrays, numbers and strings.
        const json body = json::parse(req.body, nullptr, false);
        if (!body.is_object()) {
            SendError(res, 400, "the body must be a JSON object {\"name\", \"ticket\", \"replay\"}");
            return;
        }
        for (const char* field : {"name", "ticket", "replay"}) {
            // Because every field has been checked to be a string, the get_ref calls below cannot
            // throw.
            if (!body.contains(field) || !body[field].is_string()) {
                SendError(res, 400, std::string("the field \"") + field + "\" must be a string");
                return;
            }
        }
        std::string name;
        std::string why;
        if (!CheckName(body["name"].get_ref<const std::string&>(), &name, &why)) {
            SendError(res, 400, why);
            return;
        }
        Ticket ticket;
        switch (CheckTicket(store_.Secret(), body["ticket"].get_ref<const std::string&>(), Now(), &ticket, &why,
                                config_.ticketSeconds)) {
        // An expired ticket answers 410; any other ticket failure, such as a bad signature or bad
        // text, answers 400 with CheckTicket's reason.
        case TicketCheck::Ok: break;
        case TicketCheck::Expired: SendError(res, 410, why); return;
        default: SendError(res, 400, why); return;
        }
        bool used = false;
        // This early lookup spares a verifier for a ticket already spent. Two submissions of one
        // ticket can both pass it; Add's Conflict settles that case.
        if (store_.TicketUsed(ticket.nonce, &used) != StoreResult::Ok) {
            Unavailable(res, store_);
            return;
        }
        if (used) {
            SendError(res, 409, "this ticket has been used: a ticket is good for one game");
            return;
        }
        const std::string& recording = body["replay"].get_ref<const std::string&>();
        uint32_t seed = 0;
        // The seed is read from the recording's text before any full verification, so a recording
        // played on another seed is refused without using a verifier.
        if (!RecordingSeed(recording, &seed)) {
            SendError(res, 422, "the replay is not a Tolvenar recording (no seed line)");
            return;
        }
        if (seed != ticket.seed) {
            SendError(res, 422, "the recording was played on seed " + std::to_string(seed) + ", not the ticket's " +
                                    std::to_string(ticket.seed));
            return;
        }
        VerifyResult result;
        // Busy means every verifier and queue place is taken; the request is refused at once
        // rather than waiting.
        if (pool_.Verify(recording, &result) == VerifierPool::Outcome::Busy) {
            res.set_header("Retry-After", "5");
            SendError(res, 503, "the board is busy verifying other games; try again in a few seconds");
            return;
        }
        if (!result.ok) {
            SendError(res, 422, result.error);
            return;
        }
        // Score, stage, periods and seed come from the verifier's result, never from the client's
        // JSON. The day comes from the ticket, so a daily entry belongs to the day the ticket was
        // issued.
        NewEntry entry;
        entry.ticket = ticket.nonce;
        entry.name = name;
        entry.score = result.score;
        entry.stage = result.stage;
        entry.periods = result.periods;
        entry.seed = result.seed;
        entry.day = ticket.day;
        entry.created = Now();
        entry.address = req.remote_addr;
        entry.recording = recording;
        int64_t id = 0;
        int64_t rank = 0;
        switch (store_.Add(entry, &id, &rank)) {
        case StoreResult::Ok: break;
        // Another submission with the same ticket was stored between the TicketUsed check and this
        // insert.
        case StoreResult::Conflict:
            SendError(res, 409, "this ticket has been used: a ticket is good for one game");
            return;
        default: Unavailable(res, store_); return;
        }
        SendJson(res, 201,
                 json{{"id", id},
                      {"score", result.score},
                      {"stage", result.stage},
                      {"rank", rank},
                      {"board", ticket.day.empty() ? "all" : "daily"},
                      {"periods", result.periods}});
    }

    void Top(const httplib::Request& req, httplib::Response& res) {
        int limit = kTopDefault;
        // limit is optional; when it is given it must be a whole number from 1 to kTopMax.
        if (req.has_param("limit") && !SmallNumber(req.get_param_value("limit"), kTopMax, &limit)) {
            SendError(res, 400, "limit must be a whole number from 1 to " + std::to_string(kTopMax));
            return;
        }
        const std::string board = req.has_param("board") ? req.get_param_value("board") : "all";
        if (board != "all" && board != "daily") {
            SendError(res, 400, "board must be all or daily");
            return;
        }
        // The daily board is today's by the server's clock; an empty day tells Store::Top not to
        // filter by day.
        const std::string day = board == "daily" ? DayOf(Now()) : "";
        std::vector<BoardEntry> entries;
        if (store_.Top(day, limit, &entries) != StoreResult::Ok) {
            Unavailable(res, store_);
            return;
        }
        json list = json::array();
        for (const BoardEntry& e : entries) list.push_back(EntryJson(e));
        json body{{"board", board}, {"entries", list}};
        if (!day.empty()) body["day"] = day;
        SendJson(res, 200, body);
    }

    void Replay(const httplib::Request& req, httplib::Response& res) {
        // The route's pattern lets only 1 to 18 digits through, so this conversion always
        // succeeds.
        const int64_t id = std::stoll(req.matches[1].str());
        std::string text;
        switch (store_.Recording(id, &text)) {
        case StoreResult::Ok: break;
        case StoreResult::NotFound: SendError(res, 404, "no entry " + std::to_string(id) + " on this board"); return;
        default: Unavailable(res, store_); return;
        }
        // The browser shows the recording inline, and a saved copy is named after the entry id,
        // for example tolvenar-42.replay.
        res.set_header("Content-Disposition", "inline; filename=\"tolvenar-" + std::to_string(id) + ".replay\"");
        res.set_content(text, "text/plain; charset=utf-8");
    }

    void Page(httplib::Response& res) {
        const std::string day = DayOf(Now());
        std::vector<BoardEntry> all;
        std::vector<BoardEntry> today;
        // Both tables are read before anything is sent. If either read fails, the answer is a
        // plain 503 page, not a half-filled one.
        if (store_.Top("", kPageRows, &all) != StoreResult::Ok || store_.Top(day, kPageRows, &today) != StoreResult::Ok) {
            Log("database: " + store_.LastError());
            res.status = 503;
            res.set_content("<!DOCTYPE html><title>Tolvenar</title><p>The board's database is unavailable; try again in a moment.</p>",
                            "text/html; charset=utf-8");
            return;
        }
        // The page may load nothing and may use only inline styles, so any markup that slipped
        // into a name could not fetch or run anything.
        res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
        // The watch and play links are offered only when a site folder is configured, because only
        // then is /play/ mounted.
        res.set_content(HallOfFamePage(all, today, day, !config_.site.empty()), "text/html; charset=utf-8");
    }

    const BoardConfig& config_;
    Store& store_;
    VerifierPool& pool_;
    // Seconds at the last pruning of rate counters. It is atomic because handler threads read and
    // write it concurrently; it starts at 0, so the first counted request prunes.
    std::atomic<int64_t> lastForget_{0};
};

// The HTTP library listens with a backlog of 5: a burst of new connections
// overflows it and waits a whole second for the retry of its SYN. Listening
// again on the bound socket widens the backlog.
class BoardServer : public httplib::Server {
public:
    // svr_sock_ is the bound socket held by httplib::Server. This must run after binding and
    // before listen_after_bind.
    void WidenBacklog() { ::listen(svr_sock_, SOMAXCONN); }
};

}  // namespace

// Blocks until a stop signal arrives or the server fails. It returns 0 after a normal stop, 1 when
// the store cannot open, the port cannot be bound or serving fails, and 2 when the site folder
// cannot be mounted.
int RunBoard(const BoardConfig& config) {
    // The signals are taken by one thread of our own, which stops the server.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // The mask is set before any thread starts, so every thread inherits it and the signals reach
    // only the sigwait in the stopper thread.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a client that has gone then fails with an error instead of ending the process.
    signal(SIGPIPE, SIG_IGN);

    // verifiers running plus recordings queued: with the defaults, 1 + 16 = 17, which gives 25
    // threads.
    const int capacity = config.verifiers + config.queue;
    // Room for every submission that may wait on a verifier, and as many
    // again for everything else, so reads never wait behind submissions.
    const int threads = capacity + 8;
    std::string error;
    // The store's connection pool has as many connections as there are handler threads, so no
    // handler waits for a connection while it holds a thread.
    std::unique_ptr<Store> store = Store::Open(config.database, static_cast<size_t>(threads), &error);
    if (store == nullptr) {
        Log(error);
        return 1;
    }
    VerifierPool pool(config.program, config.verifiers, capacity, config.limits);
    pool.Start();

    BoardServer svr;
    svr.set_tcp_nodelay(true);  // else a reply's second write waits for a delayed ACK
    // Replaces the library's default worker pool with one of the computed size.
    svr.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // Bodies larger than the largest recording plus the JSON around it are refused with 413 before
    // any handler runs.
    svr.set_payload_max_length(config.limits.maxBytes + kBodyRoom);
    svr.set_default_headers({{"X-Content-Type-Options", "nosniff"}});
    // A compressed body would be inflated before any limit applies.
    svr.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        const std::string encoding = req.get_header_value("Content-Encoding");
        // Only an absent or identity encoding goes on to routing; any other encoding is refused
        // with 415 before routing.
        if (encoding.empty() || encoding == "identity") return httplib::Server::HandlerResponse::Unhandled;
        SendError(res, 415, "send the body uncompressed");
        return httplib::Server::HandlerResponse::Handled;
    });
    svr.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        // A handler that already wrote a body, such as one from SendError, keeps it; only empty
        // error answers get a JSON message here.
        if (!res.body.empty()) return;
        switch (res.status) {
        case 404: SendError(res, 404, "nothing here"); break;
        case 413:
            // The HTTP library holds form bodies to 8 KiB.
            if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
                SendError(res, 413, "a submission is JSON: send it as application/json");
            } else {
                SendError(res, 413, "the submission is too large: a recording may have at most 1 MiB");
            }
            break;
        default: SendError(res, res.status, "the request was refused (HTTP " + std::to_string(res.status) + ")"); break;
        }
    });
    // Any exception escaping a handler becomes a JSON 500 instead of the library's default answer.
    svr.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        SendError(res, 500, "the board failed on this request");
    });
    Board board(config, *store, pool);
    board.Routes(svr);
    // Fails when the configured path is not a folder; that exit uses its own code, 2.
    if (!config.site.empty() && !svr.set_mount_point("/play", config.site)) {
        Log("the site folder " + config.site + " cannot be served (not a folder)");
        return 2;
    }
    // Browsers compile WebAssembly streamingly only when it is served as application/wasm.
    svr.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");

    int port = config.port;
    // For port 0 the system picks a free port, which is returned (or -1 on failure) and printed
    // below.
    if (port == 0) {
        port = svr.bind_to_any_port(config.host);
    } else if (!svr.bind_to_port(config.host, port)) {
        port = -1;
    }
    if (port < 0) {
        Log("cannot listen on " + config.host + ":" + std::to_string(config.port));
        return 1;
    }
    svr.WidenBacklog();
    const std::string shownHost = config.host.find(':') != std::string::npos ? "[" + config.host + "]" : config.host;
    std::printf("tolvenar-board: serving http://%s:%d/ (%s, %d verifier%s)\n", shownHost.c_str(), port,
                store->IsPostgres() ? "PostgreSQL" : config.database.c_str(), config.verifiers,
                config.verifiers == 1 ? "" : "s");
    // A process reading stdout through a pipe sees the address and port at once, not when the
    // buffer fills.
    std::fflush(stdout);

    // sigwait returns once SIGINT or SIGTERM is pending; stopping the server makes
    // listen_after_bind return on the main thread.
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        svr.stop();
    });
    const bool served = svr.listen_after_bind();
    if (stopper.joinable()) {
        // The server stopped on its own: wake the waiting thread.
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
    }
    // The verifiers are stopped only after serving has ended.
    pool.Stop();
    return served ? 0 : 1;
}
