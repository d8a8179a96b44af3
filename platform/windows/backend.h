// SPDX-License-Identifier: MIT
// The parts of tolvenar.exe that its files share: the window, the clock,
// sound and music, the gamepads, and where messages go.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "options.h"
#include "pad_map.h"

// main.cpp
extern HINSTANCE appInstance;
// Says one line to whoever can hear it: standard error when the program has
// one (started from a console or with its output redirected), the
// debugger's output otherwise.
void Say(const std::string& line);

// window.cpp: the window "Tolvenar" and its loop.
extern HWND gameWindow;
struct WindowOptions {
    Options options;     // the command line (platform/sdl/options.h, shared with the desktop)
    bool stats = false;  // print the loop's figures at exit (run/loop_stats.h)
};
// 0 when the window is open, else the exit code (a bad recording: 2).
int OpenGameWindow(const WindowOptions& options, int showCommand);
int RunMessageLoop();  // until the window closes; the exit code
bool WindowClosing();

// board_win.cpp: playing for a board (--board, --name, --submit). Start
// after GameCreate(); a missing name is said and the games are played as
// usual. Poll once a step: true when the notice's text changed.
struct GameConfig;
void WindowsBoardStart(const Options& options, const GameConfig& game, int64_t (*nowUs)());
bool WindowsBoardPoll();
const char* WindowsNoticeText(const char* gameText);
void WindowsBoardStop();
int WindowsSubmit(const Options& options);  // the exit code
bool WindowsBoardUrlValid(const std::string& url, std::string* why);

// outputs.cpp: what the game asks of the program.
void EffectSound(int waveId);
void KeepBest(int32_t score);

// sound.cpp: effect sounds from the program's resources, the music from
// BGM.mid through the MIDI sequencer.
void SoundInit();
void PlayEffect(int waveId);
int StartMidiMusic(HWND window);
void OnMusicNotify(WPARAM flags, LPARAM device);
bool SoundAvailable();
void SoundSetEffects(bool on);
void SoundSetMusic(bool on);
void SoundSetVolume(int step);  // 0 to VOLUME_STEPS
void SoundClose();

// pad.cpp: gamepads through XInput, loaded when the program starts (a
// system without it plays on without pads). Each poll turns what the pads
// changed into the keys a player would press (the desktop's mapping: D-pad
// and left stick the arrows, A Space and repeating while held, Start Enter,
// Back Pause) and hands them to `key`.
void PadInit();
void PadPoll(int64_t period, PadKeyFn key);
// A pad is plugged in: it is asked each period, even while the game sleeps.
bool PadConnected();
void PadLetGo(PadKeyFn key);  // the window lost the focus
