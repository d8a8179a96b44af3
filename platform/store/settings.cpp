// SPDX-License-Identifier: MIT
#include "settings.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <variant>

#include "ini.h"
#include "store_file.h"
#include "system.h"

namespace {

// ---- the table of settings ----------------------------------------------------------

// Where a setting lives in Settings, which tells its kind too: a whole
// number, a flag, or text.
using Field = std::variant<int Settings::*, bool Settings::*, std::string Settings::*>;
using Words = std::array<const char*, 4>;  // up to the first nullptr

struct Setting {
    const char* section;
    const char* key;
    Field field;
    const char* what;  // how a message names it: "the volume is"
    // A number: its range, and the word that stands for 0, if any. A flag:
    // the words written for on and for off. Text: the words allowed, the
    // first the default (added to a file only once another is chosen); or,
    // without words, its length in characters (none by default).
    int low;
    int high;
    Words words;
    int byDefault;  // a number's or a flag's
};

// Adding a setting is a line here and its field in Settings. A new file
// lists them in this order.
constexpr Setting kTable[] = {
    {"Window", "Scale", &Settings::scale, "the scale is", 1, SETTINGS_MAX_SCALE, {"auto"}, 0},
    {"Window", "Width", &Settings::windowW, "the width is", 1, SETTINGS_MAX_WINDOW_SIDE, {}, 0},
    {"Window", "Height", &Settings::windowH, "the height is", 1, SETTINGS_MAX_WINDOW_SIDE, {}, 0},
    {"Window", "FullScreen", &Settings::fullScreen, "full screen is", 0, 0, {"yes", "no"}, false},
    {"Sound", "Music", &Settings::music, "the music is", 0, 0, {"on", "off"}, true},
    {"Sound", "Effects", &Settings::effects, "the effects are", 0, 0, {"on", "off"}, true},
    {"Sound", "Volume", &Settings::volume, "the volume is", 0, VOLUME_STEPS, {}, VOLUME_STEPS},
    {"Player", "Language", &Settings::language, "the language is", 0, 0, {"ko", "en"}, 0},
    {"Player", "Name", &Settings::name, "the name is", 1, 16, {}, 0},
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

// Any flag reads from these.
constexpr Words kOn = {"on", "yes", "true", "1"};
constexpr Words kOff = {"off", "no", "false", "0"};

// More than any settings file needs; a larger one is not ours.
constexpr size_t MAX_SETTINGS_BYTES = 64 * 1024;

// ---- values -------------------------------------------------------------------------

enum class Kind { Number, Flag, Choice, Text };

Kind KindOf(const Setting& t) {
    if (t.field.index() == 0) return Kind::Number;
    if (t.field.index() == 1) return Kind::Flag;
    return t.words[0] != nullptr ? Kind::Choice : Kind::Text;
}

int WordIndex(const Words& words, const std::string& v) {
    for (int i = 0; i < static_cast<int>(words.size()) && words[i] != nullptr; i++) {
        if (SameName(v, words[i])) return i;
    }
    return -1;
}

// "a, b or c".
std::string OneOf(const std::vector<std::string>& items) {
    std::string said;
    for (size_t i = 0; i < items.size(); i++) {
        said += items[i] + (i + 2 < items.size() ? ", " : i + 2 == items.size() ? " or " : "");
    }
    return said;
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
    std::vector<std::string> words;
    for (const char* w : t.words) {
        if (w != nullptr) words.push_back(w);
    }
    const std::string range = std::to_string(t.low) + " to " + std::to_string(t.high);
    switch (KindOf(t)) {
    case Kind::Number: words.push_back(range); break;
    case Kind::Text: words.push_back(range + " characters"); break;
    default: break;
    }
    return std::string(t.what) + " " + OneOf(words);
}

// Sets one setting from its value as written; the reason when it will not
// do, "" when it did.
std::string Apply(Settings& s, const Setting& t, const std::string& v) {
    const int word = WordIndex(t.words, v);
    switch (KindOf(t)) {
    case Kind::Number:
        if (word == 0) {
            s.*std::get<0>(t.field) = 0;
            return "";
        }
        return Number(v, t.low, t.high, &(s.*std::get<0>(t.field))) ? "" : Allowed(t);
    case Kind::Flag:
        if (WordIndex(kOn, v) < 0 && WordIndex(kOff, v) < 0) return Allowed(t);
        s.*std::get<1>(t.field) = WordIndex(kOn, v) >= 0;
        return "";
    case Kind::Choice:
        if (word < 0) return Allowed(t);
        s.*std::get<2>(t.field) = t.words[word];
        return "";
    case Kind::Text:
        if (!FitsText(t, v)) return Allowed(t);
        s.*std::get<2>(t.field) = v;
        return "";
    }
    return "";
}

// The value written for a setting; "" for one not written (no window size
// kept, no name), and for anything that would not read back.
std::string ValueText(const Setting& t, const Settings& s) {
    switch (KindOf(t)) {
    case Kind::Number: {
        const int n = s.*std::get<0>(t.field);
        if (n == 0 && t.words[0] != nullptr) return t.words[0];
        return n >= t.low && n <= t.high ? std::to_string(n) : "";
    }
    case Kind::Flag: return t.words[s.*std::get<1>(t.field) ? 0 : 1];
    case Kind::Choice: {
        const int word = WordIndex(t.words, s.*std::get<2>(t.field));
        return word >= 0 ? t.words[word] : "";
    }
    case Kind::Text: return FitsText(t, s.*std::get<2>(t.field)) ? s.*std::get<2>(t.field) : "";
    }
    return "";
}

// "[Window], [Sound] or [Player]".
std::string OurSections() {
    std::vector<std::string> names;
    for (const Setting& t : kTable) {
        const std::string name = std::string(1, '[') + t.section + "]";
        if (names.empty() || names.back() != name) names.push_back(name);
    }
    return OneOf(names);
}

// A window's size is a pair; half of one says nothing.
bool HalfASize(const Settings& s) {
    return (s.windowW > 0) != (s.windowH > 0);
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
    bool blank = true;        // nothing but blank lines
    bool structured = true;   // every line blank, a comment, a section or a key
    bool ourSection = false;  // one of our sections is there
};

// `text` as stored (`decoded` false: any encoding), or as UTF-8.
Parsed Parse(const std::string& text, bool decoded) {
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
    src.started = decoded;
    ScanIni(src, kLayout, [&](const IniEntry& e) {
        const std::string where = "line " + std::to_string(e.number) + " (\"" + Shown(TrimLine(e.text)) + "\"): ";
        p.blank &= e.line.kind == IniKind::Blank;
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

bool IsSettings(const Parsed& p) {
    return p.blank || (p.structured && p.ourSection);
}

// The text as stored (`decoded` false: in its own encoding) or as UTF-8.
std::string TextWith(const std::string& text, bool decoded, const Settings& s, const char* newLine) {
    Settings kept = s;
    if (HalfASize(kept)) kept.windowW = kept.windowH = 0;
    std::string values[kCount];
    std::string added[kCount];
    for (int k = 0; k < kCount; k++) {
        values[k] = ValueText(kTable[k], kept);
        const bool quiet = KindOf(kTable[k]) == Kind::Choice && values[k] == kTable[k].words[0];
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
    return RewriteIniText(text, decoded, kLayout, change, added, newLine);
}

}  // namespace

Settings::Settings() {
    for (const Setting& t : kTable) {
        switch (KindOf(t)) {
        case Kind::Number: this->*std::get<0>(t.field) = t.byDefault; break;
        case Kind::Flag: this->*std::get<1>(t.field) = t.byDefault != 0; break;
        case Kind::Choice: this->*std::get<2>(t.field) = t.words[0]; break;
        case Kind::Text: break;
        }
    }
}

Settings ParseSettings(const std::string& text, std::vector<std::string>* problems) {
    Parsed p = Parse(text, true);
    if (problems != nullptr) *problems = std::move(p.problems);
    return p.settings;
}

bool IsSettingsText(const std::string& text) {
    return IsSettings(Parse(text, true));
}

std::string SettingsTextWith(const std::string& text, const Settings& s, const char* newLine) {
    return TextWith(text, true, s, newLine);
}

Settings ReadSettingsFile(const std::string& dir, std::vector<std::string>* problems) {
    std::vector<std::string> told;
    const std::string path = StorePath(dir, SETTINGS_FILE_NAME);
    std::string bytes, error;
    Settings s;
    switch (ReadBytes(path, &bytes, &error)) {
    case Got::Missing: break;
    case Got::Failed: told.push_back(error + "; the defaults stand in"); break;
    case Got::Text: {
        Parsed parsed = Parse(bytes, false);
        s = parsed.settings;
        for (const std::string& p : parsed.problems) told.push_back(path + ", " + p);
        break;
    }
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
        const Parsed p = Parse(bytes, false);
        if (IsSettings(p)) return false;
        std::string why = "no " + OurSections() + " section";
        if (!p.problems.empty()) why = p.problems[0].substr(0, p.problems[0].rfind(", passed over"));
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
        const std::string text = TextWith(bytes, false, settings, NativeLineEnding());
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
