// SPDX-License-Identifier: MIT
#include "settings_keeper.h"

#include <vector>

#include "system.h"

namespace {

// Keeps one copy of the settings for the whole program and saves it late. KeptSettingsChanged
// marks it dirty with a due time, the caller sleeps for KeptSettingsWaitMs, and
// KeptSettingsSaveIfDue saves once that time has passed. KeptSettingsLoad comes first, as it sets
// the message sink and the settings the rest save.
Settings settings;
bool dirty = false;
int64_t dueUs = 0;
// The clock seen at the last KeptSettingsSaveIfDue, since Save is given no time to schedule its
// retry from.
int64_t lastNowUs = 0;
void (*sayLine)(const std::string&) = nullptr;

void Say(const std::string& line) {
    if (sayLine != nullptr) sayLine(line);
}

// `last`: no later save follows (the program is closing).
void Save(bool last) {
    if (!dirty) return;
    // Cleared before writing, so a failed save stays dropped unless the busy retry marks it again.
    dirty = false;
    const std::string folder = UserConfigFolder();
    std::string error;
    bool busy = false;
    if (folder.empty() || WriteSettingsFile(folder, settings, &error, &busy)) return;
    // Another game is saving its own: try again in a moment.
    if (busy && !last) {
        dirty = true;
        dueUs = lastNowUs + SETTINGS_SAVE_DELAY_US;
        return;
    }
    // A failing folder is told once per run, however many saves fail.
    static bool told = false;
    if (!told) {
        Say("cannot keep the settings: " + error);
        told = true;
    }
}

}  // namespace

void KeptSettingsLoad(void (*say)(const std::string& line)) {
    sayLine = say;
    const std::string folder = UserConfigFolder();
    if (folder.empty()) return;
    std::vector<std::string> problems;
    settings = ReadSettingsFile(folder, &problems);
    for (const std::string& p : problems) Say("settings: " + p);
}

Settings& KeptSettings() {
    return settings;
}

void KeptSettingsChanged(int64_t nowUs) {
    dirty = true;
    dueUs = nowUs + SETTINGS_SAVE_DELAY_US;
}

uint32_t KeptSettingsWaitMs(int64_t nowUs) {
    if (!dirty) return SETTINGS_NO_SAVE;
    const int64_t left = dueUs - nowUs;
    // Rounded up: 1 µs left gives 1 ms, not a busy 0.
    return left <= 0 ? 0 : static_cast<uint32_t>((left + 999) / 1000);
}

void KeptSettingsSaveIfDue(int64_t nowUs) {
    lastNowUs = nowUs;
    if (dirty && nowUs >= dueUs) Save(false);
}

void KeptSettingsSaveNow() {
    Save(true);
}
