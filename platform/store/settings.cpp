// SPDX-License-Identifier: MIT
#include "settings.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "ini.h"
#include "store_file.h"
#include "system.h"

namespace {

// ---- the table of settings ----------------------------------------------------------

enum class Kind { Whole, Flag, Choice, Text };

struct Setting {
    const char* section;
    const char* key;
    Kind kind;
    const char* what;  // how a message names it: "the volume is"
    // Whole: the range, and the word that stands for 0 (or none);
    // Flag: the words written for on and for off ("on|off");
    // Choice: the words allowed, the first the default;
    // Text: the length in characters.
    int low = 0;
    int high = 0;
    const char* words = nullptr;
    int Settings::*number = nullptr;  // Whole
    bool Settings::*flag = nullptr;   // Flag
    std::string Settings::*text = nullptr;  // Choice, Text
    int byDefault = 0;                // Whole, Flag; a Choice's is its first word, a Text's ""
    bool addedOnceChanged = false;    // not added to a file while at its default
};

constexpr Setting Whole(const char* section, const char* key, int Settings::*field, int byDefault, int low, int high,
                        const char* what, const char* zeroWord = nullptr) {
    Setting s{section, key, Kind::Whole, what, low, high, zeroWord};
    s.number = field;
    s.byDefault = byDefault;
    return s;
}

constexpr Setting Flag(const char* section, const char* key, bool Settings::*field, bool byDefault, const char* words,
                       const char* what) {
    Setting s{section, key, Kind::Flag, what, 0, 0, words};
    s.flag = field;
    s.byDefault = byDefault;
    return s;
}

// Written only once the player chose other than the first word.
constexpr Setting Choice(const char* section, const char* key, std::string Settings::*field, const char* words,
                         const char* what) {
    Setting s{section, key, Kind::Choice, what, 0, 0, words};
    s.text = field;
    s.addedOnceChanged = true;
    return s;
}

constexpr Setting Text(const char* section, const char* key, std::string Settings::*field, int low, int high,
                       const char* what) {
    Setting s{section, key, Kind::Text, what, low, high};
    s.text = field;
    return s;
}

// Adding a setting: one line here and its field in Settings. The order is
// the order in which a new file lists them.
constexpr Setting kTable[] = {
    Whole("Window", "Scale", &Settings::scale, 0, 1, SETTINGS_MAX_SCALE, "the scale is", "auto"),
    Whole("Window", "Width", &Settings::windowW, 0, 1, SETTINGS_MAX_WINDOW_SIDE, "the width is"),
    Whole("Window", "Height", &Settings::windowH, 0, 1, SETTINGS_MAX_WINDOW_SIDE, "the height is"),
    Flag("Window", "FullScreen", &Settings::fullScreen, false, "yes|no", "full screen is"),
    Flag("Sound", "Music", &Settings::music, true, "on|off", "the music is"),
    Flag("Sound", "Effects", &Settings::effects, true, "on|off", "the effects are"),
    Whole("Sound", "Volume", &Settings::volume, VOLUME_STEPS, 0, VOLUME_STEPS, "the volume is"),
    Choice("Player", "Language", &Settings::language, "ko|en", "the language is"),
    Text("Player", "Name", &Settings::name, 1, 16, "the name is"),
};
constexpr int kCount = sizeof kTable / sizeof kTable[0];
static_assert(kCount <= INI_MAX_KEYS);

constexpr std::array<IniKey, kCount> kKeys = [] {
    std::array<IniKey, kCount> keys{};
    for (int k = 0; k < kCount; k++) keys[k] = {kTable[k].section, kTable[k].key};
    return keys;
}();
constexpr IniLayout kLayout{kKeys.data(), kCount, SIZE_MAX, true, false,
                            "# Tolvenar's settings. The game rewrites the values it knows when one of them\n"
                            "# changes, and keeps every other line as it is.\n"};

// More than any settings file needs; a larger one is not ours.
constexpr size_t MAX_SETTINGS_BYTES = 64 * 1024;

// ---- values -------------------------------------------------------------------------

// The words of "a|b|c".
std::vector<std::string> Words(const char* words) {
    std::vector<std::string> out(1);
    for (const char* c = words; *c != '\0'; c++) {
        if (*c == '|') {
            out.emplace_back();
        } else {
            out.back() += *c;
        }
    }
    return out;
}

int WordIndex(const char* words, const std::string& v) {
    const std::vector<std::string> list = Words(words);
    for (size_t i = 0; i < list.size(); i++) {
        if (SameName(v, list[i].c_str())) return static_cast<int>(i);
    }
    return -1;
}

// A whole number within [low, high], nothing else on the line.
bool Number(const std::string& v, int low, int high, int* out) {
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

// Characters, not bytes, and none that would not show.
bool FitsText(const Setting& t, const std::string& v) {
    int characters = 0;
    for (unsigned char c : v) {
        if (c < 0x20 || c == 0x7F) return false;
        characters += (c & 0xC0) != 0x80;
    }
    return characters >= t.low && characters <= t.high;
}

// What a bad value is told: "the volume is 0 to 10".
std::string Allowed(const Setting& t) {
    std::string said = std::string(t.what) + " ";
    if (t.kind == Kind::Whole || t.kind == Kind::Text) {
        if (t.words != nullptr) said += std::string(t.words) + " or ";
        said += std::to_string(t.low) + " to " + std::to_string(t.high);
        return t.kind == Kind::Text ? said + " characters" : said;
    }
    const std::vector<std::string> words = Words(t.words);
    for (size_t i = 0; i < words.size(); i++) {
        said += words[i] + (i + 2 < words.size() ? ", " : i + 2 == words.size() ? " or " : "");
    }
    return said;
}

// Sets one setting from its value as written; the reason when it will not do, "" when it did.
std::string Apply(Settings& s, const Setting& t, const std::string& v) {
    switch (t.kind) {
    case Kind::Whole:
        if (t.words != nullptr && SameName(v, t.words)) {
            s.*t.number = 0;
            return "";
        }
        return Number(v, t.low, t.high, &(s.*t.number)) ? "" : Allowed(t);
    case Kind::Flag: {
        const int on = WordIndex("on|yes|true|1", v);
        const int off = WordIndex("off|no|false|0", v);
        if (on < 0 && off < 0) return Allowed(t);
        s.*t.flag = on >= 0;
        return "";
    }
    case Kind::Choice: {
        const int i = WordIndex(t.words, v);
        if (i < 0) return Allowed(t);
        s.*t.text = Words(t.words)[i];
        return "";
    }
    case Kind::Text:
        if (!FitsText(t, v)) return Allowed(t);
        s.*t.text = v;
        return "";
    }
    return "";
}

// The value written for a setting; "" for one not written (no window size
// kept, no name), and for what could not be read back.
std::string ValueText(const Setting& t, const Settings& s) {
    switch (t.kind) {
    case Kind::Whole: {
        const int n = s.*t.number;
        if (n == 0 && t.words != nullptr) return t.words;
        return n >= t.low && n <= t.high ? std::to_string(n) : "";
    }
    case Kind::Flag: return Words(t.words)[s.*t.flag ? 0 : 1];
    case Kind::Choice: return WordIndex(t.words, s.*t.text) >= 0 ? s.*t.text : "";
    case Kind::Text: return FitsText(t, s.*t.text) ? s.*t.text : "";
    }
    return "";
}

// A window's size is a pair; half of one says nothing.
bool HalfASize(const Settings& s) {
    return (s.windowW > 0) != (s.windowH > 0);
}

// "[Window], [Sound] or [Player]".
std::string OurSections() {
    std::vector<std::string> names;
    for (const Setting& t : kTable) {
        if (names.empty() || names.back() != t.section) names.push_back(t.section);
    }
    std::string said;
    for (size_t i = 0; i < names.size(); i++) {
        said += "[" + names[i] + "]" + (i + 2 < names.size() ? ", " : i + 2 == names.size() ? " or " : "");
    }
    return said;
}

// ---- reading ------------------------------------------------------------------------

// The line as it can be shown in one line of a message: printable ASCII.
std::string Shown(const std::string& line) {
    std::string out;
    for (char c : line.substr(0, 40)) out += c >= 0x20 && c < 0x7F ? c : '?';
    return line.size() > 40 ? out + "..." : out;
}

struct Parsed {
    Settings settings;
    std::vector<std::string> problems;
    int untold = 0;           // bad lines beyond those told
    bool structured = true;   // every line blank, a comment, a section or a key
    bool ourSection = false;  // one of our sections is there
};

Parsed Parse(const std::string& text) {
    Parsed p;
    auto note = [&](const std::string& what) {
        if (static_cast<int>(p.problems.size()) < SETTINGS_PROBLEMS_TOLD) {
            p.problems.push_back(what);
        } else {
            p.untold++;
        }
    };
    TextSource src;
    src.memory = &text;
    src.started = true;  // UTF-8 already
    ScanIni(src, kLayout, [&](const IniEntry& e) {
        const std::string where = "line " + std::to_string(e.number) + " (\"" + Shown(TrimLine(e.text)) + "\"): ";
        switch (e.line.kind) {
        case IniKind::Blank:
        case IniKind::Comment: break;
        case IniKind::Section: p.ourSection |= e.section >= 0; break;
        case IniKind::OpenSection:
            note(where + "a section without its ], passed over up to the next section");
            p.structured = false;
            break;
        case IniKind::Other:
            note(where + "not a setting (key=value), passed over");
            p.structured = false;
            break;
        case IniKind::Key: {
            if (e.key < 0) break;
            const std::string why = Apply(p.settings, kTable[e.key], e.line.value);
            if (!why.empty()) note(where + why + ", passed over");
            break;
        }
        }
    });
    if (HalfASize(p.settings)) {
        note("a window width without its height, or a height without its width: neither is used");
        p.settings.windowW = p.settings.windowH = 0;
    }
    if (p.untold > 0) p.problems.push_back("and " + std::to_string(p.untold) + " more, passed over too");
    return p;
}

enum class Got { Text, Missing, Failed };

// The file's bytes, no more than a settings file can hold.
Got ReadBytes(const std::string& path, std::string* bytes, std::string* error) {
    bool missing = false;
    FILE* f = OpenForReading(path, &missing, error);
    if (f == nullptr) return missing ? Got::Missing : Got::Failed;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && bytes->size() <= MAX_SETTINGS_BYTES) bytes->append(buf, n);
    const int err = std::ferror(f) ? errno : 0;
    std::fclose(f);
    if (err != 0) {
        *error = "cannot read " + path + ": " + std::strerror(err);
        return Got::Failed;
    }
    if (bytes->size() > MAX_SETTINGS_BYTES) {
        *error = path + " is too large to be a settings file";
        return Got::Failed;
    }
    return Got::Text;
}

}  // namespace

