// SPDX-License-Identifier: MIT
// The request to a worker is "verify N\n" and N bytes of recording; the
// answer is "N\n" and N bytes of JSON.
#include "verifier_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>

// Handed to posix_spawn in Spawn, so a worker starts with the server's environment.
extern char** environ;

namespace {

// The wall-clock deadline in RunOn is this many times the CPU budget plus 2 s; with the default
// 10000 ms budget that is 3 × 10000 + 2000 = 32000 ms.
constexpr int kWallFactor = 3;

// Loops over partial writes and retries EINTR; any error or zero-byte write gives false, which
// RunOn treats like a failed answer and kills the worker.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads until `size` bytes have come or the deadline passes. Returns the
// bytes read; fewer means the end of the stream or the deadline.
size_t ReadUntil(int fd, char* out, size_t size, std::chrono::steady_clock::time_point deadline, bool* late) {
    size_t got = 0;
    while (got < size) {
        // Recomputed on every pass, so retries after EINTR or a partial read never stretch the
        // deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            *late = true;
            return got;
        }
        pollfd p{fd, POLLIN, 0};
        // The wait is capped at 60 s so the millisecond count fits in poll's int, even for the
        // worker's time_point::max() deadline.
        const int ready = poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 60000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) continue;  // the deadline check above ends it
        const ssize_t n = read(fd, out + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 is the end of the stream, so the count comes back short without setting
        // `late`; this is how RunOn tells a worker that died from one that ran out of time.
        if (n <= 0) return got;
        got += static_cast<size_t>(n);
    }
    return got;
}

// A decimal length ending in '\n', one byte at a time (a few bytes).
bool ReadLength(int fd, const char* word, size_t max, size_t* length, std::chrono::steady_clock::time_point deadline,
                bool* late) {
    std::string line;
    char c;
    // At most 32 bytes are read; a line that long with no newline then fails the size check below,
    // since 32 is more than the word plus 12 for either word used here.
    while (line.size() < 32) {
        if (ReadUntil(fd, &c, 1, deadline, late) != 1) return false;
        if (c == '\n') break;
        line += c;
    }
    const size_t wordSize = std::strlen(word);
    // The line needs the word, at least one digit and at most 12 digits, so `n` stays below 10^12
    // and cannot overflow; "verify 41000" with the word "verify " gives 41000.
    if (line.compare(0, wordSize, word) != 0 || line.size() == wordSize || line.size() > wordSize + 12) return false;
    size_t n = 0;
    for (size_t i = wordSize; i < line.size(); i++) {
        if (line[i] < '0' || line[i] > '9') return false;
        n = n * 10 + static_cast<size_t>(line[i] - '0');
    }
    // `max` bounds the buffer each caller resizes next: 1 MiB for answers in RunOn,
    // limits.maxBytes for requests in the worker.
    if (n > max) return false;
    *length = n;
    return true;
}

VerifyResult Failure(std::string why, bool overBudget = false) {
    VerifyResult r;
    r.error = std::move(why);
    r.overBudget = overBudget;
    return r;
}

std::string Encode(const VerifyResult& r) {
    nlohmann::json j = {{"ok", r.ok}, {"seed", r.seed}};
    if (r.ok) {
        j["score"] = r.score;
        j["stage"] = r.stage;
        j["periods"] = r.periods;
    } else {
        j["error"] = r.error;
        j["overBudget"] = r.overBudget;
    }
    return j.dump();
}

bool Decode(const std::string& text, VerifyResult* r) {
    // Parsing without exceptions yields a discarded value on bad JSON, which fails is_object, so a
    // garbled answer returns false instead of throwing.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object() || !j.contains("ok") || !j["ok"].is_boolean()) return false;
    r->ok = j["ok"].get<bool>();
    r->seed = j.value("seed", 0u);
    if (r->ok) {
        r->score = j.value("score", int64_t{0});
        r->stage = j.value("stage", 0);
        r->periods = j.value("periods", int64_t{0});
    } else {
        r->error = j.value("error", std::string("the recording was refused"));
        r->overBudget = j.value("overBudget", false);
    }
    return true;
}

}  // namespace

