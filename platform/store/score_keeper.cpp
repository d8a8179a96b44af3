// SPDX-License-Identifier: MIT
#include "score_keeper.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// What the loop and one saving thread share. Never a static: a program
// leaving through exit() from anywhere (a library's error handler, a save)
// would destroy the condition variable the thread waits on, which blocks for
// good. It goes with the thread once joined; one left to itself keeps it.
struct Shared {
    std::mutex mutex;
    std::condition_variable wake;      // a value to save, or stop
    std::condition_variable finished;  // the thread has left its loop
    bool pending = false;
    int pendingValue = 0;
    bool stopping = false;
    bool done = false;
    void (*save)(int) = nullptr;
};

Shared* shared = nullptr;
std::thread* worker = nullptr;
bool stopAtExit = false;

// The loop's side only.
int lastSaved = 0;
int64_t lastSaveUs = 0;
bool savedOnce = false;

void Work(Shared* s) {
    std::unique_lock<std::mutex> lock(s->mutex);
    for (;;) {
        s->wake.wait(lock, [s] { return s->pending || s->stopping; });
        if (s->stopping) break;
        const int value = s->pendingValue;
        s->pending = false;
        lock.unlock();
        s->save(value);
        lock.lock();
    }
    s->done = true;
    s->finished.notify_all();
}

void StopOnExit() {
    ScoreKeeperStop();
}

}  // namespace

void ScoreKeeperStart(int stored, void (*save)(int value)) {
    ScoreKeeperStop();
    lastSaved = stored;
    savedOnce = false;
    shared = new Shared;
    shared->save = save;
    // Registered after every static this file's thread could touch was made,
    // so exit() stops the thread before destroying them.
    if (!stopAtExit) stopAtExit = std::atexit(StopOnExit) == 0;
    worker = new std::thread(Work, shared);
}

void ScoreKeeperAfterStep(int highScore, int64_t nowUs) {
    if (worker == nullptr || highScore <= lastSaved) return;
    if (savedOnce && nowUs - lastSaveUs < SCORE_KEEP_INTERVAL_US) return;
    lastSaved = highScore;
    lastSaveUs = nowUs;
    savedOnce = true;
    {
        const std::lock_guard<std::mutex> hold(shared->mutex);
        shared->pending = true;
        shared->pendingValue = highScore;
    }
    shared->wake.notify_one();
}

void ScoreKeeperSaved(int value) {
    if (value > lastSaved) lastSaved = value;
}

bool ScoreKeeperStop(int64_t waitMs) {
    if (worker == nullptr) return true;
    bool finished = false;
    {
        std::unique_lock<std::mutex> lock(shared->mutex);
        shared->stopping = true;
        shared->wake.notify_one();
        // exit() called from a save runs this on the thread itself, which
        // cannot wait for its own end.
        if (worker->get_id() != std::this_thread::get_id()) {
            finished = shared->finished.wait_for(lock, std::chrono::milliseconds(waitMs), [s = shared] { return s->done; });
        }
    }
    if (finished) {
        worker->join();
        delete shared;
    } else {
        worker->detach();  // it ends with the program, its Shared with it
    }
    delete worker;
    worker = nullptr;
    shared = nullptr;
    return finished;
}
