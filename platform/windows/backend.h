// SPDX-License-Identifier: MIT
// The parts of tolvenar.exe that its files share: the window, the clock, the
// notice, sound and music, and where messages go.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// main.cpp
extern HINSTANCE appInstance;
// Says one line to whoever can hear it: standard error when the program has
// one (started from a console or with its output redirected), the
// debugger's output otherwise.
void Say(const std::string& line);

// window.cpp: the window "Tolvenar" and its loop.
extern HWND gameWindow;
struct WindowOptions {
    int debugLives = 0;  // > 0: every game starts with this many lives
    bool stats = false;  // print the tick rate at exit
    std::string recordPath;  // UTF-8; empty: no recording
};
bool OpenGameWindow(const WindowOptions& options, int showCommand);
int RunMessageLoop();  // until the window closes; the exit code
bool WindowClosing();

// outputs.cpp: what the game asks of the program.
void EffectSound(int waveId);
void KeepBest(int32_t score);

// sound.cpp: effect sounds from the program's resources, the music from
// BGM.mid through the MIDI sequencer.
void SoundInit();
void PlayEffect(int waveId);
int StartMidiMusic(HWND window);
void OnMusicNotify(WPARAM flags, LPARAM device);