// At least one worker, and capacity never below the worker count: (program, 4, 2, limits) gives 4
// workers and capacity 4.
VerifierPool::VerifierPool(std::string program, int workers, int capacity, VerifyLimits limits)
    : program_(std::move(program)),
      workers_(workers < 1 ? 1 : workers),
      capacity_(capacity < workers_ ? workers_ : capacity),
      limits_(limits) {}

VerifierPool::~VerifierPool() {
    Stop();
}

void VerifierPool::Start() {
    // Verify waits for one of these threads to take its job, so Start must run before any Verify.
    // Each thread owns one worker process.
    for (int i = 0; i < workers_; i++) threads_.emplace_back([this] { Dispatch(); });
}

void VerifierPool::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so a Dispatch thread cannot check its predicate and then miss this
        // notify.
        stopping_ = true;
    }
    wake_.notify_all();
    // A thread exits only once the queue is empty, so every Verify already queued gets its answer
    // before Stop returns. A second call finds no threads to join.
    for (std::thread& t : threads_) t.join();
    threads_.clear();
}

VerifierPool::Outcome VerifierPool::Verify(std::string_view text, VerifyResult* result) {
    // The job lives on the caller's stack and `text` is only a view; both stay valid because this
    // call does not return until `done` is set.
    Job job;
    job.text = text;
    std::unique_lock<std::mutex> lock(mutex_);
    // pending_ counts jobs both queued and running. With capacity 8 and 8 pending, a ninth call
    // returns Busy at once without queuing; after Stop, every call does.
    if (pending_ >= capacity_ || stopping_) return Outcome::Busy;
    pending_++;
    queue_.push_back(&job);
    wake_.notify_one();
    // Woken by notify_all, since each waiter waits on its own job's flag.
    finished_.wait(lock, [&] { return job.done; });
    *result = std::move(job.result);
    return Outcome::Done;
}

void VerifierPool::Dispatch() {
    Worker worker;
    // Started now, so that the first submission does not wait for it.
    std::string error;
    // A failed spawn is only logged; RunOn tries again while the worker's pid is 0.
    if (!Spawn(worker, &error)) std::fprintf(stderr, "tolvenar-board: %s\n", error.c_str());
    for (;;) {
        Job* job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) break;  // stopping, and nothing left to do
            job = queue_.front();
            queue_.pop_front();
        }
        // Runs outside the lock so the other threads keep taking jobs meanwhile.
        VerifyResult result = RunOn(worker, job->text);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job->result = std::move(result);
            job->done = true;
            // Dropped under the same lock that publishes the result, so a slot frees exactly as
            // its answer becomes visible.
            pending_--;
        }
        finished_.notify_all();
    }
    Kill(worker);
}

VerifyResult VerifierPool::RunOn(Worker& w, std::string_view text) {
    // Refused here as well, so an oversized recording never reaches the worker, whose header check
    // would make it exit.
    if (text.size() > limits_.maxBytes) {
        return Failure("the recording is " + std::to_string(text.size()) + " bytes, more than the " +
                       std::to_string(limits_.maxBytes) + " this board takes");
    }
    std::string error;
    // A worker killed after an earlier job has pid 0 and is started again here.
    if (w.pid == 0 && !Spawn(w, &error)) {
        std::fprintf(stderr, "tolvenar-board: %s\n", error.c_str());
        return Failure("the board cannot verify recordings just now");
    }
    const std::string head = "verify " + std::to_string(text.size()) + "\n";
    // The worker holds itself to its budget of CPU time; this wall-clock
    // deadline is the backstop for a worker that hangs, or that a busy
    // machine starves.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWallFactor * limits_.budgetMs + 2000);
    bool late = false;
    size_t length = 0;
    std::string answer;
    VerifyResult result;
    if (WriteAll(w.to, head.data(), head.size()) && WriteAll(w.to, text.data(), text.size()) &&
        ReadLength(w.from, "", 1 << 20, &length, deadline, &late)) {
        answer.resize(length);
        if (ReadUntil(w.from, answer.data(), length, deadline, &late) == length && Decode(answer, &result)) return result;
    }
    // Whatever failed, the worker goes, so that no half-read answer can be taken as the next
    // job's.
    Kill(w);
    if (late) {
        // Whole seconds, without the 2 s slack: a budget of 10000 ms reads "30 s".
        return Failure("verifying the recording took longer than " + std::to_string(kWallFactor * limits_.budgetMs / 1000) +
                           " s; it was stopped", true);
    }
    std::fprintf(stderr, "tolvenar-board: a verifier stopped on a recording of %zu bytes\n", text.size());
    return Failure("the board could not verify this recording");
}

