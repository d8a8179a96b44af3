// SPDX-License-Identifier: MIT
// How a backend's clock becomes steps of the timer table: a step at each
// base-period boundary, sleeps that never wake early, and one merged step
// after a stall.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "canvas.h"
#include "clock.h"
#include "platform.h"
#include "state_fields.h"
#include "timers.h"

namespace {

TEST(GameClock, StepsAtEachBaseBoundaryAndMergesAStall) {
    const struct {
        int64_t last, now, due;
    } cases[] = {
        {0, 0, -1},             // nothing has passed yet
        {0, 15624, -1},         // one microsecond short
        {0, 15625, 15625},      // exactly on the boundary
        {0, 20000, 15625},      // a little after it
        {15625, 31249, -1},     // already stepped
        {15625, 990000, 984375},  // a stall of a second: one step, to the latest boundary
    };
    for (const auto& c : cases) EXPECT_EQ(DueBoundary(c.last, c.now), c.due) << c.last << " " << c.now;
}

TEST(GameClock, WaitsUntilTheNextBoundaryRoundedUp) {
    const struct {
        int64_t last, now;
        uint32_t ms;
    } cases[] = {
        {0, 0, 16},          // 15.625 ms ahead
        {0, 14625, 1},       // exactly 1 ms ahead
        {0, 14626, 1},       // just under 1 ms ahead: still sleep, not spin
        {0, 15625, 0},       // due now
        {0, 40000, 0},       // overdue
        {15625, 15626, 16},  // just stepped
    };
    for (const auto& c : cases) EXPECT_EQ(WaitMs(c.last, c.now), c.ms) << c.last << " " << c.now;

    // Sleeping as told always lands on or after the boundary, so the loop
    // never wakes early and spins.
    for (int64_t now = 15625; now < 31250; now += 7) {
        const uint32_t ms = WaitMs(15625, now);
        ASSERT_GT(ms, 0u);
        EXPECT_EQ(DueBoundary(15625, now + int64_t{ms} * 1000), 31250) << now;
    }
}

int fires[MAX_TIMERS];
void CountFire(int id) {
    fires[id]++;
}

// The loop as the program runs it, on a simulated clock: sleep as WaitMs
// says (waking a little late, as a real sleep does), step when due, until
// the step at or after untilUs.
int64_t Simulate(int64_t& now, int64_t& last, int64_t untilUs) {
    int64_t steps = 0;
    for (;;) {
        const int64_t due = DueBoundary(last, now);
        if (due >= 0) {
            last = due;
            TimersStep(due, CountFire);
            steps++;
            continue;
        }
        if (now >= untilUs) break;
        now += int64_t{WaitMs(last, now)} * 1000 + (now * 7919) % 700;  // 0 to 0.7 ms late
    }
    return steps;
}

TEST(GameClock, FastTimersFireSixtyFourTimesASecondAndOnceAfterAStall) {
    TimersReset();
    for (int& f : fires) f = 0;
    TimersArm(TIMER_TICK, FAST_TIMER_PERIOD);
    TimersArm(TIMER_MOVE_LEFT, FAST_TIMER_PERIOD);
    TimersArm(TIMER_SPAWN, 1000);
    int64_t now = 0;
    int64_t last = 0;
    EXPECT_EQ(Simulate(now, last, 10'000'000), 640);
    EXPECT_EQ(fires[TIMER_TICK], 640);
    EXPECT_EQ(fires[TIMER_MOVE_LEFT], 640);
    EXPECT_EQ(fires[TIMER_SPAWN], 10);

    // The machine stalls for 2 s: the next step catches up once, not 128 times.
    now += 2'000'000;
    EXPECT_EQ(Simulate(now, last, now), 1);
    EXPECT_EQ(fires[TIMER_TICK], 641);
    EXPECT_EQ(fires[TIMER_SPAWN], 11);
    // And the rhythm carries on from there.
    EXPECT_EQ(Simulate(now, last, last + 1'000'000), 64);
}

// The game-over notice ends a step where it opens: the timers after it in
// that step fire when it closes, or once with the next step if one comes first.
std::vector<int> fired;
int interruptAt = -1;
void FireAndMaybeInterrupt(int id) {
    fired.push_back(id);
    if (id == interruptAt) TimersInterrupt();
}

TEST(GameClock, AnInterruptedStepFinishesOnResumeOrWithTheNextStep) {
    for (bool stepFirst : {false, true}) {
        SCOPED_TRACE(stepFirst ? "a step comes first" : "resumed at once");
        TimersReset();
        fired.clear();
        for (int id = 0; id <= 4; id++) TimersArm(id, FAST_TIMER_PERIOD);
        interruptAt = 0;
        TimersStep(BASE_PERIOD_US, FireAndMaybeInterrupt);
        EXPECT_EQ(fired, std::vector<int>{0});
        interruptAt = -1;
        TimersStop(0);
        if (stepFirst) TimersStep(2 * BASE_PERIOD_US, FireAndMaybeInterrupt);
        TimersResume(FireAndMaybeInterrupt);
        EXPECT_EQ(fired, (std::vector<int>{0, 1, 2, 3, 4}));  // never twice
        TimersResume(FireAndMaybeInterrupt);
        EXPECT_EQ(fired.size(), 5u);
    }
    // Outside a step an interrupt means nothing.
    TimersReset();
    fired.clear();
    TimersArm(1, FAST_TIMER_PERIOD);
    TimersArm(2, FAST_TIMER_PERIOD);
    TimersInterrupt();
    TimersStep(BASE_PERIOD_US, FireAndMaybeInterrupt);
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
}

// Pausing, with the game's own timers on the real clock's arithmetic: a
// game paused for 20 s and resumed plays on exactly as one never paused.
struct Played {
    int64_t steps;
    int32_t cannonX, score, life;
    uint32_t random;
    std::vector<int32_t> enemyX;
};

Played Snapshot() {
    GameStateView s;
    GameReadState(&s);
    Played p{s.period, s.game->cannonX, s.game->score, s.game->life, s.random, {}};
    for (int i = 0; i < POOL_SIZE; i++) {
        if (s.enemies[i].active) p.enemyX.push_back(s.enemies[i].x);
    }
    return p;
}

// The loop's calls, once a millisecond from `from` to `to`; the steps taken.
int64_t PlayMs(int64_t from, int64_t to) {
    const int64_t before = GameViewNow().period;
    for (int64_t t = from; t <= to; t += 1000) GameAdvance(t);
    return GameViewNow().period - before;
}

void Press(int64_t now, int key) {
    GameKey(now, KeyEvent{key, true});
    GameKey(now, KeyEvent{key, false});
}

TEST(GameClock, APauseStopsGameTimeAndResumesWithoutABurst) {
    auto start = [] {
        GameConfig config;
        config.seed = 99;
        GameCreate(config);
        Press(0, KEY_ENTER);
        GameKey(0, KeyEvent{KEY_RIGHT, true});  // held throughout: the cannon walks while time runs
    };
    start();
    PlayMs(0, 12'000'000);
    const Played straight = Snapshot();
    ASSERT_FALSE(straight.enemyX.empty()) << "no vehicle came; the comparison would say little";

    start();
    PlayMs(0, 6'007'000);  // between two steps, after the first vehicle
    EXPECT_TRUE(GameKey(6'007'000, KeyEvent{KEY_P, true})) << "the band is not asked for";
    GameKey(6'007'000, KeyEvent{KEY_P, false});
    ASSERT_TRUE(GameViewNow().paused);
    const int32_t cannonX = Snapshot().cannonX;
    EXPECT_EQ(PlayMs(6'008'000, 26'007'000), 0) << "the clock stepped while paused";
    EXPECT_EQ(GameSleepMs(20'000'000), GAME_IDLE);
    EXPECT_EQ(Snapshot().cannonX, cannonX);
    EXPECT_TRUE(GameKey(26'007'000, KeyEvent{KEY_PAUSE, true})) << "the frame is not asked for again";
    EXPECT_FALSE(GameViewNow().paused);
    // Where it left off: the step of 6.0 s is taken, the next is 8.625 ms away.
    EXPECT_EQ(PlayMs(26'007'000, 26'007'000), 0) << "a burst on resuming";
    EXPECT_EQ(GameSleepMs(26'007'000), 9u);
    PlayMs(26'008'000, 32'000'000);
    const Played paused = Snapshot();
    EXPECT_EQ(paused.steps, straight.steps);
    EXPECT_EQ(paused.cannonX, straight.cannonX);
    EXPECT_EQ(paused.score, straight.score);
    EXPECT_EQ(paused.life, straight.life);
    EXPECT_EQ(paused.random, straight.random);
    EXPECT_EQ(paused.enemyX, straight.enemyX);
}

// A display's animation callback comes a little slower than the game's
// periods: a few periods passed at once are stepped one by one; a stall of
// more is one merged step, counted.
TEST(GameClock, ACatchUpStepsAFewPeriodsAndMergesMore) {
    GameConfig config;
    config.catchUpPeriods = 4;
    GameCreate(config);
    // The cannon walking: no period is quiet (those are slept through, below).
    Press(0, KEY_ENTER);
    GameKey(0, KeyEvent{KEY_RIGHT, true});
    EXPECT_EQ(PlayMs(4 * GAME_PERIOD_US, 4 * GAME_PERIOD_US), 4);
    EXPECT_EQ(GameViewNow().mergedPeriods, 0);
    EXPECT_EQ(PlayMs(9 * GAME_PERIOD_US, 9 * GAME_PERIOD_US), 5);
    EXPECT_EQ(GameViewNow().mergedPeriods, 4);
    // The loop that wakes at each period merges any two.
    GameCreate(GameConfig{});
    EXPECT_EQ(PlayMs(2 * GAME_PERIOD_US, 2 * GAME_PERIOD_US), 2);
    EXPECT_EQ(GameViewNow().mergedPeriods, 1);
}

// A loop that sleeps as GameSleepMs() says, and calls GameAdvance() before
// each input, plays and draws exactly as one that wakes every millisecond,
// but is woken far less and asked for far fewer pictures: nothing while the
// start screen stands still, and nothing between vehicles but what moves.
TEST(GameClock, ASleepingLoopPlaysAndDrawsAsOneThatWakesEachPeriod) {
    struct Input {
        int64_t us;
        int key;
        bool down;
    };
    const Input script[] = {
        {3'000'000, KEY_ENTER, true}, {3'050'000, KEY_ENTER, false},   // start after 3 s at the start screen
        {3'500'000, KEY_UP, true},    {3'800'000, KEY_UP, false},      // aim, then wait for the vehicles
        {9'000'000, KEY_SPACE, true}, {9'020'000, KEY_SPACE, false},   // a shot
        {12'000'000, KEY_P, true},    {12'010'000, KEY_P, false},      // a pause of 2 s
        {14'000'000, KEY_P, true},    {14'010'000, KEY_P, false},
        {16'000'000, KEY_LEFT, true}, {16'300'000, KEY_LEFT, false},
    };
    constexpr int64_t END_US = 20'000'000;
    struct Run {
        Played played;
        std::vector<uint32_t> pixels;
        int pictures = 0;
        int wakes = 0;
    };
    auto frame = [] {
        const Canvas* c = GameFrame();
        return std::vector<uint32_t>(c->pixels, c->pixels + c->width * c->height);
    };
    auto run = [&](bool sleeping) {
        GameConfig config;
        config.seed = 7;
        GameCreate(config);
        Run r;
        size_t next = 0;
        int64_t now = 0;
        while (now <= END_US) {
            r.wakes++;
            r.pictures += GameAdvance(now) ? 1 : 0;
            for (; next < std::size(script) && script[next].us <= now; next++) {
                GameKey(now, KeyEvent{script[next].key, script[next].down});
            }
            if (!sleeping) {
                now += 1000;
                continue;
            }
            const uint32_t ms = GameSleepMs(now);
            const int64_t input = next < std::size(script) ? script[next].us : END_US + 1;
            const int64_t wake = ms == GAME_IDLE ? input : now + int64_t{ms} * 1000;
            // A real sleep ends a little late; an input ends it early.
            now = std::max(now + 1, std::min(wake + 300, input));
        }
        r.pictures += GameAdvance(END_US) ? 1 : 0;
        r.played = Snapshot();
        r.pixels = frame();
        return r;
    };
    const Run awake = run(false);
    const Run asleep = run(true);
    ASSERT_FALSE(awake.played.enemyX.empty()) << "no vehicle came; the comparison would say little";
    EXPECT_EQ(asleep.played.steps, awake.played.steps);
    EXPECT_EQ(asleep.played.cannonX, awake.played.cannonX);
    EXPECT_EQ(asleep.played.score, awake.played.score);
    EXPECT_EQ(asleep.played.random, awake.played.random);
    EXPECT_EQ(asleep.played.enemyX, awake.played.enemyX);
    EXPECT_TRUE(asleep.pixels == awake.pixels) << "the last frames differ";
    EXPECT_EQ(asleep.pictures, awake.pictures);
    EXPECT_LT(asleep.pictures, asleep.played.steps * 2 / 3) << "unchanged pictures are asked for";
    EXPECT_LT(asleep.wakes, asleep.played.steps * 2 / 3) << "the loop wakes when nothing is due";

    // The start screen, once drawn, asks for nothing until an input.
    GameCreate(GameConfig{});
    GameAdvance(GAME_PERIOD_US);
    GameAdvance(2 * GAME_PERIOD_US);
    EXPECT_EQ(GameSleepMs(2 * GAME_PERIOD_US), GAME_IDLE);
    EXPECT_FALSE(GameAdvance(600 * GAME_PERIOD_US)) << "an unchanged picture is asked for";
    EXPECT_EQ(GameViewNow().period, 600);
    EXPECT_EQ(GameViewNow().mergedPeriods, 0);
    EXPECT_TRUE(GameKey(600 * GAME_PERIOD_US, KeyEvent{KEY_ENTER, true}) || GameAdvance(601 * GAME_PERIOD_US));
}

}  // namespace

