// SPDX-License-Identifier: MIT
// The player's settings that stay between runs: "settings.ini" in the
// user's configuration folder (UserConfigFolder()), or the same text kept
// elsewhere (the browser's storage). When a setting changes the game
// rewrites the values it knows and keeps every other line (comments, keys
// and sections of a later version) as it was; a hand-edited file is read
// leniently, in plain bytes, UTF-8 or UTF-16 with a byte-order mark.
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
//   [Player]
//   Language=en      ko (the default) or en; written once it is not the default
//   Name=Minsu       a name for a board, 1 to 16 characters; none by default
//
// Every setting is one line of the table in settings.cpp: its section, key,
// kind, range or words, default and field below. Reading, the messages about
// bad lines, writing and the defaults all come from there.
#pragma once

#include <string>
#include <vector>

constexpr const char* SETTINGS_FILE_NAME = "settings.ini";
constexpr int VOLUME_STEPS = 10;
// The window's limits (MAX_SCALE, MAX_WINDOW_SIDE in scaling.h), which the
// desktop checks these against: the store knows nothing of the window.
constexpr int SETTINGS_MAX_SCALE = 8;
constexpr int SETTINGS_MAX_WINDOW_SIDE = 16384;
// Bad lines told one by one; the rest are counted.
constexpr int SETTINGS_PROBLEMS_TOLD = 5;
// A settings save runs on the game's own thread: it waits only so long for
// another game's save, then tries again later.
constexpr int SETTINGS_LOCK_WAIT_MS = 250;

struct Settings {
    int scale;  // 0: chosen from the screen
    int windowW;
    int windowH;  // both 0: no size kept
    bool fullScreen;
    bool music;
    bool effects;
    int volume;
    std::string language;  // "ko" or "en"
    std::string name;      // "": none

    Settings();  // the defaults
    bool operator==(const Settings&) const = default;
};

// Reads the text (UTF-8). Section and key names match without regard to
// case; unknown sections and keys are passed over (a later version may write
// them). A line that is neither blank, a comment (# or ;), a section nor
// key=value, or a value out of its range, is passed over, leaving that
// setting as it was; `problems` gets one entry for each such line, the first
// SETTINGS_PROBLEMS_TOLD of them and then one that counts the rest.
Settings ParseSettings(const std::string& text, std::vector<std::string>* problems);

// Whether the text is a settings file: empty, or nothing but blank lines,
// comments, sections and keys, with one of our sections among them.
bool IsSettingsText(const std::string& text);

// `text` (UTF-8, possibly empty) with these settings: each value we own
// rewritten in place, a missing one added to its section, a missing section
// at the end; every other line as it was. New lines end as the text's first
// line does, else with `newLine`.
std::string SettingsTextWith(const std::string& text, const Settings& settings, const char* newLine);

// The file in folder `dir`. A missing file gives the defaults quietly; an
// unreadable or bad one the defaults (for what is bad) and its `problems`,
// each one line naming the file.
Settings ReadSettingsFile(const std::string& dir, std::vector<std::string>* problems);

// Writes these settings into the file, in its own encoding and line endings,
// through a temporary renamed over the old one, under the lock that games
// saving at once take turns with (settings.ini.lock), making the folder if
// need be. A link stays a link and its target is replaced, but only when the
// target is a settings file or is not there yet. False, with the reason, when
// it cannot; `busy` then tells that another game held the lock too long.
bool WriteSettingsFile(const std::string& dir, const Settings& settings, std::string* error, bool* busy = nullptr);
