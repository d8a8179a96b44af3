// SPDX-License-Identifier: MIT
#include "replay.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "game.h"
#include "game_clock.h"
#include "state_digest.h"

#ifndef TOLVENAR_VERSION
// This text goes into every recording's program line, and ReplayFinish compares it with the line
// of the recording it plays.
#define TOLVENAR_VERSION "unknown"
#endif

namespace {

// Key names used both ways: KeyName writes them and ParseReplayKey reads them back. Any other key
// is written as its decimal code, which ParseReplayKey accepts from 0 to 255.
const struct {
    const char* name;
    int code;
} kKeyNames[] = {
    {"enter", VK_RETURN}, {"space", VK_SPACE}, {"left", VK_LEFT},     {"right", VK_RIGHT},
    {"up", VK_UP},        {"down", VK_DOWN},   {"escape", VK_ESCAPE},
};

// The name of a key in a recording, or "" for one written as its code.
const char* KeyName(int virtualKey) {
    for (const auto& k : kKeyNames) {
        if (k.code == virtualKey) return k.name;
    }
    return "";
}

// One mode at a time: the input functions record while Recording and ignore live keys while
// Playing.
enum class Mode { Off, Recording, Playing };
Mode mode = Mode::Off;

// ---- recording ----
FILE* out = nullptr;
std::string outPath;
std::string programName;

// A failed write ends the recording, not the game: with the mode back to Off, later input goes to
// the game unrecorded.
void StopRecording(const char* why) {
    std::fprintf(stderr, "%s: cannot write the recording %s (%s); the game goes on unrecorded\n", programName.c_str(),
                 outPath.c_str(), why);
    std::fclose(out);
    out = nullptr;
    mode = Mode::Off;
}

// Every line goes out at once, so that a program killed mid-game leaves a
// recording that plays up to its last line.
void WriteText(const char* text) {
    if (out == nullptr) return;
    // Cleared first, so a failure that leaves errno alone is reported as "write error", not with a
    // reason left over from an earlier call.
    errno = 0;
    if (std::fputs(text, out) < 0 || std::fflush(out) != 0) StopRecording(errno != 0 ? std::strerror(errno) : "write error");
}

// Written from the game loop: no allocation.
void WriteEvent(const char* event, const char* argument) {
    // A line reads "PERIOD WORD ARGUMENT", such as "1200 down enter", or "PERIOD WORD" with no
    // trailing space when the argument is empty, such as "57 dismiss".
    char line[96];
    std::snprintf(line, sizeof line, "%lld %s%s%s\n", static_cast<long long>(GameClockPeriod()), event,
                  argument[0] == '\0' ? "" : " ", argument);
    WriteText(line);
}

void WriteKey(const char* event, int virtualKey) {
    char name[16];
    // A key with no name is written as its code, so a key code of 65 gives "65".
    std::snprintf(name, sizeof name, "%s", KeyName(virtualKey));
    if (name[0] == '\0') std::snprintf(name, sizeof name, "%d", virtualKey);
    WriteEvent(event, name);
}

// ---- playback ----
const Replay* playing = nullptr;
// Index into the playing replay's events of the first one not yet applied.
size_t next = 0;
void (*trace)(ReplayEventKind, int64_t) = nullptr;
// Checks are counted only up to the first digest that differs, so lastGoodCheck stays the last
// match before the states part.
int checksMatched = 0;
int64_t lastGoodCheck = 0;   // the period of the last digest that matched
int64_t firstBadCheck = -1;  // the period of the first that did not
int64_t firstStray = -1;     // an input the game could not take as recorded
std::string strayWhat;

void Trace(ReplayEventKind kind, int64_t value) {
    if (trace != nullptr) trace(kind, value);
}

// The trace hears the span a step covered: 1 for a single step, the recorded count for a step
// line.
void StepOnce(int64_t to, int64_t span) {
    GameClockStepTo(to);
    Trace(ReplayEventKind::Step, span);
}

// Steps one period at a time, so the trace sees each period; it does nothing when the clock is
// already at or past `period`.
void StepSinglyTo(int64_t period) {
    while (GameClockPeriod() < period) StepOnce(GameClockPeriod() + 1, 1);
}

// Only the first stray input is kept; later ones would add nothing to the report.
void Stray(int64_t period, const char* what) {
    if (firstStray >= 0) return;
    firstStray = period;
    strayWhat = what;
}

// Feeds one recorded event to the game the way the input functions would. Inputs the game could
// not have taken as recorded are noted as strays and not applied.
void Apply(const ReplayEvent& e) {
    switch (e.kind) {
    case ReplayEventKind::KeyDown:
        // On every backend a press while the notice is open goes to the box.
        if (gameNoticeOpen) {
            Stray(e.period, "a key press while the notice is open");
            return;
        }
        Trace(e.kind, e.value);
        OnKeyDown(static_cast<int>(e.value));
        return;
    case ReplayEventKind::KeyUp:
        // A key release goes to the game whether or not the notice is open.
        Trace(e.kind, e.value);
        OnKeyUp(static_cast<int>(e.value));
        return;
    case ReplayEventKind::Dismiss:
        if (!gameNoticeOpen) {
            Stray(e.period, "the notice dismissed while none is open");
            return;
        }
        Trace(e.kind, 0);
        GameClockNoticeClosed();
        return;
    case ReplayEventKind::Check:
        // A digest that matches after a mismatch changes nothing, so the report names the span
        // where the states first parted.
        if (StateDigest() == e.digest) {
            if (firstBadCheck < 0) {
                checksMatched++;
                lastGoodCheck = e.period;
            }
        } else if (firstBadCheck < 0) {
            firstBadCheck = e.period;
        }
        return;
    case ReplayEventKind::Step:
        return;  // taken by ReplayPlayTo()
    }
}

// Counts 64 periods to a second: 8000 periods are 125 seconds and show as "2:05".
std::string PlayTime(int64_t periods) {
    const int64_t seconds = periods / 64;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
    return buf;
}

// ---- the file ----
constexpr size_t MAX_FILE_BYTES = size_t{1} << 30;
// Twelve digits keep a period below 10^12, far inside int64_t, so the digit loop and the period
// subtractions cannot overflow.
constexpr int MAX_PERIOD_DIGITS = 12;

// Text from the file in a message: printable, and cut short.
std::string Shown(const std::string& text) {
    // Control bytes, bytes past 0x7E and the backslash itself are shown as \xNN, so "a\tb" shows
    // as 'a\x09b'. The backslash is escaped so that an escape in the message is never mistaken for
    // text from the file.
    constexpr size_t kShown = 40;
    std::string out = "'";
    for (size_t i = 0; i < text.size() && i < kShown; i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c >= 0x7F || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += text.size() > kShown ? "...'" : "'";
    return out;
}

bool AllDigits(const std::string& s) {
    // An empty word is not a number.
    if (s.empty()) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// A whole number of at most `digits` digits, no sign.
bool ParseDigits(const std::string& s, int digits, int64_t* v) {
    // The digit limit comes before the sum, so n never overflows: ten digits allow up to
    // 9999999999, which the seed check then holds to 32 bits.
    if (!AllDigits(s) || s.size() > static_cast<size_t>(digits)) return false;
    int64_t n = 0;
    for (char c : s) n = n * 10 + (c - '0');
    *v = n;
    return true;
}

// Splits on every single space, so "12  up" gives "12", "" and "up", and an empty line gives one
// empty word. A doubled or trailing space therefore changes the word count, and the count checks
// below refuse it.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    size_t at = 0;
    for (;;) {
        const size_t space = line.find(' ', at);
        words.push_back(line.substr(at, space == std::string::npos ? std::string::npos : space - at));
        if (space == std::string::npos) break;
        at = space + 1;
    }
    return words;
}

bool NameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '[' || c == ']';
}

bool ValueChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

// One state item, name=value; false with the reason.
bool CheckStateItem(const std::string& item, std::set<std::string>& names, std::string* why) {
    // An empty name (= first) or an empty value (= last) is refused.
    const size_t eq = item.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == item.size()) {
        *why = "the state holds " + Shown(item) + " where NAME=VALUE belongs";
        return false;
    }
    for (size_t i = 0; i < item.size(); i++) {
        // Characters before the first '=' must be name characters and those after it value
        // characters; a second '=' is not a value character, so it fails here.
        if (i != eq && !(i < eq ? NameChar(item[i]) : ValueChar(item[i]))) {
            *why = "the state holds " + Shown(item) + " where NAME=VALUE belongs";
            return false;
        }
    }
    // The set holds the names from one state line, so a name given twice is refused.
    if (!names.insert(item.substr(0, eq)).second) {
        *why = "the state names " + item.substr(0, eq) + " twice";
        return false;
    }
    return true;
}

