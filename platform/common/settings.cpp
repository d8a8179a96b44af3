// SPDX-License-Identifier: MIT
#include "settings.h"

#include <cstdio>

#include "scaling.h"
#include "system.h"

namespace {

// More than any settings file needs; a larger one is not ours.
constexpr size_t MAX_SETTINGS_BYTES = 64 * 1024;

// Removes leading spaces and tabs and trailing spaces, tabs and '\r', so a line ending in "\r\n"
// parses like one ending in "\n".
std::string Trim(const std::string& s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) b++;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) e--;
    return s.substr(b, e - b);
}

// ASCII-only lowercasing; section and key names are compared lowercased, so "[Window]" and
// "FullScreen" match "window" and "fullscreen".
std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// A whole number within [low, high], nothing else on the line.
bool Number(const std::string& v, int low, int high, int* out) {
    // Six digits at most keeps n below 1000000 before the range check, so it cannot overflow; a
    // sign or inner blank is refused, and "0007" with low 1 reads as 7.
    if (v.empty() || v.size() > 6) return false;
    int n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n < low || n > high) return false;
    *out = n;
    return true;
}

// Any case of on, yes, true or 1, and off, no, false or 0; anything else returns false and leaves
// *out as it was.
bool Flag(const std::string& v, bool* out) {
    const std::string l = Lower(v);
    if (l == "on" || l == "yes" || l == "true" || l == "1") {
        *out = true;
        return true;
    }
    if (l == "off" || l == "no" || l == "false" || l == "0") {
        *out = false;
        return true;
    }
    return false;
}

// The line as it can be shown in one line of a message: printable ASCII.
std::string Shown(const std::string& line) {
    std::string out;
    // A 50-byte line becomes its first 40 bytes plus "..."; tabs, control bytes and bytes above
    // 0x7E each show as '?'.
    for (char c : line.substr(0, 40)) out += c >= 0x20 && c < 0x7F ? c : '?';
    return line.size() > 40 ? out + "..." : out;
}

// Sets one known key; the reason when its value will not do, "" when it did
// or the key is not ours.
std::string Apply(Settings& s, const std::string& section, const std::string& key, const std::string& v,
                  bool* sawW, bool* sawH) {
    // Section and key arrive lowercased; an unknown section or key returns "", so such lines are
    // ignored without a message. A value that fails leaves its field unchanged, at its default or
    // an earlier line's value.
    if (section == "window") {
        if (key == "scale") {
            if (Lower(v) == "auto") {
                // Scale 0 stands for auto here; SettingsText writes any scale below 1 back as
                // "auto".
                s.scale = 0;
                return "";
            }
            return Number(v, 1, MAX_SCALE, &s.scale) ? "" : "the scale is auto or 1 to " + std::to_string(MAX_SCALE);
        }
        if (key == "width") {
            *sawW = Number(v, 1, MAX_WINDOW_SIDE, &s.windowW);
            return *sawW ? "" : "the width is 1 to " + std::to_string(MAX_WINDOW_SIDE);
        }
        if (key == "height") {
            *sawH = Number(v, 1, MAX_WINDOW_SIDE, &s.windowH);
            return *sawH ? "" : "the height is 1 to " + std::to_string(MAX_WINDOW_SIDE);
        }
        if (key == "fullscreen") return Flag(v, &s.fullScreen) ? "" : "full screen is yes or no";
    } else if (section == "sound") {
        if (key == "music") return Flag(v, &s.music) ? "" : "the music is on or off";
        if (key == "effects") return Flag(v, &s.effects) ? "" : "the effects are on or off";
        if (key == "volume") {
            return Number(v, 0, VOLUME_STEPS, &s.volume) ? "" : "the volume is 0 to " + std::to_string(VOLUME_STEPS);
        }
    }
    return "";
}

}  // namespace

