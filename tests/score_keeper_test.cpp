// SPDX-License-Identifier: MIT
// Keeping a reached high score on disk during play: when the saves happen,
// and that a slow one never holds up the game's loop.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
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

}  // namespace
