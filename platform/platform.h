// SPDX-License-Identifier: MIT
// Everything the game core asks of the machine it runs on, and how a
// machine drives the game. The core includes this header and no other part of
// the platform. A backend is one folder (headless/, sdl/, windows/, web/)
// that supplies the functions marked BACKEND and drives the game as the last
// section says; the functions marked SHARED come from platform/common, which
// every backend links. Shared code that needs the operating system (files,
// fonts, the program's folder) goes through platform/store/system.h and
// common/glyph_source.h, implemented once per system (unix/, windows/, web/).
#pragma once

#include <cstdint>

struct Canvas;  // the 32-bit back buffer, 0x00RRGGBB pixels (canvas.h)
struct Sprite;  // one loaded picture, ready to draw (canvas.h)

// ---- BACKEND: timers ---------------------------------------------------------
// Arming an armed id restarts it with the new period; periods above 2^31-1 ms
// are clamped. Expiries reach the game through GameTimer(). Every backend but
// the headless one simply calls TimersArm/TimersStop (common/timers.h).
void ArmTimer(int id, uint32_t periodMs);
void StopTimer(int id);

// ---- BACKEND: the window -----------------------------------------------------
// Show the back buffer once the current step of the clock is over.
void RequestRepaint();

// Open the game-over notice (a box with `caption`, `text` and an OK button)
// and return at once; never call back into the game from inside. While it is
// open, key presses go to the box (Enter, Space and Escape close it, as does
// its button), key releases still go to OnKeyUp(), and the clock keeps
// stepping. When the player dismisses it, call InputNoticeClosed().
void ShowNotice(const char* text, const char* caption);

// ---- BACKEND: sound ----------------------------------------------------------
// Effect sounds by wave resource id (WAVE_FIRE, WAVE_LAND); a new one cuts
// off the one playing, never the music.
void PlayEffectSound(int waveId);

// Background music; 0 when it plays. The game goes on without it.
int StartMusic();

// ---- BACKEND: the rest -------------------------------------------------------
// The persistent best score. A failed load reads as 0; a failed save keeps
// the game going. The file-based backends use the shared score store
// (store/score_store.h) in UserDataFolder().
int LoadHighScore();
void SaveHighScore(int value);

// Seed for the game's random generator, taken once at start-up.
uint32_t StartupSeed();

// ---- SHARED: pictures and drawing ----------------------------------------------
// Pictures by resource id, decoded once from ResourceBytes() (resources.h);
// nullptr when the picture could not be loaded (drawing it then does nothing).
const Sprite* LoadSprite(int resourceId);
// A picture's size in pixels; 0 for nullptr.
int PictureWidth(const Sprite* picture);
int PictureHeight(const Sprite* picture);

// All texts are UTF-8; positions are top-left corners; everything clips to
// the canvas. Write into the back buffer only through these functions: it
// remembers what was drawn on it, so that the next frame copies back only that.
Canvas* BackBuffer();  // 953 x 390, created once, never resized
void FillWindowColour(Canvas* canvas);
void BlitOpaque(Canvas* canvas, const Sprite* picture, int y);
void DrawSprite(Canvas* canvas, int x, int y, const Sprite* sprite);  // pure red is transparent
void DrawLine(Canvas* canvas, int x0, int y0, int x1, int y1);        // black, end point left out
void DrawTextAt(Canvas* canvas, int x, int y, const char* text);      // black, transparent background
// Copies the area (x, y, w, h) of an opaque picture drawn at (0, 0) back into the canvas.
void RestoreArea(Canvas* canvas, const Sprite* picture, int x, int y, int w, int h);
// Rasterises a text's glyphs ahead of time so that drawing it later does no font work.
void PrepareText(const char* text);

// ---- How a backend drives the game (game.h, common/game_clock.h) ---------------
// 1. Start:   GameClockStart(now); GameCreate();   (music, high score, seed,
//             the fast timers, the pictures)
// 2. Run:     GameClockAdvance(now) whenever the backend's clock may have
//             passed a base period of 1/64 s (GameClockWaitMs(now) says how
//             long to sleep); after it, show BackBuffer() if RequestRepaint()
//             was called.
// 3. Keys:    InputKeyDown(vk) for every key press, auto-repeats included,
//             and InputKeyUp(vk) for every release (common/replay.h: they
//             call OnKeyDown()/OnKeyUp() and record them when a recording
//             is made), with Windows virtual-key codes (VK_RETURN, VK_SPACE,
//             VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN); while `gameNoticeOpen` is
//             set, presses go to the notice instead.
// 4. Notice:  InputNoticeClosed() once the player has dismissed it.
// 5. End:     GameDestroy() when the window closes (it saves the high score).