// Parses the lines one at a time in file order, filling `r`. `clock` holds the period reached by
// the lines so far, so that periods never go back, and the state line's period is kept so that the
// end line can be held to it.
struct Parser {
    Replay* r;
    int64_t clock = 0;  // where the recording is after the lines so far
    bool stateSeen = false;
    int64_t statePeriod = 0;

    // `n` runs from 1 to 4; every line past the third is handled as the fourth, since ReplayParse
    // hands only the first four lines to Header.
    bool Header(int n, const std::string& line, std::string* why) {
        const std::vector<std::string> w = Words(line);
        switch (n) {
        case 1:
            // Only the exact line is accepted, so a second space or a trailing '\r' left inside
            // the line fails.
            if (line == "tolvenar-replay " + std::to_string(REPLAY_FORMAT_VERSION)) return true;
            if (w.size() == 2 && w[0] == "tolvenar-replay") {
                *why = "this is replay format version " + Shown(w[1]) + "; this program reads version " +
                       std::to_string(REPLAY_FORMAT_VERSION);
            } else {
                *why = "not a Tolvenar replay: it starts with " + Shown(line) + ", not 'tolvenar-replay " +
                       std::to_string(REPLAY_FORMAT_VERSION) + "'";
            }
            return false;
        case 2:
            if (w.size() != 2 || w[0] != "program" || w[1].size() > 40) {
                *why = "the second line must be 'program VERSION', not " + Shown(line);
                return false;
            }
            // The version must be printable ASCII without spaces, at most 40 characters.
            for (char c : w[1]) {
                if (c < 0x21 || c > 0x7E) {
                    *why = "the second line must be 'program VERSION', not " + Shown(line);
                    return false;
                }
            }
            r->program = w[1];
            return true;
        case 3: {
            int64_t seed;
            if (w.size() != 2 || w[0] != "seed" || !ParseDigits(w[1], 10, &seed) || seed > UINT32_MAX) {
                *why = "the third line must be 'seed N' with N from 0 to 4294967295, not " + Shown(line);
                return false;
            }
            r->seed = static_cast<uint32_t>(seed);
            return true;
        }
        default: {
            int64_t score;
            // The sign is split off so that the digits parse as a magnitude: "-5" gives 5 and then
            // -5. The negative bound is -INT32_MIN, 2147483648, so INT32_MIN itself is accepted,
            // and a lone "-" leaves no digits and is refused.
            const bool negative = w.size() == 2 && !w[1].empty() && w[1][0] == '-';
            if (w.size() != 2 || w[0] != "highscore" || !ParseDigits(negative ? w[1].substr(1) : w[1], 10, &score) ||
                score > (negative ? -int64_t{INT32_MIN} : int64_t{INT32_MAX})) {
                *why = "the fourth line must be 'highscore N' with N a 32-bit whole number, not " + Shown(line);
                return false;
            }
            r->highScore = static_cast<int32_t>(negative ? -score : score);
            return true;
        }
        }
    }

