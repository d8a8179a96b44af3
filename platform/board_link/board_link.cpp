// SPDX-License-Identifier: MIT
#include "board_link.h"

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "challenge.h"

namespace {

using nlohmann::json;

std::string Join(const std::string& board, const char* path) {
    std::string url = board;
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url + path;
}

// The board's sentence for a refusal, or the status when it sent none.
std::string ErrorOf(const HttpAnswer& a) {
    // Parsed without exceptions: a body that is not JSON gives a discarded value, which is no
    // object, so the status sentence is used instead.
    const json j = json::parse(a.body, nullptr, false);
    if (j.is_object() && j.contains("error") && j["error"].is_string()) return j["error"].get<std::string>();
    return "the board answered with status " + std::to_string(a.status);
}

}  // namespace

bool BoardUrlValid(const std::string& url, std::string* why) {
    const bool http = url.rfind("http://", 0) == 0;
    const bool https = url.rfind("https://", 0) == 0;
    const size_t host = http ? 7 : 8;
    if ((!http && !https) || url.size() <= host || url[host] == '/' || url[host] == ':') {
        *why = "a board is an address such as http://127.0.0.1:8080/, not '" + url + "'";
        return false;
    }
    for (char c : url) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) {
            *why = "a board's address has no spaces or control characters";
            return false;
        }
    }
    return true;
}

// The margin is an hour or a quarter of the lifetime, whichever is less. A day (86400 s) keeps
// 3600 s back and gives fetched + 82800; a 2000 s ticket keeps 500 s back and gives fetched +
// 1500.
int64_t TicketStartBy(int64_t fetched, int64_t lifetime) {
    constexpr int64_t kMargin = 60 * 60;
    return fetched + lifetime - (lifetime / 4 < kMargin ? lifetime / 4 : kMargin);
}

BoardTicket BoardFetchTicket(const std::string& board) {
    BoardTicket t;
    // Taken before asking, so that the ticket is younger than this says.
    const int64_t fetched = static_cast<int64_t>(std::time(nullptr));
    const HttpAnswer a = HttpRequest(Join(board, "/api/challenge"), "");
    if (a.status == 0) {
        t.noConnection = true;
        t.error = a.error;
        return t;
    }
    if (a.status != 200) {
        t.error = ErrorOf(a);
        return t;
    }
    const json j = json::parse(a.body, nullptr, false);
    // The seed must be an unsigned JSON number that fits in 32 bits, and the ticket must be a
    // string. Anything else, including a body that is not JSON, leaves ok false with a sentence.
    if (!j.is_object() || !j.contains("seed") || !j["seed"].is_number_unsigned() || !j.contains("ticket") ||
        !j["ticket"].is_string() || j["seed"].get<uint64_t>() > UINT32_MAX) {
        t.error = "the board's ticket is not one (is it a Tolvenar board?)";
        return t;
    }
    t.ok = true;
    t.seed = static_cast<uint32_t>(j["seed"].get<uint64_t>());
    t.ticket = j["ticket"].get<std::string>();
    // Seconds, not the board's date, as the two clocks need not agree; a
    // board that does not say gives a day.
    int64_t lifetime = 24 * 60 * 60;
    if (j.contains("expiresIn") && j["expiresIn"].is_number_unsigned() && j["expiresIn"].get<uint64_t>() <= 366 * 86400u) {
        lifetime = static_cast<int64_t>(j["expiresIn"].get<uint64_t>());
    }
    t.startBy = TicketStartBy(fetched, lifetime);
    return t;
}

BoardSubmission BoardSubmit(const std::string& board, const std::string& name, const std::string& ticket,
                            const std::string& recording) {
    BoardSubmission s;
    // A recording with bytes that are not UTF-8 would make a strict dump throw; the replace
    // handler puts U+FFFD in their place instead.
    const std::string body = json{{"name", name}, {"ticket", ticket}, {"replay", recording}}.dump(
        -1, ' ', false, json::error_handler_t::replace);
    HttpAnswer a;
    // A board whose verifiers are all busy says when to come back; a few tries.
    for (int attempt = 0; attempt < 3; attempt++) {
        a = HttpRequest(Join(board, "/api/games"), body);
        if (a.status != 503) break;
        std::this_thread::sleep_for(std::chrono::seconds(5));
    }
    if (a.status == 0) {
        s.sentence = a.error;
        return s;
    }
    if (a.status != 201) {
        s.outcome = SubmitOutcome::Refused;
        s.sentence = ErrorOf(a);
        return s;
    }
    // Only 201 counts as taken. A body that is not a JSON object still gives Accepted, with rank,
    // score and stage left at 0, as is any of the three it lacks.
    const json j = json::parse(a.body, nullptr, false);
    s.outcome = SubmitOutcome::Accepted;
    if (j.is_object()) {
        s.rank = j.value("rank", int64_t{0});
        s.score = j.value("score", int64_t{0});
        s.stage = j.value("stage", int64_t{0});
    }
    return s;
}

std::string SubmissionLine(const BoardSubmission& s) {
    switch (s.outcome) {
    case SubmitOutcome::Accepted:
        return "the board took the game: rank " + std::to_string(s.rank) + ", score " + std::to_string(s.score) +
               ", stage " + std::to_string(s.stage);
    case SubmitOutcome::Refused: return "the board refused the game: " + s.sentence;
    case SubmitOutcome::NoConnection: break;
    }
    return "the game could not be sent to the board: " + s.sentence;
}

