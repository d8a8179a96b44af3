// SPDX-License-Identifier: MIT
#include "score_keeper.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

void (*saveFn)(int) = nullptr;
// A pointer, so that a program ending without ScoreKeeperStop() (through
// exit()) never destroys a running thread.
std::thread* worker = nullptr;

std::mutex mutex;
std::condition_variable wake;
bool pending = false;  // under `mutex`
int pendingValue = 0;  // under `mutex`
bool stopping = false; // under `mutex`

// The loop's side only.
int lastSaved = 0;
int64_t lastSaveUs = 0;
bool savedOnce = false;

void Work() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [] { return pending || stopping; });
        // `stopping` is checked before `pending`, so a value still pending when stop is asked is
        // not saved by this loop.
        if (stopping) return;
        const int value = pendingValue;
        pending = false;
        // The lock is released while saveFn runs, so AfterStep can post meanwhile; only the newest
        // pendingValue survives, and earlier unsaved ones are overwritten.
        lock.unlock();
        saveFn(value);
        lock.lock();
    }
}

}  // namespace

// Any worker already running is stopped and joined first, so at most one thread reads the shared
// flags; `stored` becomes the level a new best must beat.
void ScoreKeeperStart(int stored, void (*save)(int value)) {
    ScoreKeeperStop();
    saveFn = save;
    lastSaved = stored;
    savedOnce = false;
    {
        const std::lock_guard<std::mutex> hold(mutex);
        pending = false;
        stopping = false;
    }
    worker = new std::thread(Work);
}

void ScoreKeeperAfterStep(int highScore, int64_t nowUs) {
    // A null worker means not started or already stopped; only a score above the last one posted
    // (or reported through ScoreKeeperSaved) is passed on.
    if (worker == nullptr || highScore <= lastSaved) return;
    // After the first save, at most one per SCORE_KEEP_INTERVAL_US; a higher score skipped here
    // goes out on a later call once the interval has passed.
    if (savedOnce && nowUs - lastSaveUs < SCORE_KEEP_INTERVAL_US) return;
    lastSaved = highScore;
    lastSaveUs = nowUs;
    savedOnce = true;
    {
        const std::lock_guard<std::mutex> hold(mutex);
        pending = true;
        pendingValue = highScore;
    }
    wake.notify_one();
}

void ScoreKeeperSaved(int value) {
    if (value > lastSaved) lastSaved = value;
}

void ScoreKeeperStop() {
    if (worker == nullptr) return;
    {
        const std::lock_guard<std::mutex> hold(mutex);
        stopping = true;
    }
    wake.notify_one();
    worker->join();
    delete worker;
    worker = nullptr;
}