    bool Event(const std::string& line, std::string* why) {
        if (r->ended) {
            *why = "nothing may follow the end line";
            return false;
        }
        const std::vector<std::string> w = Words(line);
        int64_t period;
        // Every event line starts with a period in digits and a word.
        if (w.size() < 2 || !AllDigits(w[0])) {
            *why = line.empty() ? "an empty line" : "not an event: " + Shown(line) + " (an event is 'PERIOD WORD ...')";
            return false;
        }
        if (!ParseDigits(w[0], MAX_PERIOD_DIGITS, &period)) {
            *why = "the period " + Shown(w[0]) + " is too large (at most " + std::to_string(MAX_PERIOD_DIGITS) + " digits)";
            return false;
        }
        const std::string& word = w[1];
        if (stateSeen && word != "end") {
            *why = "the state line must be followed by the end line";
            return false;
        }
        // Starts as a check, the kind a digest line keeps; the other words change the kind below.
        ReplayEvent e{period, ReplayEventKind::Check, 0, 0};
        // For a step, the clock must stand where the step began: "100 step 5" needs the lines
        // above to end at or before period 95.
        int64_t start = period;  // where the clock must be before this line
        if (word == "down" || word == "up") {
            int vk;
            if (w.size() != 3 || !ParseReplayKey(w[2], &vk)) {
                *why = word + " needs one key (enter, space, left, right, up, down, escape or 0-255), not " + Shown(line);
                return false;
            }
            e.kind = word == "down" ? ReplayEventKind::KeyDown : ReplayEventKind::KeyUp;
            e.value = vk;
        } else if (word == "dismiss") {
            if (w.size() != 2) {
                *why = "dismiss takes nothing after it";
                return false;
            }
            e.kind = ReplayEventKind::Dismiss;
        } else if (word == "step") {
            // Single steps are never written, so a step covers at least 2 periods, and no more
            // than its own period, which would make it start before period 0.
            if (w.size() != 3 || !ParseDigits(w[2], MAX_PERIOD_DIGITS, &e.value) || e.value < 2 || e.value > period) {
                *why = "step needs the periods it covered, 2 to its own period, not " + Shown(line);
                return false;
            }
            e.kind = ReplayEventKind::Step;
            start = period - e.value;
        } else if (word == "digest") {
            if (w.size() != 3 || !ParseDigestText(w[2], &e.digest)) {
                *why = "digest needs 16 lower-case hex digits, not " + Shown(line);
                return false;
            }
        } else if (word == "state") {
            std::set<std::string> names;
            for (size_t i = 2; i < w.size(); i++) {
                if (!CheckStateItem(w[i], names, why)) return false;
            }
            stateSeen = true;
            statePeriod = period;
            // The text after the first "state " is kept as written; the period comes first on the
            // line, so that first "state" is the word. "40 state a=1 b=2" keeps "a=1 b=2", and a
            // state with no items keeps "".
            const size_t at = line.find("state") + 5;
            r->endState = at < line.size() ? line.substr(at + 1) : "";
        } else if (word == "end") {
            uint64_t digest;
            // The end line must follow a state line at the same period, which matches how
            // RecordFinish writes the two together.
            if (!stateSeen || w.size() != 3 || !ParseDigestText(w[2], &digest) || period != statePeriod) {
                *why = !stateSeen ? "the end line must follow a state line"
                                  : "the end line must be 'PERIOD end DIGEST' at the state line's period";
                return false;
            }
            r->ended = true;
            r->endDigest = digest;
        } else {
            *why = "unknown event " + Shown(word);
            return false;
        }
        // Periods may repeat, since several events can fall in one period, but never decrease.
        if (start < clock) {
            *why = word == "step" ? "a step of " + std::to_string(e.value) + " periods to period " + std::to_string(period) +
                                        " would start before period " + std::to_string(clock) + " of the lines above"
                                  : "period " + std::to_string(period) + " follows period " + std::to_string(clock) +
                                        ": periods never go back";
            return false;
        }
        clock = period;
        r->endPeriod = period;
        // The state and end lines are kept in endState and endDigest, not among the events that
        // playback applies.
        if (word != "state" && word != "end") r->events.push_back(e);
        return true;
    }
};

}  // namespace

