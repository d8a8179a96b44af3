// SPDX-License-Identifier: MIT
// Keeping a reached high score on disk during play: when the saves happen,
// that a slow one never holds up the game's loop, and that no way out of the
// program waits on the saving thread for good.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "score_keeper.h"

namespace {

std::mutex mutex;
std::condition_variable changed;
std::vector<int> saved;
bool holdSaves = false;     // a save waits while this is set (a slow disk, a held lock)
bool heldTooLong = false;   // a held save was never released by the test

void Record(int value) {
    std::unique_lock<std::mutex> lock(mutex);
    saved.push_back(value);
    changed.notify_all();
    heldTooLong = !changed.wait_for(lock, std::chrono::seconds(5), [] { return !holdSaves; });
}

std::vector<int> SavedOnce(size_t count) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(5), [count] { return saved.size() >= count; });
    // Long enough for a save that should not come to show.
    changed.wait_for(lock, std::chrono::milliseconds(50), [count] { return saved.size() > count; });
    return saved;
}

TEST(ScoreKeeper, SavesARiseAtOnceThenAtMostOncePerInterval) {
    saved.clear();
    ScoreKeeperStart(150, Record);
    ScoreKeeperAfterStep(150, 0);  // nothing above the stored score
    ScoreKeeperAfterStep(250, 10000);
    EXPECT_EQ(SavedOnce(1), std::vector<int>({250}));
    ScoreKeeperAfterStep(350, 500000);
    ScoreKeeperAfterStep(450, 1009999);
    EXPECT_EQ(SavedOnce(1), std::vector<int>({250}));
    ScoreKeeperAfterStep(450, 1010000);  // a second after the last save: the latest value
    EXPECT_EQ(SavedOnce(2), std::vector<int>({250, 450}));
    ScoreKeeperSaved(900);  // the game saved it itself, at game over
    ScoreKeeperAfterStep(900, 5000000);
    EXPECT_EQ(SavedOnce(2), std::vector<int>({250, 450}));
    ScoreKeeperAfterStep(901, 5000000);
    EXPECT_EQ(SavedOnce(3), std::vector<int>({250, 450, 901}));
    ScoreKeeperStop();
}

TEST(ScoreKeeper, ASlowSaveNeverHoldsUpTheLoop) {
    saved.clear();
    holdSaves = true;
    ScoreKeeperStart(0, Record);
    ScoreKeeperAfterStep(100, 0);
    EXPECT_EQ(SavedOnce(1), std::vector<int>({100}));  // the save has begun, and is held
    // The loop goes on stepping while the save waits.
    for (int64_t t = 0; t <= 3000000; t += 15625) ScoreKeeperAfterStep(static_cast<int>(200 + t / 15625), t);
    {
        std::lock_guard<std::mutex> lock(mutex);
        holdSaves = false;
    }
    changed.notify_all();
    // The value waiting behind the held save is the latest one.
    EXPECT_EQ(SavedOnce(2), std::vector<int>({100, 200 + 3000000 / 15625}));
    ScoreKeeperStop();
    EXPECT_FALSE(heldTooLong);
}

// Runs `body` in a child process: its exit code, or -1 if it was still
// running after 10 s (and was killed).
int ExitCodeOf(void (*body)()) {
    const pid_t child = fork();
    if (child == 0) {
        body();
        _exit(100);
    }
    int status = 0;
    for (int i = 0; i < 1000; i++) {
        if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
}

void SaveNothing(int) {}
std::atomic<bool> saveBegun{false};
void SaveForever(int) {
    saveBegun = true;
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}
// A stop that comes before the thread has taken the value up leaves without
// it: a save "never returns" only once it has begun, however long the
// thread takes to be scheduled on a busy machine.
void WaitForTheSave() {
    while (!saveBegun) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
void SaveThenExit(int) {
    std::exit(9);
}

TEST(ScoreKeeper, NoWayOutWaitsOnTheThread) {
    struct Case {
        const char* what;
        void (*body)();
        int code;
    };
    const Case cases[] = {
        // Xlib's default error handler leaves this way, with the thread idle.
        {"exit() with the thread waiting", [] {
             ScoreKeeperStart(0, SaveNothing);
             std::exit(7);
         }, 7},
        {"exit() from within a save", [] {
             ScoreKeeperStart(0, SaveThenExit);
             ScoreKeeperAfterStep(100, 0);
             for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
         }, 9},
        // A save hung in the system is left behind, and the program still ends.
        {"a save that never returns", [] {
             ScoreKeeperStart(0, SaveForever);
             ScoreKeeperAfterStep(100, 0);
             WaitForTheSave();
             const bool joined = ScoreKeeperStop(100);
             std::exit(joined ? 8 : 7);
         }, 7},
        {"exit() during a save that never returns", [] {
             ScoreKeeperStart(0, SaveForever);
             ScoreKeeperAfterStep(100, 0);
             WaitForTheSave();
             std::exit(7);
         }, 7},
    };
    for (const Case& c : cases) EXPECT_EQ(ExitCodeOf(c.body), c.code) << c.what;
}

}  // namespace
