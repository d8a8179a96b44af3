// SPDX-License-Identifier: MIT
// The one GameState, the three pools, and the start of a game.
#include <cstring>

#include "drive.h"
#include "game.h"
#include "notice_pause.h"
#include "timers.h"

GameState game;
Enemy enemies[POOL_SIZE];
Shell shells[POOL_SIZE];
Effect effects[POOL_SIZE];
const Sprite* sprites[SPRITE_COUNT];

// Closes the notice, then value-initializes every record, so highScore goes back to zero and
// running stays false; the start values are laid over that. No timer is armed here.
void ResetGame() {
    ResetNotice();
    game = GameState{};
    game.cannonX = CANNON_START_X;
    game.cannonY = CANNON_Y;
    game.angle = ANGLE_START;
    game.facingRight = true;
    game.life = START_LIFE;
    game.stage = 1;
    game.spawnInterval = START_SPAWN_INTERVAL;
    for (int i = 0; i < POOL_SIZE; i++) {
        enemies[i] = Enemy{};
        shells[i] = Shell{};
        effects[i] = Effect{};
    }
}

// Starts a run over the same records: highScore, the facing flags, holdUp, holdDown and the barrel
// tip keep their values, and the lives come from StartLives() rather than START_LIFE.
void StartGame() {
    for (int i = 0; i < POOL_SIZE; i++) {
        enemies[i] = Enemy{};
        shells[i] = Shell{};
        effects[i] = Effect{};
    }
    game.angle = ANGLE_START;
    game.spawnInterval = START_SPAWN_INTERVAL;
    game.stage = 1;
    game.score = 0;
    game.cannonX = CANNON_START_X;
    game.cannonY = CANNON_Y;
    game.life = StartLives();
    // Re-arming the spawn timer puts back the full period that UpdateStage() may have shortened in
    // the run before.
    ArmTimer(TIMER_SPAWN, START_SPAWN_INTERVAL);
    ArmTimer(TIMER_TICK, FAST_TIMER_PERIOD);
    game.running = true;
    game.gameOverShown = false;
    game.holdLeft = false;
    game.holdRight = false;
}

GameState& WritableGame() {
    return game;
}

Enemy* WritableEnemies() {
    return enemies;
}

Shell* WritableShells() {
    return shells;
}

Effect* WritableEffects() {
    return effects;
}

void CopyRecords(RecordsCopy* copy) {
    std::memcpy(&copy->game, &game, sizeof game);
    std::memcpy(copy->enemies, enemies, sizeof enemies);
    std::memcpy(copy->shells, shells, sizeof shells);
    std::memcpy(copy->effects, effects, sizeof effects);
    copy->notice = NoticeOpen();
    copy->random = RandomState();
}

bool SameRecords(const RecordsCopy& copy) {
    return copy.notice == NoticeOpen() && copy.random == RandomState() &&
           std::memcmp(&copy.game, &game, sizeof game) == 0 &&
           std::memcmp(copy.enemies, enemies, sizeof enemies) == 0 &&
           std::memcmp(copy.shells, shells, sizeof shells) == 0 &&
           std::memcmp(copy.effects, effects, sizeof effects) == 0;
}