// ---- input ----

void InputKeyDown(int virtualKey) {
    // During playback live keys are dropped, so only recorded input reaches the game. While
    // recording, each key is written before the game acts on it.
    if (mode == Mode::Playing) return;
    if (mode == Mode::Recording) WriteKey("down", virtualKey);
    OnKeyDown(virtualKey);
}

void InputKeyUp(int virtualKey) {
    if (mode == Mode::Playing) return;
    if (mode == Mode::Recording) WriteKey("up", virtualKey);
    OnKeyUp(virtualKey);
}

void InputNoticeClosed() {
    // A dismiss with no notice open is neither recorded nor applied, so a recording never holds
    // one.
    if (mode == Mode::Playing || !gameNoticeOpen) return;
    if (mode == Mode::Recording) WriteEvent("dismiss", "");
    GameClockNoticeClosed();
}

// Called after each clock step with the periods before and after it. The clock has already moved,
// so the lines carry the new period. Single steps are implicit in the periods of later lines; only
// a jump over several periods needs a step line, such as "20 step 5". A digest is written whenever
// the step crosses a multiple of REPLAY_CHECK_PERIODS, once per step even when the step crosses
// more than one.
void ReplayClockStepped(int64_t fromPeriod, int64_t toPeriod) {
    if (mode != Mode::Recording) return;
    char text[24];
    if (toPeriod - fromPeriod != 1) {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(toPeriod - fromPeriod));
        WriteEvent("step", text);
    }
    if (toPeriod / REPLAY_CHECK_PERIODS > fromPeriod / REPLAY_CHECK_PERIODS) {
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(StateDigest()));
        WriteEvent("digest", text);
    }
}

// ---- recording ----