Settings::Settings() {
    for (const Setting& t : kTable) {
        switch (t.kind) {
        case Kind::Whole: this->*t.number = t.byDefault; break;
        case Kind::Flag: this->*t.flag = t.byDefault != 0; break;
        case Kind::Choice: this->*t.text = Words(t.words)[0]; break;
        case Kind::Text: break;
        }
    }
}

Settings ParseSettings(const std::string& text, std::vector<std::string>* problems) {
    Parsed p = Parse(text);
    if (problems != nullptr) *problems = std::move(p.problems);
    return p.settings;
}

bool IsSettingsText(const std::string& text) {
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return true;
    const Parsed p = Parse(text);
    return p.structured && p.ourSection;
}

std::string SettingsTextWith(const std::string& text, const Settings& s, const char* newLine) {
    Settings kept = s;
    if (HalfASize(kept)) kept.windowW = kept.windowH = 0;
    const Settings defaults;
    std::string values[kCount];
    std::string added[kCount];
    for (int k = 0; k < kCount; k++) {
        values[k] = ValueText(kTable[k], kept);
        const bool quiet = kTable[k].addedOnceChanged && values[k] == ValueText(kTable[k], defaults);
        if (!quiet) added[k] = values[k];
    }
    auto change = [&](const IniEntry& e) -> IniChange {
        const Setting& t = kTable[e.key];
        if (values[e.key].empty()) return {IniChange::Drop, ""};  // a size no longer kept
        // A value that already says the same stays as written ("true" for "on").
        Settings probe = kept;
        if (Apply(probe, t, e.line.value).empty() && ValueText(t, probe) == values[e.key]) return {};
        return {IniChange::Replace, WithValue(e, values[e.key])};
    };
    return RewriteIniText(text, true, kLayout, change, added, newLine);
}

