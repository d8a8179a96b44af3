// SPDX-License-Identifier: MIT
// Verification off the request threads: a bounded queue feeding worker
// processes (this program started again with --verify-worker). A process
// per worker, not a thread, because the game keeps its state in globals and
// because a process can be killed when a recording overruns its time, held
// to a memory limit, and lost to a crash without taking the server along.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "verify.h"

class VerifierPool {
public:
    // `capacity`: recordings waiting or being verified at once; one more is
    // refused as Busy, so a flood of submissions holds at most that many
    // request threads.
    VerifierPool(std::string program, int workers, int capacity, VerifyLimits limits);
    ~VerifierPool();

    void Start();
    void Stop();

    enum class Outcome { Done, Busy };
    // Blocks the calling thread until a worker has played the recording.
    Outcome Verify(std::string_view text, VerifyResult* result);

    int capacity() const { return capacity_; }

private:
    struct Job {
        std::string_view text;
        VerifyResult result;
        bool done = false;
    };
    struct Worker {
        pid_t pid = 0;
        int to = -1;    // its standard input
        int from = -1;  // its standard output
    };
    void Dispatch();
    VerifyResult RunOn(Worker& w, std::string_view text);
    bool Spawn(Worker& w, std::string* error);
    void Kill(Worker& w);

    std::string program_;
    int workers_;
    int capacity_;
    VerifyLimits limits_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::deque<Job*> queue_;
    int pending_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// The worker's side: reads requests on standard input, answers on standard
// output, until standard input ends. Returns the exit code.
int RunVerifyWorker(const VerifyLimits& limits);