bool RecordStart(const char* path, const char* program, std::string* error) {
    // Playback replays input from period 0 with the recorded seed, so a recording that began later
    // could not be played back.
    if (mode != Mode::Off || GameClockPeriod() != 0) {
        *error = "a recording starts with the game, before its first step";
        return false;
    }
    // Binary: the same bytes on every system, with no carriage returns.
    out = std::fopen(path, "wb");
    if (out == nullptr) {
        *error = std::string("cannot write the recording ") + path + ": " + std::strerror(errno);
        return false;
    }
    char header[160];
    // The seed written is the random state as it stands now, which ReplayPlayStart restores with
    // SeedRandom before playback.
    std::snprintf(header, sizeof header, "tolvenar-replay %d\nprogram %s\nseed %u\nhighscore %d\n", REPLAY_FORMAT_VERSION,
                  TOLVENAR_VERSION, RandomState(), game.highScore);
    errno = 0;
    if (std::fputs(header, out) < 0 || std::fflush(out) != 0) {
        *error = std::string("cannot write the recording ") + path + ": " + std::strerror(errno != 0 ? errno : EIO);
        std::fclose(out);
        out = nullptr;
        return false;
    }
    outPath = path;
    programName = program;
    mode = Mode::Recording;
    return true;
}

void RecordFinish() {
    if (mode != Mode::Recording) return;
    // The period and state are taken before the write, so the state line, the end line and the
    // digest all describe the same moment.
    const std::string period = std::to_string(GameClockPeriod());
    const std::string state = StateLine();
    // One write, so that the end never comes without its state.
    const std::string end = period + " state" + (state.empty() ? "" : " ") + state + "\n" + period + " end " +
                            DigestText(StateDigest()) + "\n";
    WriteText(end.c_str());
    if (out != nullptr && std::fclose(out) != 0) {
        out = nullptr;
        StopRecording(std::strerror(errno));
    }
    out = nullptr;
    mode = Mode::Off;
}

bool Recording() {
    return mode == Mode::Recording;
}

// ---- the file ----

bool ReplayParse(const std::string& text, Replay* replay, std::string* error) {
    *replay = Replay{};
    // The replay is reset first, so a failed parse leaves no fields from an earlier file.
    Parser p{replay};
    if (text.empty()) {
        *error = "the file is empty, not a Tolvenar replay";
        return false;
    }
    int n = 0;
    size_t at = 0;
    // Every line must end in a newline; a last line without one is refused as cut off, which is
    // how a recording torn mid-write is told apart.
    while (at < text.size()) {
        n++;
        const size_t newline = text.find('\n', at);
        if (newline == std::string::npos) {
            *error = "line " + std::to_string(n) + " is cut off: the file ends in the middle of it";
            return false;
        }
        std::string line = text.substr(at, newline - at);
        at = newline + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();  // a copy that went through Windows
        std::string why;
        if (!(n <= 4 ? p.Header(n, line, &why) : p.Event(line, &why))) {
            *error = "line " + std::to_string(n) + ": " + why;
            return false;
        }
    }
    // A file of fewer than four complete lines stops inside the header.
    if (n < 4) {
        *error = "the file ends after line " + std::to_string(n) + ", inside the header (tolvenar-replay, program, seed, highscore)";
        return false;
    }
    return true;
}

bool ReplayLoad(const char* path, Replay* replay, std::string* error) {
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        *error = std::string("cannot open ") + path + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    char buf[1 << 16];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() <= MAX_FILE_BYTES) text.append(buf, got);
    const bool failed = std::ferror(f) != 0;
    // errno is saved before fclose, which may change it.
    const int err = errno;
    std::fclose(f);
    if (failed) {
        *error = std::string("cannot read ") + path + ": " + std::strerror(err);
        return false;
    }
    if (text.size() > MAX_FILE_BYTES) {
        *error = std::string(path) + " is larger than 1 GiB, too large for a recording";
        return false;
    }
    if (!ReplayParse(text, replay, error)) {
        *error = std::string(path) + ": " + *error;
        return false;
    }
    return true;
}

// ---- playback ----

void ReplayPlayStart(const Replay& replay) {
    // Only the pointer is kept, so the replay must stay alive until playback ends. The seed and
    // high score are restored so that the game starts where the recording started.
    playing = &replay;
    next = 0;
    checksMatched = 0;
    lastGoodCheck = 0;
    firstBadCheck = -1;
    firstStray = -1;
    strayWhat.clear();
    mode = Mode::Playing;
    SeedRandom(replay.seed);
    game.highScore = replay.highScore;
}