Settings ReadSettingsFile(const std::string& dir, std::vector<std::string>* problems) {
    std::vector<std::string> told;
    const std::string path = StorePath(dir, SETTINGS_FILE_NAME);
    std::string bytes, error;
    Settings s;
    switch (ReadBytes(path, &bytes, &error)) {
    case Got::Missing: break;
    case Got::Failed: told.push_back(error + "; the defaults stand in"); break;
    case Got::Text:
        s = ParseSettings(DecodeText(bytes).text, &told);
        for (std::string& p : told) p = path + ", " + p;
        break;
    }
    if (problems != nullptr) *problems = std::move(told);
    return s;
}

bool WriteSettingsFile(const std::string& dir, const Settings& settings, std::string* error, bool* busy) {
    bool wasBusy = false;
    if (busy != nullptr) *busy = false;
    if (!MakeFolders(dir, error)) return false;
    const std::string path = StorePath(dir, SETTINGS_FILE_NAME);

    // A link is written through only into a settings file: a link that leads
    // elsewhere (a planted one, a slip of the hand) must not cost that file
    // its contents. Asked before the lock, which is made beside the target.
    std::string behind;
    if (!FileBehind(path, &behind, error)) return false;
    const bool linked = behind != path;
    auto notOurs = [&](const std::string& bytes) {
        const std::string text = DecodeText(bytes).text;
        if (IsSettingsText(text)) return false;
        std::vector<std::string> problems;
        ParseSettings(text, &problems);
        std::string why = "no " + OurSections() + " section";
        if (!problems.empty()) why = problems[0].substr(0, problems[0].rfind(", passed over"));
        *error = path + " leads to " + behind + ", which is not a settings file (" + why + "), so it is left as it is";
        return true;
    };
    if (linked) {
        std::string bytes;
        const Got got = ReadBytes(behind, &bytes, error);
        if (got == Got::Failed || (got == Got::Text && notOurs(bytes))) return false;
    }
    auto write = [&](const std::string& target, FILE* out, std::string* why) {
        // What is there now, read under the lock: another game may have saved.
        std::string bytes;
        const Got got = ReadBytes(target, &bytes, why);
        if (got == Got::Failed || (linked && got == Got::Text && notOurs(bytes))) return false;
        DecodedText d = DecodeText(bytes);
        d.text = SettingsTextWith(d.text, settings, NativeLineEnding());
        const std::string text = EncodeText(d);
        if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) {
            *why = "cannot write " + target + ": " + std::strerror(errno);
            return false;
        }
        return true;
    };
    const bool ok = ReplaceStoreFile(path, SETTINGS_LOCK_WAIT_MS, &wasBusy, error, write);
    if (busy != nullptr) *busy = wasBusy;
    return ok;
}
