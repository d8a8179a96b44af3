// SPDX-License-Identifier: MIT
#include "options.h"

#include <cstring>

#include "scaling.h"

namespace {

// One row per option serves both ParseOptions and UsageText, so an option added here is parsed and
// listed alike; apply gets the value (empty for an option without valueName) and, on false, has
// written why into error.
struct OptionEntry {
    const char* name;       // "--scale"
    const char* alias;      // "-h", or nullptr
    const char* valueName;  // "N" for an option that takes a value, else nullptr
    const char* help;       // lines after the first start with '\n'
    bool (*apply)(Options& o, const std::string& value, std::string* error);
};

// "auto" stores 0; otherwise one or two digits only, which keeps std::stoi from throwing or
// overflowing, then the range check: "03" gives 3, while "-1" and "100" fail the digit test and
// "0" fails the range.
bool ApplyScale(Options& o, const std::string& v, std::string* error) {
    if (v == "auto") {
        o.scale = 0;
        return true;
    }
    int n = 0;
    bool digits = !v.empty() && v.size() <= 2;
    for (char c : v) digits = digits && c >= '0' && c <= '9';
    if (digits) n = std::stoi(v);
    if (!digits || n < 1 || n > MAX_SCALE) {
        *error = "--scale takes a whole number from 1 to " + std::to_string(MAX_SCALE) + ", or auto, not '" + v + "'";
        return false;
    }
    o.scale = n;
    return true;
}

// A game started with other lives than the rules' is no game a recording
// can hold, nor one a recording plays.
const char* const kLivesAndRecording = "--debug-lives cannot go with --record or --replay";

// path is o's own recordPath or replayPath, so the first check also refuses the same option given
// twice; with --debug-lives testing the reverse, whichever of the two comes second on the line is
// the one refused.
bool ApplyRecording(std::string& path, const Options& o, const std::string& v, std::string* error) {
    if (!o.recordPath.empty() || !o.replayPath.empty()) {
        *error = "one recording at a time: --record FILE or --replay FILE, once";
        return false;
    }
    if (o.debugLives > 0) {
        *error = kLivesAndRecording;
        return false;
    }
    if (v.empty()) {
        *error = "a recording needs a file name";
        return false;
    }
    path = v;
    return true;
}

// The rows' order is the order of the help; each flag's lambda returns the value of its
// assignment, which is true.
const OptionEntry kOptions[] = {
    {"--scale", nullptr, "N",
     "open the window at N times the game's 953 x 390 (1 to 8),\n"
     "or auto to fit the screen; remembered for the next runs",
     ApplyScale},
    {"--fullscreen", nullptr, nullptr, "start in full screen (for this run)",
     [](Options& o, const std::string&, std::string*) { return o.fullScreen = true; }},
    {"--no-music", nullptr, nullptr, "start with the music off (for this run; M turns it on)",
     [](Options& o, const std::string&, std::string*) { return o.noMusic = true; }},
    {"--no-sound", nullptr, nullptr, "play without any sound (for this run)",
     [](Options& o, const std::string&, std::string*) { return o.noSound = true; }},
    {"--record", nullptr, "FILE", "record the game into FILE as it is played",
     [](Options& o, const std::string& v, std::string* e) { return ApplyRecording(o.recordPath, o, v, e); }},
    {"--replay", nullptr, "FILE",
     "watch a recording: F or Tab plays it four times as fast,\n"
     "Space or P pauses; tolvenar-headless --replay checks one",
     [](Options& o, const std::string& v, std::string* e) { return ApplyRecording(o.replayPath, o, v, e); }},
    {"--debug-lives", nullptr, "N",
     "start every game with N lives (1 to 9999) instead of 20,\n"
     "to reach the end of a game quickly",
     [](Options& o, const std::string& v, std::string* e) {
         // At most four digits keeps std::stoi within range and the count at most 9999; "0" and
         // "0000" fail the lower bound, and "0042" gives 42.
         bool digits = !v.empty() && v.size() <= 4;
         for (char c : v) digits = digits && c >= '0' && c <= '9';
         if (!digits || std::stoi(v) < 1) {
             *e = "--debug-lives takes a whole number from 1 to 9999, not '" + v + "'";
             return false;
         }
         if (!o.recordPath.empty() || !o.replayPath.empty()) {
             *e = kLivesAndRecording;
             return false;
         }
         o.debugLives = std::stoi(v);
         return true;
     }},
    {"--lang", nullptr, "CODE",
     "the game's texts in ko (Korean) or en (English), for\n"
     "this run; Language= in the settings keeps one",
     [](Options& o, const std::string& v, std::string*) {
         // A language the game lacks is told at start, and the game goes on in its own.
         o.language = v;
         // Any text is kept, including the empty one from "--lang=", so this never fails.
         return true;
     }},
    {"--help", "-h", nullptr, "print this help and exit",
     [](Options& o, const std::string&, std::string*) { return o.help = true; }},
    {"--version", nullptr, nullptr, "print the version and exit",
     [](Options& o, const std::string&, std::string*) { return o.version = true; }},
};

const char* const kKeys =
    "Keys:\n"
    "  Left, Right      move the cannon (it turns to face that way)\n"
    "  Up, Down         raise, lower the barrel\n"
    "  Space            fire; held, it keeps firing until another key is pressed\n"
    "  Enter            start a game, and again after a game over\n"
    "  Enter, Space, Escape  close the game-over notice\n"
    "  P, Pause         pause and resume (a game also pauses when the window\n"
    "                   loses the focus)\n"
    "  F1               the keys shown over the game, which waits meanwhile\n"
    "  F11, Alt+Enter   full screen on and off\n"
    "  M                music off and on\n"
    "  N                sound effects off and on\n"
    "  -, =             master volume down, up\n"
    "A gamepad: the D-pad or the left stick are the arrows, the south button (A)\n"
    "fires, Start is Enter (and closes the notice), Back pauses.\n";

}  // namespace