bool VerifierPool::Spawn(Worker& w, std::string* error) {
    int in[2];
    int out[2];
    // Every end is close-on-exec so later workers do not inherit them; otherwise a worker holding
    // another worker's input could keep that input from ever ending. The dup2 copies onto 0 and 1
    // do not carry the flag.
    if (pipe2(in, O_CLOEXEC) != 0) {
        *error = std::string("cannot start a verifier: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(out, O_CLOEXEC) != 0) {
        *error = std::string("cannot start a verifier: ") + std::strerror(errno);
        close(in[0]);
        close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The limits travel as arguments, so the worker checks with the same numbers as the pool.
    const std::string periods = std::to_string(limits_.maxPeriods);
    const std::string budget = std::to_string(limits_.budgetMs);
    const std::string bytes = std::to_string(limits_.maxBytes);
    const char* argv[] = {program_.c_str(), "--verify-worker", "--max-periods", periods.c_str(), "--budget-ms",
                          budget.c_str(), "--max-bytes", bytes.c_str(), nullptr};
    // The server blocks its stop signals for the thread that waits on them;
    // a verifier takes them as usual.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t pid;
    const int rc = posix_spawn(&pid, program_.c_str(), &actions, &attributes, const_cast<char* const*>(argv), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends so that end of stream reaches each side once the other
    // closes.
    close(in[0]);
    close(out[1]);
    if (rc != 0) {
        *error = "cannot start a verifier (" + program_ + "): " + std::strerror(rc);
        close(in[1]);
        close(out[0]);
        return false;
    }
    w.pid = pid;
    w.to = in[1];
    w.from = out[0];
    return true;
}

void VerifierPool::Kill(Worker& w) {
    if (w.pid == 0) return;
    // Closing the pipes, killing and then reaping, so no zombie is left; resetting to pid 0 marks
    // the worker for a new spawn.
    close(w.to);
    close(w.from);
    kill(w.pid, SIGKILL);
    while (waitpid(w.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    w = Worker{};
}

int RunVerifyWorker(const VerifyLimits& limits) {
    // Dies with the server, and holds nothing of the server's open.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent of 1 means the server had already gone before the death signal was set.
    if (getppid() == 1) return 0;
    // Closes every descriptor above standard input, output and error.
    close_range(3, ~0U, 0);
#if !defined(__SANITIZE_ADDRESS__)
    // Far above what a recording of the largest size needs (about 30 MB).
    const rlim_t limit = rlim_t{1} << 30;
    const rlimit memory{limit, limit};
    setrlimit(RLIMIT_AS, &memory);
#endif
    // No deadline on this side; the server's deadline kills a worker that runs long.
    const auto never = std::chrono::steady_clock::time_point::max();
    std::string text;
    for (;;) {
        size_t length = 0;
        bool late = false;
        // End of input or a bad header is the normal way out, with exit code 0.
        if (!ReadLength(0, "verify ", limits.maxBytes, &length, never, &late)) return 0;
        text.resize(length);
        if (ReadUntil(0, text.data(), length, never, &late) != length) return 0;
        const std::string answer = Encode(VerifyRecording(text, limits));
        const std::string head = std::to_string(answer.size()) + "\n";
        // A write that fails means the server has gone; exit code 1.
        if (!WriteAll(1, head.data(), head.size()) || !WriteAll(1, answer.data(), answer.size())) return 1;
    }
}
