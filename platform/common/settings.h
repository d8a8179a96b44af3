// SPDX-License-Identifier: MIT
// The player's settings that stay between runs: "settings.ini" in the
// user's configuration folder (UserConfigFolder()). The game rewrites the
// whole file when a setting changes; a hand-edited file is read leniently.
//
//   [Window]
//   Scale=2          whole-number multiple to open at, or auto
//   Width=1200       the window's size as the player left it (with Height);
//   Height=520         it wins over Scale while it fits the screen
//   FullScreen=no
//   [Sound]
//   Music=on
//   Effects=on
//   Volume=10        0 (silent) to 10
#pragma once

#include <string>

constexpr const char* SETTINGS_FILE_NAME = "settings.ini";
constexpr int VOLUME_STEPS = 10;
constexpr int MAX_WINDOW_SIDE = 16384;

struct Settings {
    int scale = 0;  // 0: chosen from the screen
    int windowW = 0;
    int windowH = 0;  // both 0: no size kept
    bool fullScreen = false;
    bool music = true;
    bool effects = true;
    int volume = VOLUME_STEPS;

    bool operator==(const Settings&) const = default;
};

// Reads the file's text. Section and key names match without regard to
// case; unknown sections and keys are passed over (a later version may
// write them). A line that is neither blank, a comment (# or ;), a section
// nor key=value, or a value out of its range, leaves that setting at its
// default; `problem` then tells about the first such line.
Settings ParseSettings(const std::string& text, std::string* problem);

// The file's text for these settings.
std::string SettingsText(const Settings& settings);

// The file in folder `dir`. A missing file gives the defaults quietly; an
// unreadable or bad one the defaults (for what is bad) and a `problem`.
Settings ReadSettingsFile(const std::string& dir, std::string* problem);

// Writes the file through a temporary renamed over the old one, making the
// folder if need be; false, with the reason, when it cannot.
bool WriteSettingsFile(const std::string& dir, const Settings& settings, std::string* error);
