// SPDX-License-Identifier: MIT
#include "commands.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <istream>
#include <sstream>
#include <string_view>
#include <type_traits>
#include <vector>

#include "canvas.h"
#include "drive.h"
#include "event_log.h"
#include "number_text.h"
#include "overlays.h"
#include "platform.h"
#include "png_write.h"
#include "replay.h"
#include "resources.h"
#include "state_digest.h"

namespace {

// What is left of a `tick N` that the game-over notice cut short: the script
// goes on inside the notice, and the rest runs once it is closed.
int64_t heldTicks = 0;

enum class Kind { Int, Double, Bool };

// A field a script may set, and the values it takes: those the game itself
// can give it, with room around the field for coordinates. Anything else
// (a NaN, 1e308, a coordinate near 2^31) would only test the game on values
// it never meets, and could overflow its arithmetic.
struct Field {
    const char* name;
    Kind kind;
    size_t offset;
    double min;
    double max;
};

template <typename T>
constexpr Kind KindOf() {
    static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, double> || std::is_same_v<T, bool>);
    return std::is_same_v<T, int32_t> ? Kind::Int : std::is_same_v<T, double> ? Kind::Double : Kind::Bool;
}

// The tables come from the one list of fields and their ranges in state_fields.h.
#define STATE_FIELD(type, f, lo, hi) Field{#f, KindOf<type>(), offsetof(GameState, f), lo, hi},
#define ENEMY_FIELD(type, f, lo, hi) Field{#f, KindOf<type>(), offsetof(Enemy, f), lo, hi},
#define SHELL_FIELD(type, f, lo, hi) Field{#f, KindOf<type>(), offsetof(Shell, f), lo, hi},
#define EFFECT_FIELD(type, f, lo, hi) Field{#f, KindOf<type>(), offsetof(Effect, f), lo, hi},

const Field kStateFields[] = {GAME_STATE_FIELDS(STATE_FIELD)};
const Field kEnemyFields[] = {ENEMY_FIELDS(ENEMY_FIELD)};
const Field kShellFields[] = {SHELL_FIELDS(SHELL_FIELD)};
const Field kEffectFields[] = {EFFECT_FIELDS(EFFECT_FIELD)};

#undef STATE_FIELD
#undef ENEMY_FIELD
#undef SHELL_FIELD
#undef EFFECT_FIELD

template <size_t N>
const Field* FindField(const Field (&fields)[N], const std::string& name) {
    for (const Field& f : fields) {
        if (name == f.name) return &f;
    }
    return nullptr;
}

