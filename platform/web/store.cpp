// SPDX-License-Identifier: MIT
// The best score and the settings in the browser's localStorage, as the same
// INI texts the desktop keeps in its files (HighScore.ini, settings.ini).
#include <cstdio>
#include <string>
#include <vector>

#include "score_store.h"
#include "settings.h"
#include "web.h"

namespace {
constexpr const char* kScore = "HighScore.ini";
}

int32_t LoadStoredBest() {
    std::string text;
    if (!PageStoreRead(kScore, &text)) return 0;
    bool found = false;
    const int score = ParseScoreText(text, &found);
    if (!found && !text.empty()) {
        std::fprintf(stderr, "tolvenar: the stored high score holds no valid score; it counts as 0\n");
    }
    return score;
}

// Never lowered.
void KeepBest(int32_t value) {
    std::string text;
    PageStoreRead(kScore, &text);
    PageStoreWrite(kScore, ScoreTextWith(text, value, nullptr));
}

// A bad line is said in the console and passed over, as on the desktop.
Settings LoadSettings() {
    std::string text;
    if (!PageStoreRead(SETTINGS_FILE_NAME, &text)) return Settings{};
    std::vector<std::string> problems;
    Settings settings = ParseSettings(text, &problems);
    for (const std::string& p : problems) std::fprintf(stderr, "tolvenar: the stored settings: %s\n", p.c_str());
    return settings;
}

// Every line the page does not know (a later version's, comments) stays.
void SaveSettings(const Settings& settings) {
    std::string text;
    PageStoreRead(SETTINGS_FILE_NAME, &text);
    PageStoreWrite(SETTINGS_FILE_NAME, SettingsTextWith(text, settings, "\n"));
}