bool ReplayPlaying() {
    return mode == Mode::Playing;
}

void ReplaySetTrace(void (*t)(ReplayEventKind kind, int64_t value)) {
    trace = t;
}

// Advances the game up to `period`, applying each event once the clock reaches it; true while the
// recording has more to play. With events "10 down enter" and "20 step 5" and a `period` of 17,
// the clock steps singly to 10, the key goes in, then it steps singly to 15 and stops there: the
// step to 20 lies past 17 and is left for a later call.
bool ReplayPlayTo(int64_t period) {
    if (playing == nullptr) return false;
    const std::vector<ReplayEvent>& events = playing->events;
    while (next < events.size()) {
        const ReplayEvent& e = events[next];
        // A step over several periods is taken whole, or not yet.
        const int64_t start = e.kind == ReplayEventKind::Step ? e.period - e.value : e.period;
        StepSinglyTo(period < start ? period : start);
        if (e.period > period) return true;
        // A step line is taken in one StepOnce, so the clock jumps as it did when recorded; Apply
        // then does nothing for it.
        if (e.kind == ReplayEventKind::Step) StepOnce(e.period, e.value);
        Apply(e);
        next++;
    }
    // With the events used up, the clock runs on no further than the last recorded period.
    StepSinglyTo(period < playing->endPeriod ? period : playing->endPeriod);
    return GameClockPeriod() < playing->endPeriod;
}

// Needs ReplayPlayStart to have set `playing`. A recording with no end line gives NoEnd, or
// Differs if anything differed on the way. Otherwise the end state is checked against the state
// line first, for a readable difference, then against the end digest, and only then are
// differences on the way reported. A different program version is only noted.
ReplayResult ReplayFinish() {
    const Replay& r = *playing;
    const std::string at = "period " + std::to_string(r.endPeriod) + " (" + PlayTime(r.endPeriod) + " of play)";
    const std::string parted = firstBadCheck < 0 ? ""
                                                 : "the states parted between periods " + std::to_string(lastGoodCheck) +
                                                       " and " + std::to_string(firstBadCheck);
    const std::string stray =
        firstStray < 0 ? "" : "at period " + std::to_string(firstStray) + " the recording has " + strayWhat;
    std::string notes;
    for (const std::string& note : {parted, stray}) {
        if (!note.empty()) notes += "; " + note;
    }
    if (r.program != TOLVENAR_VERSION) notes += "; recorded by tolvenar " + r.program + ", this is " TOLVENAR_VERSION;

    if (!r.ended) {
        if (firstBadCheck >= 0 || firstStray >= 0) {
            return {ReplayVerdict::Differs, "the recording has no end line, and it differs before " + at + notes};
        }
        return {ReplayVerdict::NoEnd, "the recording has no end line (it was cut off); played to its last line, " + at +
                                          ", where " + std::to_string(checksMatched) + " digests matched" + notes};
    }
    const uint64_t digest = StateDigest();
    std::string difference;
    if (!StateMatchesLine(r.endState, &difference)) {
        return {ReplayVerdict::Differs, "the replay differs at the end, " + at + ": " + difference + notes};
    }
    if (digest != r.endDigest) {
        return {ReplayVerdict::Differs, "the replay differs at the end, " + at +
                                            ": every value matches the state line, but the digest is " +
                                            DigestText(digest) + ", not " + DigestText(r.endDigest) + notes};
    }
    if (firstBadCheck >= 0 || firstStray >= 0) {
        return {ReplayVerdict::Differs, "the replay differs on the way, though it ends in the recorded state at " + at + notes};
    }
    return {ReplayVerdict::Match, "the replay matches: " + at + ", digest " + DigestText(digest)};
}

// ---- keys ----

std::string ReplayKeyName(int virtualKey) {
    // Named keys read back as their names, others as their decimal code.
    const char* name = KeyName(virtualKey);
    return name[0] != '\0' ? name : std::to_string(virtualKey);
}

// Names are tried first, so "up" is a key name. A number may have up to three digits, leading
// zeros allowed ("007" gives 7), and must not exceed 255.
bool ParseReplayKey(const std::string& text, int* virtualKey) {
    for (const auto& k : kKeyNames) {
        if (text == k.name) {
            *virtualKey = k.code;
            return true;
        }
    }
    int64_t code;
    if (!ParseDigits(text, 3, &code) || code > 255) return false;
    *virtualKey = static_cast<int>(code);
    return true;
}