// Options are applied in the order given, so a repeated option's last value wins, and the first
// error returns at once with the earlier ones already applied.
bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* error) {
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        // Only an argument starting with "--" is split at '=': "--scale=2" looks up "--scale",
        // while "-h=1" is looked up whole and is unknown.
        const std::string name = arg.rfind("--", 0) == 0 && eq != std::string::npos ? arg.substr(0, eq) : arg;
        const OptionEntry* entry = nullptr;
        // No break is needed: every name and alias in the table differs, so at most one row
        // matches.
        for (const OptionEntry& s : kOptions) {
            if (name == s.name || (s.alias != nullptr && name == s.alias)) entry = &s;
        }
        if (entry == nullptr) {
            *error = "unknown argument '" + arg + "'";
            return false;
        }
        std::string value;
        if (entry->valueName == nullptr) {
            if (name != arg) {
                *error = std::string(entry->name) + " takes no value";
                return false;
            }
        } else if (name != arg) {
            // Everything after the first '=', possibly empty: "--record=" reaches ApplyRecording
            // with "" and is refused there.
            value = arg.substr(eq + 1);
        } else if (i + 1 < argc) {
            // The next argument is taken whatever it looks like, so "--record --help" records into
            // a file named "--help".
            value = argv[++i];
        } else {
            *error = std::string(entry->name) + " needs a value (" + entry->name + " " + entry->valueName + ")";
            return false;
        }
        if (!entry->apply(*options, value, error)) return false;
    }
    return true;
}

// Each row's names are padded to COLUMN, or followed by two spaces when longer, and each help line
// after the first is indented to that column: "  --scale N" is 11 characters and gets 8 spaces.
std::string UsageText() {
    std::string t = "usage: tolvenar [OPTION]...\n"
                    "Tolvenar: hold off the war machines with your cannon.\n\nOptions:\n";
    constexpr size_t COLUMN = 19;
    for (const OptionEntry& s : kOptions) {
        std::string names = "  ";
        if (s.alias != nullptr) names += std::string(s.alias) + ", ";
        names += s.name;
        if (s.valueName != nullptr) names += std::string(" ") + s.valueName;
        names += names.size() < COLUMN ? std::string(COLUMN - names.size(), ' ') : std::string("  ");
        std::string help = s.help;
        // Searching again from nl + 1 lands past the inserted spaces, which hold no newline, so
        // each line is indented once.
        for (size_t nl = help.find('\n'); nl != std::string::npos; nl = help.find('\n', nl + 1)) {
            help.insert(nl + 1, std::string(COLUMN, ' '));
        }
        t += names + help + "\n";
    }
    return t + "\n" + kKeys;
}
