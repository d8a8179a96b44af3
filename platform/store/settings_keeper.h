// SPDX-License-Identifier: MIT
// The player's settings as a program keeps them: read once at start from
// settings.ini in UserConfigFolder(), written a moment after a change (a
// drag of the window's edge changes them many times) and at the latest when
// the program closes, through the atomic replacement of settings.h. The
// caller brings its clock; saves run on the caller's thread.
#pragma once

#include <cstdint>
#include <string>

#include "settings.h"

// Long enough for a drag of the window's edge to end in one write.
constexpr int64_t SETTINGS_SAVE_DELAY_US = 500'000;
constexpr uint32_t SETTINGS_NO_SAVE = 0xFFFFFFFF;

// Reads the file; each problem with it is said through `say` (one line,
// without the program's name).
void KeptSettingsLoad(void (*say)(const std::string& line));
Settings& KeptSettings();
// A setting changed at `nowUs`: saved SETTINGS_SAVE_DELAY_US later.
void KeptSettingsChanged(int64_t nowUs);
// Milliseconds until a save is due, SETTINGS_NO_SAVE when none is waiting.
uint32_t KeptSettingsWaitMs(int64_t nowUs);
void KeptSettingsSaveIfDue(int64_t nowUs);
// The last save (the program is closing): no retry after a busy lock.
void KeptSettingsSaveNow();
