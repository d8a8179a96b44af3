// SPDX-License-Identifier: MIT
// Inside the game: its state (one GameState and three fixed pools, in static
// storage for the whole run), its constants and the operations of its rules.
// Front ends see the game through platform.h, the run layer also through
// drive.h; nothing outside core/ includes this header.
#pragma once

#include <cstdint>

#include "keys.h"
#include "resources.h"
#include "rules.h"
#include "state_fields.h"

struct Canvas;
struct Sprite;

// ---- records (their fields: state_fields.h) ------------------------------------

extern GameState game;
extern Enemy enemies[POOL_SIZE];
extern Shell shells[POOL_SIZE];
extern Effect effects[POOL_SIZE];
extern const Sprite* sprites[SPRITE_COUNT];

// The sprite of a slot, or nullptr for a slot outside the table or not loaded.
const Sprite* SpriteAt(int slot);

// ---- operations ------------------------------------------------------------------

// At creation: the records, the fast timers, the pictures and the prompts.
void SetUpGame(uint32_t seed, int32_t storedBest);
// The current language's prompts made ready to draw (at creation, and when
// the language changes).
void PrepareGameTexts();
// One expiry of a timer (the game clock fires them).
void GameTimer(int timerId);

// Puts every value back to program start (for the start of a run and for tests).
void ResetGame();

void StartGame();
void OnKeyDown(int virtualKey);
void OnKeyUp(int virtualKey);
void OnHoldTimer(int timerId);
void FireShell();

void FrameTick();
// The shell pass and the repaint that end every frame.
void FinishFrame(Canvas* canvas);
void EffectPass(Canvas* canvas);
void AddEffect(int x, int y, int kind);
void EnemyPass(Canvas* canvas);
// Stops the game, saves, writes the restart prompt and opens the notice; the
// frame then waits until the player dismisses it (notice_pause.h).
void GameOver(Canvas* canvas);
// The notice closed: the vehicles left go, and the waiting frame finishes
// (its balls move and land, and it is shown).
void FinishHeldFrame();
void ShellPass(Canvas* canvas);
void SpawnEnemy();
void UpdateStage();
// The spawn period of a stage index a (stage a + 1), never below the floor.
int32_t SpawnPeriodForBand(int32_t band);

// What the game asks of the front end (face.cpp): an effect sound, the best
// score kept, the picture shown; every game's starting lives.
void AskForSound(int waveId);
void AskToKeepBest(int32_t score);
void AskToShow();
int32_t StartLives();

// The game's own random generator: a 15-bit linear congruential generator.
void SeedRandom(uint32_t seed);
int32_t NextRandom();
uint32_t RandomState();
