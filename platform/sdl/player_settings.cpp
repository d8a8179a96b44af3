// SPDX-License-Identifier: MIT
// The player's settings on the desktop: read once at start, written a
// moment after a change (and at exit) through an atomic replacement.
#include <cstdio>
#include <string>
#include <vector>

#include "desktop.h"
#include "clock.h"
#include "scaling.h"
#include "settings.h"
#include "system.h"

static_assert(SETTINGS_MAX_SCALE == MAX_SCALE && SETTINGS_MAX_WINDOW_SIDE == MAX_WINDOW_SIDE,
              "the settings hold what the window can take");

namespace {

// Long enough for a drag of the window's edge to end in one write.
constexpr int64_t SAVE_DELAY_US = 500'000;

Settings settings;
bool dirty = false;
int64_t dueUs = 0;

}  // namespace

void LoadSettings() {
    const std::string folder = UserConfigFolder();
    if (folder.empty()) return;
    std::vector<std::string> problems;
    settings = ReadSettingsFile(folder, &problems);
    for (const std::string& p : problems) std::fprintf(stderr, "tolvenar: settings: %s\n", p.c_str());
}

Settings& CurrentSettings() {
    return settings;
}

void SettingsChanged() {
    dirty = true;
    dueUs = ClockNowUs() + SAVE_DELAY_US;
}

uint32_t SettingsWaitMs() {
    if (!dirty) return GAME_CLOCK_IDLE;
    const int64_t left = dueUs - ClockNowUs();
    return left <= 0 ? 0 : static_cast<uint32_t>((left + 999) / 1000);
}

namespace {

// `last`: no later save follows (the game is closing).
void Save(bool last) {
    if (!dirty) return;
    dirty = false;
    const std::string folder = UserConfigFolder();
    std::string error;
    bool busy = false;
    if (folder.empty() || WriteSettingsFile(folder, settings, &error, &busy)) return;
    // Another game is saving its own: try again in a moment.
    if (busy && !last) {
        dirty = true;
        dueUs = ClockNowUs() + SAVE_DELAY_US;
        return;
    }
    static bool told = false;
    if (!told) {
        std::fprintf(stderr, "tolvenar: cannot keep the settings: %s\n", error.c_str());
        told = true;
    }
}

}  // namespace

void SaveSettingsIfDue() {
    if (dirty && ClockNowUs() >= dueUs) Save(false);
}

void SaveSettingsNow() {
    Save(true);
}
