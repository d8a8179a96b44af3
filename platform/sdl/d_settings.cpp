// SPDX-License-Identifier: MIT
// The player's settings on the desktop: read once at start, written a
// moment after a change (and at exit) through an atomic replacement.
#include <cstdio>
#include <string>

#include "desktop.h"
#include "game_clock.h"
#include "settings.h"
#include "system.h"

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
    std::string problem;
    settings = ReadSettingsFile(folder, &problem);
    if (!problem.empty()) std::fprintf(stderr, "tolvenar: settings: %s; the defaults stand in\n", problem.c_str());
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

void SaveSettingsIfDue() {
    if (dirty && ClockNowUs() >= dueUs) SaveSettingsNow();
}

void SaveSettingsNow() {
    if (!dirty) return;
    dirty = false;
    const std::string folder = UserConfigFolder();
    std::string error;
    if (folder.empty() || WriteSettingsFile(folder, settings, &error)) return;
    static bool told = false;
    if (!told) {
        std::fprintf(stderr, "tolvenar: cannot keep the settings: %s\n", error.c_str());
        told = true;
    }
}