Settings ParseSettings(const std::string& text, std::string* problem) {
    Settings s;
    std::string first;  // the first problem found
    auto note = [&](int line, const std::string& raw, const std::string& why) {
        if (first.empty()) first = "line " + std::to_string(line) + " (\"" + Shown(raw) + "\"): " + why;
    };
    std::string section;
    bool sawW = false, sawH = false;
    size_t start = 0;
    // Lines count from 1; a last line without '\n' is still read, and text ending in '\n' yields
    // no extra empty line because start then equals the size.
    for (int number = 1; start < text.size(); number++) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string raw = text.substr(start, end - start);
        start = end + 1;
        const std::string line = Trim(raw);
        // Blank lines and lines starting with '#' or ';' are comments.
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            if (close == std::string::npos) {
                note(number, Trim(raw), "a section without its ]");
                // The section is cleared, so keys under a broken header match no section and are
                // ignored.
                section.clear();
                continue;
            }
            section = Lower(Trim(line.substr(1, close - 1)));
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            note(number, Trim(raw), "not a setting (key=value)");
            continue;
        }
        // The key is trimmed and lowercased and the value only trimmed: "Volume = 5" gives key
        // "volume" and value "5". Parsing goes on after a bad line, and only the first problem is
        // kept.
        const std::string why = Apply(s, section, Lower(Trim(line.substr(0, eq))), Trim(line.substr(eq + 1)), &sawW, &sawH);
        if (!why.empty()) note(number, Trim(raw), why);
    }
    // A size is a pair; half of one says nothing.
    if (sawW != sawH) {
        if (first.empty()) first = "a window width without its height, or a height without its width";
        s.windowW = s.windowH = 0;
    } else if (!sawW) {
        s.windowW = s.windowH = 0;
    }
    if (problem != nullptr) *problem = first;
    return s;
}

std::string SettingsText(const Settings& s) {
    std::string t = "# Tolvenar's settings, rewritten by the game whenever one of them changes.\n[Window]\n";
    t += "Scale=" + (s.scale >= 1 ? std::to_string(s.scale) : std::string("auto")) + "\n";
    // Width and Height are written only together, matching the pair rule in ParseSettings.
    if (s.windowW > 0 && s.windowH > 0) {
        t += "Width=" + std::to_string(s.windowW) + "\nHeight=" + std::to_string(s.windowH) + "\n";
    }
    t += std::string("FullScreen=") + (s.fullScreen ? "yes" : "no") + "\n[Sound]\n";
    t += std::string("Music=") + (s.music ? "on" : "off") + "\n";
    t += std::string("Effects=") + (s.effects ? "on" : "off") + "\n";
    t += "Volume=" + std::to_string(s.volume) + "\n";
    return t;
}

Settings ReadSettingsFile(const std::string& dir, std::string* problem) {
    if (problem != nullptr) problem->clear();
    const std::string path = dir + PathSeparator() + SETTINGS_FILE_NAME;
    bool missing = false;
    std::string error;
    FILE* f = OpenForReading(path, &missing, &error);
    if (f == nullptr) {
        // A missing file is not a problem: the defaults come back with *problem left empty.
        if (!missing && problem != nullptr) *problem = error;
        return Settings{};
    }
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() <= MAX_SETTINGS_BYTES) text.append(buf, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed || text.size() > MAX_SETTINGS_BYTES) {
        if (problem != nullptr) *problem = failed ? "cannot read " + path : path + " is too large to be a settings file";
        return Settings{};
    }
    std::string why;
    const Settings s = ParseSettings(text, &why);
    // Settings parsed despite a problem are still returned; the message only gains the path in
    // front.
    if (!why.empty() && problem != nullptr) *problem = path + ", " + why;
    return s;
}

bool WriteSettingsFile(const std::string& dir, const Settings& settings, std::string* error) {
    if (!MakeFolders(dir, error)) return false;
    const std::string path = dir + PathSeparator() + SETTINGS_FILE_NAME;
    Replacement r;
    if (!BeginReplacement(path, &r, error)) return false;
    const std::string text = SettingsText(settings);
    // On a short write the replacement is abandoned rather than committed, and the error names the
    // target path.
    if (std::fwrite(text.data(), 1, text.size(), r.file) != text.size()) {
        AbandonReplacement(&r);
        *error = "cannot write " + path;
        return false;
    }
    return CommitReplacement(&r, error);
}
