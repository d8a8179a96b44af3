// SPDX-License-Identifier: MIT
// The player's settings on the desktop: the shared keeper
// (store/settings_keeper.h) on the desktop's clock.
#include <cstdio>
#include <string>

#include "desktop.h"
#include "clock.h"
#include "scaling.h"
#include "settings_keeper.h"

// The shared keeper's limits must equal the window's, so a scale or window side read from the
// settings is one the window accepts; otherwise the build stops here.
static_assert(SETTINGS_MAX_SCALE == MAX_SCALE && SETTINGS_MAX_WINDOW_SIDE == MAX_WINDOW_SIDE,
              "the settings hold what the window can take");

void LoadSettings() {
    KeptSettingsLoad([](const std::string& line) { std::fprintf(stderr, "tolvenar: %s\n", line.c_str()); });
}

Settings& CurrentSettings() {
    return KeptSettings();
}

void SettingsChanged() {
    KeptSettingsChanged(ClockNowUs());
}

uint32_t SettingsWaitMs() {
    const uint32_t wait = KeptSettingsWaitMs(ClockNowUs());
    // Nothing waiting to be saved becomes GAME_CLOCK_IDLE, so the caller's wait treats it the same
    // way as an idle game clock.
    return wait == SETTINGS_NO_SAVE ? GAME_CLOCK_IDLE : wait;
}

void SaveSettingsIfDue() {
    KeptSettingsSaveIfDue(ClockNowUs());
}

void SaveSettingsNow() {
    KeptSettingsSaveNow();
}
