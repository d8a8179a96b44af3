// SPDX-License-Identifier: MIT
#include "settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ini_text.h"
#include "system.h"

namespace {

// More than any settings file needs; a larger one is not ours.
constexpr size_t MAX_SETTINGS_BYTES = 64 * 1024;

// ---- what a line is ---------------------------------------------------------------

enum class Kind { Blank, Comment, Section, BadSection, Key, Other };

struct LineInfo {
    Kind kind = Kind::Blank;
    std::string name;    // a section's or key's name, in lower case
    std::string value;   // a key's value, trimmed
    size_t valueAt = 0;  // where the value starts in the line
};

// One line, without its '\n'.
LineInfo Classify(const std::string& line) {
    LineInfo info;
    const std::string t = TrimLine(line);
    if (t.empty()) return info;
    if (t[0] == '#' || t[0] == ';') {
        info.kind = Kind::Comment;
        return info;
    }
    if (t[0] == '[') {
        const size_t close = t.find(']');
        info.kind = close == std::string::npos ? Kind::BadSection : Kind::Section;
        if (close != std::string::npos) info.name = LowerAscii(TrimLine(t.substr(1, close - 1)));
        return info;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
        info.kind = Kind::Other;
        return info;
    }
    info.kind = Kind::Key;
    info.name = LowerAscii(TrimLine(line.substr(0, eq)));
    info.value = TrimLine(line.substr(eq + 1));
    info.valueAt = eq + 1;
    while (info.valueAt < line.size() && (line[info.valueAt] == ' ' || line[info.valueAt] == '\t')) info.valueAt++;
    return info;
}

// ---- the keys we own ---------------------------------------------------------------

constexpr const char* kSectionNames[] = {"Window", "Sound"};

struct OwnedKey {
    int section;  // into kSectionNames
    const char* name;
};
enum Key { kScale, kWidth, kHeight, kFullScreen, kMusic, kEffects, kVolume, kKeyCount };
constexpr OwnedKey kKeys[kKeyCount] = {{0, "Scale"}, {0, "Width"}, {0, "Height"}, {0, "FullScreen"},
                                       {1, "Music"}, {1, "Effects"}, {1, "Volume"}};

// -1 for a section that is not ours.
int SectionIndex(const std::string& lowered) {
    for (int i = 0; i < 2; i++) {
        if (SameName(lowered, kSectionNames[i])) return i;
    }
    return -1;
}

int KeyIndex(int section, const std::string& lowered) {
    for (int k = 0; k < kKeyCount; k++) {
        if (kKeys[k].section == section && SameName(lowered, kKeys[k].name)) return k;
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

bool Flag(const std::string& v, bool* out) {
    const std::string l = LowerAscii(v);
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

// Sets one key; the reason when its value will not do, "" when it did.
std::string Apply(Settings& s, int key, const std::string& v) {
    switch (key) {
    case kScale:
        if (LowerAscii(v) == "auto") {
            s.scale = 0;
            return "";
        }
        return Number(v, 1, SETTINGS_MAX_SCALE, &s.scale) ? "" : "the scale is auto or 1 to " + std::to_string(SETTINGS_MAX_SCALE);
    case kWidth:
        return Number(v, 1, SETTINGS_MAX_WINDOW_SIDE, &s.windowW) ? "" : "the width is 1 to " + std::to_string(SETTINGS_MAX_WINDOW_SIDE);
    case kHeight:
        return Number(v, 1, SETTINGS_MAX_WINDOW_SIDE, &s.windowH) ? "" : "the height is 1 to " + std::to_string(SETTINGS_MAX_WINDOW_SIDE);
    case kFullScreen: return Flag(v, &s.fullScreen) ? "" : "full screen is yes or no";
    case kMusic: return Flag(v, &s.music) ? "" : "the music is on or off";
    case kEffects: return Flag(v, &s.effects) ? "" : "the effects are on or off";
    case kVolume:
        return Number(v, 0, VOLUME_STEPS, &s.volume) ? "" : "the volume is 0 to " + std::to_string(VOLUME_STEPS);
    }
    return "";
}

// The value written for a key; "" for one not written (no window size kept).
std::string ValueText(const Settings& s, int key) {
    const bool sized = s.windowW > 0 && s.windowH > 0;
    switch (key) {
    case kScale: return s.scale >= 1 ? std::to_string(s.scale) : "auto";
    case kWidth: return sized ? std::to_string(s.windowW) : "";
    case kHeight: return sized ? std::to_string(s.windowH) : "";
    case kFullScreen: return s.fullScreen ? "yes" : "no";
    case kMusic: return s.music ? "on" : "off";
    case kEffects: return s.effects ? "on" : "off";
    case kVolume: return std::to_string(s.volume);
    }
    return "";
}

// The line as it can be shown in one line of a message: printable ASCII.
std::string Shown(const std::string& line) {
    std::string out;
    for (char c : line.substr(0, 40)) out += c >= 0x20 && c < 0x7F ? c : '?';
    return line.size() > 40 ? out + "..." : out;
}

// Calls `each(line, number)` for every line of `text`, without its '\n'.
template <typename Each>
void ForEachLine(const std::string& text, Each each) {
    size_t start = 0;
    for (int number = 1; start < text.size(); number++) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        each(text.substr(start, end - start), number);
        start = end + 1;
    }
}

struct Parsed {
    Settings settings;
    std::vector<std::string> problems;
    int untold = 0;           // bad lines beyond those told
    bool structured = true;   // every line blank, a comment, a section or a key
    bool ourSection = false;  // [Window] or [Sound] is there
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
    int section = -1;
    bool sawW = false, sawH = false;
    ForEachLine(text, [&](const std::string& raw, int number) {
        const LineInfo info = Classify(raw);
        const std::string where = "line " + std::to_string(number) + " (\"" + Shown(TrimLine(raw)) + "\"): ";
        switch (info.kind) {
        case Kind::Blank:
        case Kind::Comment: break;
        case Kind::Section:
            section = SectionIndex(info.name);
            p.ourSection |= section >= 0;
            break;
        case Kind::BadSection:
            note(where + "a section without its ], passed over up to the next section");
            p.structured = false;
            section = -1;
            break;
        case Kind::Other:
            note(where + "not a setting (key=value), passed over");
            p.structured = false;
            break;
        case Kind::Key: {
            const int key = section >= 0 ? KeyIndex(section, info.name) : -1;
            if (key < 0) break;
            const std::string why = Apply(p.settings, key, info.value);
            if (!why.empty()) {
                note(where + why + ", passed over");
            } else {
                sawW |= key == kWidth;
                sawH |= key == kHeight;
            }
            break;
        }
        }
    });
    // A size is a pair; half of one says nothing.
    if (sawW != sawH) note("a window width without its height, or a height without its width: neither is used");
    if (sawW != sawH || !sawW) p.settings.windowW = p.settings.windowH = 0;
    if (p.untold > 0) p.problems.push_back("and " + std::to_string(p.untold) + " more, passed over too");
    return p;
}

// The first line's ending, or nullptr when no line has one.
const char* EndingOf(const std::string& text) {
    const size_t nl = text.find('\n');
    if (nl == std::string::npos) return nullptr;
    return nl > 0 && text[nl - 1] == '\r' ? "\r\n" : "\n";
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
    const char* ending = EndingOf(text);
    const std::string nl = ending != nullptr ? ending : newLine;

    // Where each of our sections first appears, and which of our keys are there.
    bool present[kKeyCount] = {};
    int insertAfter[2] = {-1, -1};  // the first occurrence's last key, or its header
    bool inFirst[2] = {false, false};
    int section = -1;
    int index = 0;
    ForEachLine(text, [&](const std::string& raw, int) {
        const LineInfo info = Classify(raw);
        if (info.kind == Kind::Section || info.kind == Kind::BadSection) {
            section = info.kind == Kind::Section ? SectionIndex(info.name) : -1;
            inFirst[0] = inFirst[1] = false;
            if (section >= 0 && insertAfter[section] < 0) {
                inFirst[section] = true;
                insertAfter[section] = index;
            }
        } else if (info.kind == Kind::Key && section >= 0) {
            const int key = KeyIndex(section, info.name);
            if (key >= 0) present[key] = true;
            if (inFirst[section]) insertAfter[section] = index;
        }
        index++;
    });

    std::string values[kKeyCount];
    for (int k = 0; k < kKeyCount; k++) values[k] = ValueText(s, k);
    auto missingKeys = [&](int sec) {
        std::string out;
        for (int k = 0; k < kKeyCount; k++) {
            if (kKeys[k].section == sec && !present[k] && !values[k].empty()) {
                out += std::string(kKeys[k].name) + "=" + values[k] + nl;
            }
        }
        return out;
    };
    std::string out;
    auto endLine = [&]() {
        if (!out.empty() && out.back() != '\n') out += nl;
    };
    if (text.empty()) {
        out = "# Tolvenar's settings. The game rewrites the values it knows when one of them" + nl +
              "# changes, and keeps every other line as it is." + nl;
    }

    section = -1;
    index = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string raw = text.substr(start, end - start);
        const bool ended = raw.back() == '\n';
        const std::string line = ended ? raw.substr(0, raw.size() - 1) : raw;
        start = end;
        const LineInfo info = Classify(line);
        if (info.kind == Kind::Section || info.kind == Kind::BadSection) {
            section = info.kind == Kind::Section ? SectionIndex(info.name) : -1;
        }
        const int key = info.kind == Kind::Key && section >= 0 ? KeyIndex(section, info.name) : -1;
        if (key < 0) {
            out += raw;
        } else if (!values[key].empty()) {
            // A value that already says the same stays as written ("true" for "on").
            Settings probe = s;
            if (Apply(probe, key, info.value).empty() && ValueText(probe, key) == values[key]) {
                out += raw;
            } else {
                const bool cr = !line.empty() && line.back() == '\r';
                out += line.substr(0, info.valueAt) + values[key] + (cr ? "\r" : "") + (ended ? "\n" : "");
            }
        }  // else: a size no longer kept, so the line goes
        for (int sec = 0; sec < 2; sec++) {
            if (insertAfter[sec] != index) continue;
            const std::string add = missingKeys(sec);
            if (add.empty()) continue;
            endLine();
            out += add;
        }
        index++;
    }
    for (int sec = 0; sec < 2; sec++) {
        if (insertAfter[sec] >= 0) continue;
        const std::string add = missingKeys(sec);
        if (add.empty()) continue;
        endLine();
        out += '[';
        out += kSectionNames[sec];
        out += ']' + nl + add;
    }
    return out;
}

Settings ReadSettingsFile(const std::string& dir, std::vector<std::string>* problems) {
    std::vector<std::string> told;
    const std::string path = dir + PathSeparator() + SETTINGS_FILE_NAME;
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
    if (busy != nullptr) *busy = false;
    if (!MakeFolders(dir, error)) return false;
    const std::string path = dir + PathSeparator() + SETTINGS_FILE_NAME;

    // A link is written through only into a settings file: a link that leads
    // elsewhere (a planted one, a slip of the hand) must not cost that file
    // its contents. Asked before the lock, which is made beside the target.
    std::string target;
    if (!FileBehind(path, &target, error)) return false;
    const bool linked = target != path;
    auto notOurs = [&](const std::string& bytes) {
        const std::string text = DecodeText(bytes).text;
        if (IsSettingsText(text)) return false;
        std::vector<std::string> problems;
        ParseSettings(text, &problems);
        std::string why = problems.empty() ? "no [Window] or [Sound] section" : problems[0];
        const size_t passed = why.rfind(", passed over");
        if (passed != std::string::npos) why.erase(passed);
        *error = path + " leads to " + target + ", which is not a settings file (" + why + "), so it is left as it is";
        return true;
    };
    if (linked) {
        std::string bytes;
        const Got got = ReadBytes(target, &bytes, error);
        if (got == Got::Failed || (got == Got::Text && notOurs(bytes))) return false;
    }

    StoreLock lock;
    if (!LockStore(path, SETTINGS_LOCK_WAIT_MS, &lock, error)) {
        if (busy != nullptr) *busy = lock.busy;
        return false;
    }
    Replacement r;
    if (!BeginReplacement(path, &r, error)) {
        UnlockStore(&lock);
        return false;
    }
    // What is there now, read under the lock: another game may have saved.
    std::string bytes;
    const Got got = ReadBytes(r.target, &bytes, error);
    bool ok = got != Got::Failed && !(linked && got == Got::Text && notOurs(bytes));
    if (ok) {
        DecodedText d = DecodeText(bytes);
        d.text = SettingsTextWith(d.text, settings, NativeLineEnding());
        const std::string out = EncodeText(d);
        if (std::fwrite(out.data(), 1, out.size(), r.file) != out.size()) {
            *error = "cannot write " + r.target + ": " + std::strerror(errno);
            ok = false;
        }
    }
    if (!ok) {
        AbandonReplacement(&r);
        UnlockStore(&lock);
        return false;
    }
    ok = CommitReplacement(&r, error);
    UnlockStore(&lock);
    return ok;
}