int SubmitFromCommandLine(const std::string& recording, const std::string& board, const std::string& name,
                          const char* program, std::FILE* out, std::FILE* err) {
    std::string why;
    if (!BoardUrlValid(board, &why)) {
        std::fprintf(err, "%s: %s\n", program, why.c_str());
        return 2;
    }
    std::ifstream file(recording, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    if (!file) {
        std::fprintf(err, "%s: cannot read the recording %s\n", program, recording.c_str());
        return 2;
    }
    // Only the first line of the ticket file is used, with a trailing '\r' dropped for CRLF files.
    // An absent file leaves the ticket empty, which is refused below.
    const std::string ticketPath = ChallengeTicketPath(recording);
    std::ifstream ticketFile(ticketPath, std::ios::binary);
    std::string ticket;
    std::getline(ticketFile, ticket);
    if (!ticket.empty() && ticket.back() == '\r') ticket.pop_back();
    if (ticket.empty()) {
        std::fprintf(err, "%s: no ticket in %s: only a challenge game played for a board (tolvenar --board URL) "
                     "can be submitted, with the ticket kept beside it\n", program, ticketPath.c_str());
        return 2;
    }
    const BoardSubmission s = BoardSubmit(board, name, ticket, text.str());
    const std::string line = SubmissionLine(s);
    std::fprintf(s.outcome == SubmitOutcome::Accepted ? out : err, "%s: %s\n", program, line.c_str());
    switch (s.outcome) {
    case SubmitOutcome::Accepted: return 0;
    case SubmitOutcome::Refused: return 1;
    case SubmitOutcome::NoConnection: break;
    }
    return 3;
}

// ---- in the background ----

namespace {

// A submit of false is a ticket request, which is what BoardLinkAskTicket's Job{} makes; the three
// strings are used only for a submission.
struct Job {
    bool submit = false;
    std::string name, ticket, recording;
};

// Never destroyed: a request the program stopped waiting for may still be
// under way on its thread as the program ends.
struct Link {
    std::mutex lock;
    std::condition_variable wakeWorker;
    std::condition_variable workerDone;
    std::thread worker;
    std::string boardUrl;
    void (*wakeLoop)() = nullptr;
    std::deque<Job> jobs;
    std::deque<BoardLinkAnswer> answers;
    // stopping asks the worker to finish what is queued and leave. done is set by the worker under
    // the lock as it ends, for BoardLinkStop's wait.
    bool stopping = false;
    bool done = false;
};
Link& state = *new Link;

void Work() {
    std::unique_lock<std::mutex> held(state.lock);
    // Copied once under the lock, so the requests below read no shared field while the lock is
    // released.
    const std::string boardUrl = state.boardUrl;
    for (;;) {
        state.wakeWorker.wait(held, [] { return state.stopping || !state.jobs.empty(); });
        // The wait returns only when stopping or when there is work, so an empty queue here means
        // stopping. Submissions queued before the stop are therefore all done first.
        if (state.jobs.empty()) break;
        const Job job = state.jobs.front();
        state.jobs.pop_front();
        // A ticket asked for while closing is not worth the wait.
        if (state.stopping && !job.submit) continue;
        // Released for the request, so Queue and BoardLinkTake are not blocked for the seconds it
        // may take.
        held.unlock();
        BoardLinkAnswer a;
        if (job.submit) {
            a.kind = BoardLinkAnswer::Submission;
            a.submission = BoardSubmit(boardUrl, job.name, job.ticket, job.recording);
        } else {
            a.ticket = BoardFetchTicket(boardUrl);
        }
        held.lock();
        state.answers.push_back(std::move(a));
        // The callback runs with the lock still held. It must not call BoardLinkTake,
        // BoardLinkAskTicket or BoardLinkSubmit, since std::mutex is not recursive.
        if (state.wakeLoop != nullptr) state.wakeLoop();
    }
    state.done = true;
    state.workerDone.notify_all();
}

void Queue(Job job) {
    {
        std::lock_guard<std::mutex> held(state.lock);
        state.jobs.push_back(std::move(job));
    }
    state.wakeWorker.notify_one();
}

}  // namespace

void BoardLinkStart(const std::string& board, void (*wake)()) {
    std::lock_guard<std::mutex> held(state.lock);
    state.boardUrl = board;
    state.wakeLoop = wake;
    state.stopping = false;
    state.done = false;
    // The fields are reset so the link can start again after a stop. Assigning over a joinable
    // std::thread ends the program, so the earlier worker must already be joined or detached.
    state.worker = std::thread(Work);
}

bool BoardLinkStop(int64_t waitMs) {
    if (!state.worker.joinable()) return true;
    std::unique_lock<std::mutex> held(state.lock);
    state.stopping = true;
    state.wakeWorker.notify_one();
    if (!state.workerDone.wait_for(held, std::chrono::milliseconds(waitMs), [] { return state.done; })) {
        // Left to finish or fail on its own; nothing it learns is heard.
        state.wakeLoop = nullptr;
        // With the queue empty and stopping set, the detached worker leaves after the request
        // under way, because its next wait finds nothing queued.
        state.jobs.clear();
        state.worker.detach();
        return false;
    }
    held.unlock();
    state.worker.join();
    return true;
}

void BoardLinkAskTicket() {
    Queue(Job{});
}

void BoardLinkSubmit(const std::string& name, const std::string& ticket, const std::string& recording) {
    Queue(Job{true, name, ticket, recording});
}

bool BoardLinkTake(BoardLinkAnswer* answer) {
    std::lock_guard<std::mutex> held(state.lock);
    if (state.answers.empty()) return false;
    *answer = std::move(state.answers.front());
    state.answers.pop_front();
    return true;
}