// Script text in a message: cut short and with control bytes escaped, so
// that a long or binary line gives one readable line.
std::string Quoted(const std::string& text) {
    constexpr size_t kShown = 80;
    std::string out = "'";
    size_t i = 0;
    for (; i < text.size() && i < kShown; i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    // Never cut a UTF-8 character in two.
    while (i < text.size() && out.size() > 1 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
        out.pop_back();
        i--;
    }
    out += "'";
    if (i < text.size()) out += " (" + std::to_string(text.size()) + " bytes, cut)";
    return out;
}

void AppendField(std::string& out, const void* record, const Field& f) {
    const char* at = static_cast<const char*>(record) + f.offset;
    out += '"';
    out += f.name;
    out += "\":";
    switch (f.kind) {
    case Kind::Int: out += std::to_string(*reinterpret_cast<const int32_t*>(at)); break;
    case Kind::Double: AppendShortest(out, *reinterpret_cast<const double*>(at)); break;
    case Kind::Bool: out += *reinterpret_cast<const bool*>(at) ? "true" : "false"; break;
    }
}

template <size_t N>
void AppendRecord(std::string& out, const void* record, const Field (&fields)[N]) {
    for (const Field& f : fields) {
        out += ',';
        AppendField(out, record, f);
    }
}

template <typename T, size_t N>
void AppendPool(std::string& out, const char* name, const T* pool, const Field (&fields)[N]) {
    out += ",\"";
    out += name;
    out += "\":[";
    bool first = true;
    for (int i = 0; i < POOL_SIZE; i++) {
        if (!pool[i].active) continue;
        out += first ? "{" : ",{";
        first = false;
        out += "\"index\":" + std::to_string(i);
        AppendRecord(out, &pool[i], fields);
        out += '}';
    }
    out += ']';
}

bool ParseInt(const std::string& s, int32_t* v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
    return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

bool ParseSeedText(const std::string& s, int64_t* v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
    return ec == std::errc() && p == s.data() + s.size() && !s.empty() && *v >= 0 && *v <= UINT32_MAX;
}

std::string Number(double v) {
    std::string out;
    AppendShortest(out, v);
    return out;
}

// The game never holds a negative zero (it would show as "Angle: -0").
bool NegativeZero(const std::string& text) {
    double v;
    return ParseDouble(text, &v) && v == 0 && std::signbit(v);
}

// A double the game only ever holds whole (state_fields.h).
bool Whole(const Field& f) {
    if (f.kind != Kind::Double) return false;
    for (const char* name : WHOLE_DOUBLE_FIELDS) {
        if (std::string_view(f.name) == name) return true;
    }
    return false;
}

// What a field takes, for the message when a value is refused.
std::string Takes(const Field& f, const std::string& given) {
    if (f.kind == Kind::Bool) return "0, 1, false or true";
    return (f.kind == Kind::Int || Whole(f) ? "a whole number from " : "a number from ") + Number(f.min) + " to " +
           Number(f.max) +
           (f.kind == Kind::Double && NegativeZero(given) ? ", and never -0, which the game cannot reach" : "");
}

bool ParseValue(const Field& f, const std::string& s, void* record) {
    char* at = static_cast<char*>(record) + f.offset;
    switch (f.kind) {
    case Kind::Int: {
        int32_t v;
        if (!ParseInt(s, &v) || v < f.min || v > f.max) return false;
        *reinterpret_cast<int32_t*>(at) = v;
        return true;
    }
    case Kind::Double: {
        double v;
        if (!ParseDouble(s, &v)) return false;
        // NaN fails both comparisons, so it is refused with the infinities.
        if (!(v >= f.min && v <= f.max) || (v == 0 && std::signbit(v)) || (Whole(f) && v != std::floor(v))) return false;
        *reinterpret_cast<double*>(at) = v;
        return true;
    }
    case Kind::Bool:
        if (s == "1" || s == "true") {
            *reinterpret_cast<bool*>(at) = true;
        } else if (s == "0" || s == "false") {
            *reinterpret_cast<bool*>(at) = false;
        } else {
            return false;
        }
        return true;
    }
    return false;
}

bool ParseKey(const std::string& s, int* vk) {
    if (ParseReplayKey(s, vk)) return true;
    int32_t code;
    if (!ParseInt(s, &code) || code < 0 || code > 255) return false;
    *vk = code;
    return true;
}

// The driver's clock is the game's: a key comes at the time of the last step.
void Key(int key, bool down) {
    GameKey(GameClockPeriod() * GAME_PERIOD_US, KeyEvent{key, down});
}

// Runs held ticks until they are done or one opens the notice; the script's
// next lines then run inside the notice, as the desktop's box waits for the
// player, and the rest follows once it is closed.
void RunHeldTicks() {
    if (heldTicks <= 0 || GameViewNow().noticeOpen) return;
    const int64_t target = GameClockPeriod() + heldTicks;
    GameClockRunTo(target, true);
    heldTicks = target - GameClockPeriod();
}

// The clock has an end, far beyond any game: a script may not run past it.
bool ClockHasRoom(int64_t periods, std::string* error) {
    if (GameClockPeriod() + heldTicks + periods <= GAME_CLOCK_MAX_PERIOD) return true;
    *error = "the clock would pass period " + std::to_string(GAME_CLOCK_MAX_PERIOD) + ", the furthest it goes";
    return false;
}

// The longest line a script may have: far more than any command needs (a
// `frame` path included), and a bound on what a line without end (a script
// read from /dev/zero) can take.
constexpr size_t kMaxScriptLine = 65536;

enum class ScriptLine { Line, End, TooLong };

ScriptLine ReadScriptLine(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* input = in.rdbuf();
    for (;;) {
        const int c = input->sbumpc();
        if (c == std::char_traits<char>::eof()) return line.empty() ? ScriptLine::End : ScriptLine::Line;
        if (c == '\n') return ScriptLine::Line;
        if (line.size() == kMaxScriptLine) return ScriptLine::TooLong;
        line.push_back(static_cast<char>(c));
    }
}

template <typename T, size_t N>
bool SetRecordFields(T* pool, const std::vector<std::string>& words, const Field (&fields)[N], std::string* error) {
    int32_t index;
    if (words.size() < 3 || !ParseInt(words[1], &index) || index < 0 || index >= POOL_SIZE) {
        *error = words[0] + " needs a record index from 0 to 199 and FIELD=VALUE pairs";
        return false;
    }
    T record = pool[index];
    for (size_t i = 2; i < words.size(); i++) {
        const size_t eq = words[i].find('=');
        const Field* f = eq == std::string::npos ? nullptr : FindField(fields, words[i].substr(0, eq));
        if (f == nullptr) {
            *error = "unknown " + words[0] + " field in " + Quoted(words[i]);
            return false;
        }
        if (!ParseValue(*f, words[i].substr(eq + 1), &record)) {
            *error = "bad value in " + Quoted(words[i]) + ": " + f->name + " takes " + Takes(*f, words[i].substr(eq + 1));
            return false;
        }
    }
    pool[index] = record;
    return true;
}

}  // namespace

namespace {

// The lines of a script, each one's output added to `out` and, with a
// `file`, written there as it goes.
int RunLines(std::istream& in, std::string* out, std::FILE* file, std::string* error) {
    heldTicks = 0;
    int64_t lineNumber = 0;
    std::string line;
    for (ScriptLine read; (read = ReadScriptLine(in, line)) != ScriptLine::End;) {
        lineNumber++;
        if (read == ScriptLine::TooLong) {
            *error = "line " + std::to_string(lineNumber) + " is longer than " + std::to_string(kMaxScriptLine) +
                     " bytes, the most a script line may have: " + Quoted(line);
            return 2;
        }
        std::string why;
        const CommandResult r = RunCommandLine(line, out, &why);
        if (file != nullptr) {
            std::fwrite(out->data(), 1, out->size(), file);
            out->clear();
        }
        if (r == CommandResult::Error) {
            *error = "line " + std::to_string(lineNumber) + ": " + why;
            return 2;
        }
        if (r == CommandResult::Close) {
            GameDestroy();
            return 0;
        }
        RunHeldTicks();
        // A run whose output is lost is over; the caller says why.
        if (file != nullptr && std::ferror(file)) return 1;
    }
    // The input ended, possibly with the notice still open.
    return 0;
}

}  // namespace

int RunScript(std::istream& in, std::FILE* out, std::string* error) {
    std::string buffer;
    return RunLines(in, &buffer, out, error);
}

int RunScriptText(const std::string& script, std::string* out, std::string* error) {
    std::istringstream in(script);
    return RunLines(in, out, nullptr, error);
}

std::string StateJson() {
    GameStateView s;
    GameReadState(&s);
    std::string out = "{\"tick\":" + std::to_string(s.period);
    AppendRecord(out, s.game, kStateFields);
    out += ",\"notice\":";
    out += s.notice ? "true" : "false";
    out += ",\"timers\":{";
    bool first = true;
    for (int id = 0; id < TIMER_SLOTS; id++) {
        if (!s.timers[id].armed) continue;
        out += first ? "\"" : ",\"";
        first = false;
        out += std::to_string(id) + "\":" + std::to_string(s.timers[id].periodMs);
    }
    out += '}';
    AppendPool(out, "enemies", s.enemies, kEnemyFields);
    AppendPool(out, "shells", s.shells, kShellFields);
    AppendPool(out, "effects", s.effects, kEffectFields);
    out += '}';
    return out;
}

CommandResult RunCommandLine(const std::string& line, std::string* out, std::string* error) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty() || words[0][0] == '#') return CommandResult::Ok;
    const std::string& cmd = words[0];

    if (cmd == "press" || cmd == "release" || cmd == "tap") {
        int vk;
        if (words.size() != 2 || !ParseKey(words[1], &vk)) {
            *error = cmd + " needs one key: enter, space, left, right, up, down, escape or a code 0-255";
            return CommandResult::Error;
        }
        if (cmd != "release") Key(vk, true);
        if (cmd != "press") Key(vk, false);
        return CommandResult::Ok;
    }
    if (cmd == "tick") {
        int32_t n = 1;
        if (words.size() > 2 || (words.size() == 2 && (!ParseInt(words[1], &n) || n < 0))) {
            *error = "tick takes one optional count, a whole number of 0 or more";
            return CommandResult::Error;
        }
        if (!ClockHasRoom(n, error)) return CommandResult::Error;
        if (GameViewNow().paused) {
            // Paused, the game's time stands still.
        } else if (GameViewNow().noticeOpen) {
            // Inside the notice the clock runs on; only a key press closes it.
            GameClockRunTo(GameClockPeriod() + n, false);
        } else {
            heldTicks = n;
            RunHeldTicks();
        }
        return CommandResult::Ok;
    }
    if (cmd == "step") {
        int32_t n;
        if (words.size() != 2 || !ParseInt(words[1], &n) || n < 1) {
            *error = "step needs a count of base periods, 1 or more";
            return CommandResult::Error;
        }
        if (!ClockHasRoom(n, error)) return CommandResult::Error;
        GameClockStepTo(GameClockPeriod() + n);
        return CommandResult::Ok;
    }
    if (cmd == "digest" && words.size() == 1) {
        *out += DigestText(StateDigest()) + "\n";
        return CommandResult::Ok;
    }
    // A recording holds keys and the clock only; a value set by hand would
    // not play back.
    if ((cmd == "set" || cmd == "enemy" || cmd == "shell" || cmd == "effect" || cmd == "seed") && Recording()) {
        *error = cmd + " cannot be recorded: a recording holds only keys and the clock";
        return CommandResult::Error;
    }
    if (cmd == "seed") {
        int64_t seed;
        if (words.size() != 2 || !ParseSeedText(words[1], &seed)) {
            *error = "seed needs a number from 0 to 4294967295";
            return CommandResult::Error;
        }
        SeedRandom(static_cast<uint32_t>(seed));
        return CommandResult::Ok;
    }
    if (cmd == "state" && words.size() == 1) {
        *out += StateJson() + "\n";
        return CommandResult::Ok;
    }
    if (cmd == "events" && words.size() == 1) {
        *out += EventLogTake() + "\n";
        return CommandResult::Ok;
    }
    if (cmd == "set") {
        const Field* f = words.size() == 3 ? FindField(kStateFields, words[1]) : nullptr;
        if (f == nullptr) {
            *error = "set needs a state field and a value";
            return CommandResult::Error;
        }
        GameState copy = WritableGame();
        if (!ParseValue(*f, words[2], &copy)) {
            *error = "bad value " + Quoted(words[2]) + " for " + words[1] + ": it takes " + Takes(*f, words[2]);
            return CommandResult::Error;
        }
        WritableGame() = copy;
        return CommandResult::Ok;
    }
    if (cmd == "enemy") return SetRecordFields(WritableEnemies(), words, kEnemyFields, error) ? CommandResult::Ok : CommandResult::Error;
    if (cmd == "shell") return SetRecordFields(WritableShells(), words, kShellFields, error) ? CommandResult::Ok : CommandResult::Error;
    if (cmd == "effect") return SetRecordFields(WritableEffects(), words, kEffectFields, error) ? CommandResult::Ok : CommandResult::Error;
    if (cmd == "close" && words.size() == 1) return CommandResult::Close;
    if (cmd == "frame") {
        if (words.size() != 2) {
            *error = "frame needs one PNG path";
            return CommandResult::Error;
        }
        return WritePng(*GameFrame(), words[1].c_str(), error) ? CommandResult::Ok : CommandResult::Error;
    }
    // What a window shows: the frame with the view's band or notice box over it.
    if (cmd == "picture") {
        if (words.size() != 2) {
            *error = "picture needs one PNG path";
            return CommandResult::Error;
        }
        const Canvas* shown = ComposeView(GameFrame(), GameViewNow(), true, nullptr);
        return WritePng(*shown, words[1].c_str(), error) ? CommandResult::Ok : CommandResult::Error;
    }
    if (cmd == "sprite" || cmd == "wave") {
        const bool sprite = cmd == "sprite";
        int32_t n;
        const bool known = words.size() == 3 && ParseInt(words[1], &n) &&
                           (sprite ? n >= 0 && n < SPRITE_COUNT : n == WAVE_FIRE || n == WAVE_LAND);
        if (!known) {
            *error = sprite ? "sprite needs a slot from 0 to " + std::to_string(SPRITE_COUNT - 1) + " and a path"
                            : "wave needs the id " + std::to_string(WAVE_FIRE) + " or " + std::to_string(WAVE_LAND) +
                                  " and a path";
            return CommandResult::Error;
        }
        const int id = sprite ? FIRST_BITMAP_ID + n : n;
        ResourceData res;
        if (!ResourceBytes(id, res)) {
            *error = "resource " + std::to_string(id) + " is not built into the program";
            return CommandResult::Error;
        }
        return WriteFileBytes(words[2].c_str(), res.data, res.size, error) ? CommandResult::Ok : CommandResult::Error;
    }

    *error = "unknown command " + Quoted(line);
    return CommandResult::Error;
}
