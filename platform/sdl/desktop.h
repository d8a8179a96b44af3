// SPDX-License-Identifier: MIT
// The desktop backend's own pieces, shared between its files.
#pragma once

#include <cstdint>

#include "loop_logic.h"
#include "loop_stats.h"

struct Canvas;
struct Options;
struct Settings;
struct SDL_Window;
struct SDL_SysWMmsg;

// ---- the window's picture (present.cpp) ----
// Presents through the window surface; false (with the reason on standard
// error) when the window has none.
bool PresentInit(SDL_Window* window);
// Shows a canvas-sized picture at the largest whole-number scale the window
// holds, centred on black.
void PresentFrame(const Canvas* frame);
// Shows the last picture again, the black around it included (the window
// was uncovered or resized).
void PresentAgain();
// The canvas pixel under a point of the window (a click); false before the
// first frame.
bool WindowToCanvas(int x, int y, int* canvasX, int* canvasY);

// ---- the window (window.cpp) ----
// Opens the window, hidden, at its opening size (--scale, else the size or
// scale the player left it at, else the largest that fits the screen), with
// its icon, and in full screen when asked; nullptr after saying why.
SDL_Window* OpenWindow(const Options& options);
void ToggleFullScreen();
// Sets the window's icon (icon.cpp).
void SetWindowIcon(SDL_Window* window);
// The window's size changed: a size the player gave it is kept; one over
// MAX_WINDOW_SIDE pixels (made from outside) is undone.
void WindowSizeChanged();
// No side of the window is over MAX_WINDOW_SIDE pixels: a picture can be drawn.
bool WindowFitsBuffer();

// ---- the player's settings (player_settings.cpp) ----
// Read once at start; a bad file is told about in one line.
void LoadSettings();
Settings& CurrentSettings();
// Something was changed: written a moment later (a drag of the window's
// edge changes it many times), and at the latest on SaveSettingsNow().
void SettingsChanged();
void SaveSettingsIfDue();
// Milliseconds until a save is due; GAME_IDLE when none is.
uint32_t SettingsWaitMs();
void SaveSettingsNow();

// ---- the loop (loop.cpp) ----
// Microseconds since the clock was started.
void ClockStart();
int64_t ClockNowUs();
// Runs the game loop until the program is asked to quit; `afterFirstPicture`
// (if not null) once the first picture has been sent to the window.
void RunGameLoop(void (*afterFirstPicture)());
bool QuitRequested();

// ---- watching a recording (playback.cpp) ----
// From then on the recording drives the game (see run/replay.h), and no
// score is read or written.
void PlaybackStart(SDL_Window* window);
bool PlaybackActive();
// Plays the recording on to real time `nowUs`; true if the game stepped.
// At its end the verdict goes to standard error once.
bool PlaybackStep(int64_t nowUs);
uint32_t PlaybackSleepMs(int64_t nowUs);
// A key the viewer pressed: speed or pause.
void PlaybackKey(ViewerKey key, bool repeat, int64_t nowUs);
// 0, or once the end was reached: 1 the game went otherwise than recorded,
// 3 the recording had no end.
int PlaybackExitCode();

// ---- the game's outputs (outputs.cpp) ----
void EffectSound(int waveId);
void KeepBest(int32_t value);

// ---- sound (sound.cpp) ----
void SoundInit();
void SoundPlayEffect(int waveId);
// 0 once the music file and a soundfont are found and the music is loading
// (it starts playing a moment later); otherwise 1, after saying why.
int SoundStartMusic();
// The player's controls: music and effects on or off (muted music pauses),
// the master volume from 0 to VOLUME_STEPS.
void SoundSetMusic(bool on);
void SoundSetEffects(bool on);
void SoundSetVolume(int step);
// There is sound at all (an audio device, and no --no-sound).
bool SoundAvailable();
bool SoundMusicOn();
bool SoundEffectsOn();
void SoundShutdown();

// ---- ways out besides the loop's end (leaving.cpp) ----
// First thing in main(): SIGHUP (the terminal closed) stops the program as
// SIGTERM does; writing past a file-size limit or into a closed pipe fails as
// an error instead of ending the program.
void HandleSignals();
// On X11: the display going away, refusing a request or destroying the
// window (from outside) ends the program with code 1 after one line on
// standard error and `closingSaves`.
void WatchTheDisplay(SDL_Window* window, void (*closingSaves)());
// What the loop hands on of the system's own window events (SDL_SYSWMEVENT).
void SystemWindowEvent(const SDL_SysWMmsg* message);

// ---- statistics for measuring (TOLVENAR_STATS=1, run/loop_stats.h) ----
const LoopStats& GetLoopStats();
