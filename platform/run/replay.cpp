// SPDX-License-Identifier: MIT
#include "replay.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>

#include "drive.h"
#include "platform.h"
#include "state_digest.h"

#ifndef TOLVENAR_VERSION
// The version written into a recording's program line, and compared with it when playback
// finishes.
#define TOLVENAR_VERSION "unknown"
#endif

namespace {

// The game's keys by name, from the one key table.
const struct {
    const char* name;
    int code;
} kKeyNames[] = {
#define KEY_NAME(code, name, sdl, web) {name, code},
    GAME_KEYS(KEY_NAME)
#undef KEY_NAME
};

// The name of a key in a recording, or "" for one written as its code.
const char* KeyName(int virtualKey) {
    // A code listed with a null name counts as unnamed, so it is written as its number.
    for (const auto& k : kKeyNames) {
        if (k.code == virtualKey) return k.name != nullptr ? k.name : "";
    }
    return "";
}

enum class Mode { Off, Recording, Playing };
// RecordStart refuses to begin unless this is Off; ReplayPlayStart sets Playing and ReplayFinish
// sets Off.
Mode mode = Mode::Off;

// RoomFor reports one of these messages when it ends a recording; kTooLong also names the limit
// when a period is past it during reading.
const char* const kTooLong = "a recording holds at most 24 hours of play (5529600 periods)";
const char* const kTooLarge = "a recording holds at most 64 MiB";

// ---- recording ----
FILE* out = nullptr;
std::string outPath;
std::string programName;
// Counts the header and each line written to the file; RoomFor compares it against kRecordBudget.
int64_t written = 0;  // bytes
// Set when a recording ended before the game did. RecordFinish reports it and then clears it.
bool stoppedEarly = false;
// Room kept for the lines a step writes after the check and for the closing
// state line, so that the file stays within what a replay reads.
constexpr int64_t kRecordBudget = REPLAY_MAX_FILE_BYTES - 2 * REPLAY_MAX_LINE_BYTES;

void RecordKey(void*, int key, bool down);
void RecordDismissal(void*);
void RecordStepping(void*, int64_t fromPeriod, int64_t toPeriod);
void RecordStepped(void*, int64_t fromPeriod, int64_t toPeriod);

// What the recorder hears from the game: what reached the controls, the
// dismissal of the notice, each step of the clock.
GameObserver recorder = [] {
    // Built once at start-up; its address is what AddObserver and RemoveObserver are given.
    GameObserver o;
    o.controlKey = RecordKey;
    o.noticeDismissed = RecordDismissal;
    o.stepping = RecordStepping;
    o.stepped = RecordStepped;
    return o;
}();

void Say(const char* why) {
    const int64_t period = GameClockPeriod();
    std::fprintf(stderr, "%s: the recording %s stops at period %lld (%s of play): %s; the game goes on unrecorded\n",
                 programName.c_str(), outPath.c_str(), static_cast<long long>(period), ReplayPlayTime(period).c_str(),
                 why);
}

void StopRecording(const char* reason) {
    // The file is closed and the observer removed, so later game events write nothing, and
    // RecordFinish will report the recording as not whole.
    Say((std::string("it cannot be written (") + reason + ")").c_str());
    if (out != nullptr) std::fclose(out);
    out = nullptr;
    mode = Mode::Off;
    RemoveObserver(&recorder);
    stoppedEarly = true;
}

// Every line goes out at once, so that a program killed mid-game leaves a
// recording that plays up to its last line; a line a failed write cut off
// is left out when it is played.
void WriteText(const char* text) {
    if (out == nullptr) return;
    // errno is cleared first, so that a failure that sets no errno is reported as "write error".
    errno = 0;
    if (std::fputs(text, out) < 0 || std::fflush(out) != 0) {
        StopRecording(errno != 0 ? std::strerror(errno) : "write error");
        return;
    }
    // Only text that reached the file is counted, so RoomFor sees the file's true size.
    written += static_cast<int64_t>(std::strlen(text));
}

// The final state and its digest, written in one go so that the end never
// comes without its state.
std::string EndText() {
    const std::string period = std::to_string(GameClockPeriod());
    const std::string state = StateLine();
    // For example, at period 640 this gives "640 state NAME=VALUE ...\n640 end DIGEST\n". With an
    // empty state line the word "state" stands alone.
    return period + " state" + (state.empty() ? "" : " ") + state + "\n" + period + " end " +
           DigestText(StateDigest()) + "\n";
}

void WriteEnd() {
    WriteText(EndText().c_str());
}

void CloseRecording() {
    // A failed close is reported through StopRecording. out is cleared first, so StopRecording
    // does not close the file a second time.
    if (out != nullptr && std::fclose(out) != 0) {
        out = nullptr;
        StopRecording(std::strerror(errno));
    }
    out = nullptr;
    mode = Mode::Off;
    RemoveObserver(&recorder);
}

// A recording that would grow past what a replay reads ends before it does,
// whole, and the game goes on. False when there is no recording (any more).
bool RoomFor(int64_t toPeriod) {
    if (mode != Mode::Recording) return false;
    // Checked before a line is written. The budget leaves room for two more lines, so a step's
    // lines and the end still fit within REPLAY_MAX_FILE_BYTES.
    if (toPeriod <= REPLAY_MAX_PERIODS && written <= kRecordBudget) return true;
    Say(toPeriod > REPLAY_MAX_PERIODS ? kTooLong : kTooLarge);
    stoppedEarly = true;
    // The end is written before closing, so a recording stopped early still plays and checks as a
    // whole one.
    WriteEnd();
    CloseRecording();
    return false;
}

// Written from the game loop: no allocation.
void WriteEvent(const char* event, const char* argument) {
    char line[96];
    // For example "128 down space\n", or "128 dismiss\n" when the argument is empty.
    std::snprintf(line, sizeof line, "%lld %s%s%s\n", static_cast<long long>(GameClockPeriod()), event,
                  argument[0] == '\0' ? "" : " ", argument);
    WriteText(line);
}

void WriteKey(const char* event, int virtualKey) {
    char name[16];
    // A name longer than 15 characters is cut to fit; an unnamed key falls back to its decimal
    // code.
    std::snprintf(name, sizeof name, "%s", KeyName(virtualKey));
    if (name[0] == '\0') std::snprintf(name, sizeof name, "%d", virtualKey);
    WriteEvent(event, name);
}

// ---- reading a recording, a line at a time ----

// Text from the file in a message: printable, and cut short.
std::string Shown(std::string_view text) {
    constexpr size_t kShown = 40;
    std::string shown = "'";
    // Only the first 40 bytes are shown, with "..." marking more. Control bytes, bytes from 0x7F
    // up and backslashes become \xNN, so the message stays one printable line.
    for (size_t i = 0; i < text.size() && i < kShown; i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c >= 0x7F || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            shown += buf;
        } else {
            shown += static_cast<char>(c);
        }
    }
    shown += text.size() > kShown ? "...'" : "'";
    return shown;
}

enum class Read { Line, Cut, End, Failed };

// Reads lines within the limits, so that neither a huge file nor an endless
// line (/dev/zero) is ever held: the memory is this buffer and one line.
struct LineReader {
    FILE* file = nullptr;
    int64_t bytes = 0;   // read so far
    int64_t number = 0;  // of the line last read
    // at and length bound the part of buf not yet taken into a line.
    size_t at = 0;
    size_t length = 0;
    char buf[1 << 16];

    void Start(FILE* f) {
        file = f;
        bytes = number = 0;
        at = length = 0;
    }

    // The next line into `line`, without its newline (nor a carriage return
    // before it): Line; Cut for a last line the file ends inside; End; or
    // Failed with the reason.
    Read Next(std::string& line, std::string* why) {
        line.clear();
        // number counts the lines asked for, so on End it is one past the last line; the error
        // message uses number - 1 for that reason.
        number++;
        for (;;) {
            if (at == length) {
                errno = 0;
                length = std::fread(buf, 1, sizeof buf, file);
                at = 0;
                // fread returning 0 means either end of file or an error, and ferror tells which.
                if (length == 0) {
                    if (std::ferror(file)) {
                        *why = "cannot read it after line " + std::to_string(number - 1) + ": " +
                               std::strerror(errno != 0 ? errno : EIO);
                        return Read::Failed;
                    }
                    // Text that the file ends inside, with no newline after it, comes back as a
                    // cut line.
                    return line.empty() ? Read::End : Read::Cut;
                }
            }
            const char* from = buf + at;
            const char* newline = static_cast<const char*>(std::memchr(from, '\n', length - at));
            // take includes the newline when one is found. Otherwise it is the rest of the buffer,
            // and the loop goes on after refilling it.
            const size_t take = newline != nullptr ? static_cast<size_t>(newline - from) + 1 : length - at;
            bytes += static_cast<int64_t>(take);
            // The running total, newlines included, is checked before appending, so nothing past
            // the file limit is ever kept.
            if (bytes > REPLAY_MAX_FILE_BYTES) {
                *why = "the file is larger than 64 MiB, the most a recording may hold";
                return Read::Failed;
            }
            if (static_cast<int64_t>(line.size() + take) > REPLAY_MAX_LINE_BYTES) {
                *why = "line " + std::to_string(number) + " is longer than 1 MiB, which no line of a recording comes near";
                return Read::Failed;
            }
            line.append(from, newline != nullptr ? take - 1 : take);
            at += take;
            if (newline != nullptr) {
                // The carriage return is removed after the line is complete, so a "\r\n" split
                // across two buffer fills is handled the same.
                if (!line.empty() && line.back() == '\r') line.pop_back();  // a copy that went through Windows
                return Read::Line;
            }
        }
    }
};

// The words of a line, split at each space as the recorder writes them (two
// spaces make an empty word); the first three, and how many there are.
struct Words {
    // Only the first three words are kept, as views into the line. count goes on past three, so
    // callers can refuse extra words.
    std::string_view w[3];
    size_t count = 0;
};

Words Split(std::string_view line) {
    Words words;
    size_t at = 0;
    for (;;) {
        const size_t space = line.find(' ', at);
        // "12 down space" gives "12", "down", "space" and a count of 3. "12  x" gives an empty
        // second word and a count of 3.
        if (words.count < 3) words.w[words.count] = line.substr(at, space == std::string_view::npos ? space : space - at);
        words.count++;
        if (space == std::string_view::npos) return words;
        at = space + 1;
    }
}

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// A whole number of at most `digits` digits, no sign.
bool ParseDigits(std::string_view s, int digits, int64_t* v) {
    // The length is bounded before any arithmetic, so n cannot overflow; callers pass 3, 10 or 12.
    if (!AllDigits(s) || s.size() > static_cast<size_t>(digits)) return false;
    int64_t n = 0;
    for (char c : s) n = n * 10 + (c - '0');
    *v = n;
    return true;
}

bool ParseDigest(std::string_view s, uint64_t* digest) {
    // Exactly 16 lower-case hex digits, most significant first: "00000000000000ff" gives 255.
    // Upper case is refused.
    if (s.size() != 16) return false;
    uint64_t d = 0;
    for (char c : s) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit && !(c >= 'a' && c <= 'f')) return false;
        d = d << 4 | static_cast<uint64_t>(digit ? c - '0' : c - 'a' + 10);
    }
    *digest = d;
    return true;
}

bool KeyFromText(std::string_view text, int* virtualKey) {
    for (const auto& k : kKeyNames) {
        // A key name is matched first; anything else must be a decimal code of at most three
        // digits, from 0 to 255.
        if (k.name != nullptr && text == k.name) {
            *virtualKey = k.code;
            return true;
        }
    }
    int64_t code;
    if (!ParseDigits(text, 3, &code) || code > 255) return false;
    *virtualKey = static_cast<int>(code);
    return true;
}

// Characters allowed in a state item's name; the brackets let a name carry an index, such as a[3].
bool NameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '[' || c == ']';
}

bool ValueChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

// One state item, name=value; false with the reason.
bool CheckStateItem(std::string_view item, std::set<std::string, std::less<>>& names, std::string* why) {
    const size_t eq = item.find('=');
    // Refuses an item with no '=', an empty name or an empty value.
    if (eq == std::string_view::npos || eq == 0 || eq + 1 == item.size()) {
        *why = "the state holds " + Shown(item) + " where NAME=VALUE belongs";
        return false;
    }
    for (size_t i = 0; i < item.size(); i++) {
        // Characters before the first '=' must be name characters and those after it value
        // characters, so a second '=' fails.
        if (i != eq && !(i < eq ? NameChar(item[i]) : ValueChar(item[i]))) {
            *why = "the state holds " + Shown(item) + " where NAME=VALUE belongs";
            return false;
        }
    }
    // names holds the names already seen on this line, so a repeated name is refused.
    if (!names.emplace(item.substr(0, eq)).second) {
        *why = "the state names " + std::string(item.substr(0, eq)) + " twice";
        return false;
    }
    return true;
}

// The items after "state ", each NAME=VALUE, one space apart.
bool CheckState(std::string_view items, std::string* why) {
    std::set<std::string, std::less<>> names;
    for (;;) {
        const size_t space = items.find(' ');
        // items.substr(0, npos) is the last item. A double space, or a trailing one, yields an
        // empty item, which CheckStateItem refuses.
        if (!CheckStateItem(items.substr(0, space), names, why)) return false;
        if (space == std::string_view::npos) return true;
        items.remove_prefix(space + 1);
    }
}

bool Header(int n, std::string_view line, Replay* r, std::string* why) {
    const Words w = Split(line);
    switch (n) {
    case 1:
        if (line == "tolvenar-replay " + std::to_string(REPLAY_FORMAT_VERSION)) return true;
        if (w.count == 2 && w.w[0] == "tolvenar-replay") {
            *why = "this is replay format version " + Shown(w.w[1]) + "; this program reads version " +
                   std::to_string(REPLAY_FORMAT_VERSION);
        } else {
            *why = "not a Tolvenar replay: it starts with " + Shown(line) + ", not 'tolvenar-replay " +
                   std::to_string(REPLAY_FORMAT_VERSION) + "'";
        }
        return false;
    case 2:
        // The version must be at most 40 characters, all printable ASCII with no spaces.
        if (w.count != 2 || w.w[0] != "program" || w.w[1].size() > 40) {
            *why = "the second line must be 'program VERSION', not " + Shown(line);
            return false;
        }
        for (char c : w.w[1]) {
            if (c < 0x21 || c > 0x7E) {
                *why = "the second line must be 'program VERSION', not " + Shown(line);
                return false;
            }
        }
        r->program = w.w[1];
        return true;
    case 3: {
        int64_t seed;
        // At most ten digits are read, and the value is then checked against UINT32_MAX, so
        // 4294967296 is refused.
        if (w.count != 2 || w.w[0] != "seed" || !ParseDigits(w.w[1], 10, &seed) || seed > UINT32_MAX) {
            *why = "the third line must be 'seed N' with N from 0 to 4294967295, not " + Shown(line);
            return false;
        }
        r->seed = static_cast<uint32_t>(seed);
        return true;
    }
    default: {
        int64_t score;
        const std::string_view text = w.count == 2 ? w.w[1] : std::string_view();
        const bool negative = !text.empty() && text[0] == '-';
        if (w.count != 2 || w.w[0] != "highscore" || !ParseDigits(negative ? text.substr(1) : text, 10, &score) ||
            score > (negative ? -int64_t{INT32_MIN} : int64_t{INT32_MAX})) {
            *why = "the fourth line must be 'highscore N' with N a 32-bit whole number, not " + Shown(line);
            return false;
        }
        r->highScore = static_cast<int32_t>(negative ? -score : score);
        return true;
    }
    }
}

enum class LineKind { Event, State, End, Bad };

// The lines after the header, in order: where the recording's clock is, and
// whether its state line came. The events allocate nothing.
struct EventParser {
    // clock is the period of the last line accepted. statePeriod is that of the state line, which
    // the end line must repeat.
    int64_t clock = 0;
    bool stateSeen = false;
    bool ended = false;
    int64_t statePeriod = 0;

    LineKind Parse(std::string_view line, ReplayEvent* e, uint64_t* endDigest, std::string* why) {
        if (ended) {
            *why = "nothing may follow the end line";
            return LineKind::Bad;
        }
        const Words w = Split(line);
        // Every line after the header must start with a period in digits followed by a word.
        if (w.count < 2 || !AllDigits(w.w[0])) {
            *why = line.empty() ? "an empty line" : "not an event: " + Shown(line) + " (an event is 'PERIOD WORD ...')";
            return LineKind::Bad;
        }
        int64_t period;
        // Twelve digits bound the parse; the period must also be no more than REPLAY_MAX_PERIODS.
        if (!ParseDigits(w.w[0], 12, &period) || period > REPLAY_MAX_PERIODS) {
            *why = "period " + Shown(w.w[0]) + " is past the limit: " + kTooLong;
            return LineKind::Bad;
        }
        const std::string_view word = w.w[1];
        if (stateSeen && word != "end") {
            *why = "the state line must be followed by the end line";
            return LineKind::Bad;
        }
        *e = ReplayEvent{period, ReplayEventKind::Check, 0, 0};
        LineKind kind = LineKind::Event;
        int64_t start = period;  // where the clock must be before this line
        if (word == "down" || word == "up") {
            int vk;
            if (w.count != 3 || !KeyFromText(w.w[2], &vk)) {
                *why = std::string(word) + " needs one key (enter, space, left, right, up, down, escape or 0-255), not " +
                       Shown(line);
                return LineKind::Bad;
            }
            e->kind = word == "down" ? ReplayEventKind::KeyDown : ReplayEventKind::KeyUp;
            e->value = vk;
        } else if (word == "dismiss") {
            if (w.count != 2) {
                *why = "dismiss takes nothing after it";
                return LineKind::Bad;
            }
            e->kind = ReplayEventKind::Dismiss;
        } else if (word == "step") {
            // The count must be at least 2, since the recorder writes no line for a one-period
            // step, and no more than the line's own period. For example, "100 step 5" starts at
            // 95.
            if (w.count != 3 || !ParseDigits(w.w[2], 12, &e->value) || e->value < 2 || e->value > period) {
                *why = "step needs the periods it covered, 2 to its own period, not " + Shown(line);
                return LineKind::Bad;
            }
            e->kind = ReplayEventKind::Step;
            start = period - e->value;
        } else if (word == "digest") {
            if (w.count != 3 || !ParseDigest(w.w[2], &e->digest)) {
                *why = "digest needs 16 lower-case hex digits, not " + Shown(line);
                return LineKind::Bad;
            }
        } else if (word == "state") {
            // The state items themselves are checked by ReplayLoad with CheckState, not here.
            stateSeen = true;
            statePeriod = period;
            kind = LineKind::State;
        } else if (word == "end") {
            if (!stateSeen || w.count != 3 || !ParseDigest(w.w[2], endDigest) || period != statePeriod) {
                *why = !stateSeen ? "the end line must follow a state line"
                                  : "the end line must be 'PERIOD end DIGEST' at the state line's period";
                return LineKind::Bad;
            }
            ended = true;
            kind = LineKind::End;
        } else {
            *why = "unknown event " + Shown(word);
            return LineKind::Bad;
        }
        // A step is checked by its start and every other line by its own period. After a line at
        // 100, "98 down x" is refused, and so is "103 step 5", which would start at 98.
        if (start < clock) {
            *why = word == "step" ? "a step of " + std::to_string(e->value) + " periods to period " + std::to_string(period) +
                                        " would start before period " + std::to_string(clock) + " of the lines above"
                                  : "period " + std::to_string(period) + " follows period " + std::to_string(clock) +
                                        ": periods never go back";
            return LineKind::Bad;
        }
        clock = period;
        return kind;
    }
};

// ---- playback ----
Replay* playing = nullptr;
LineReader playReader;
EventParser playParser;
std::string playLine;
// pending holds an event read ahead of play; ReplayPlayTo leaves it pending while it lies past the
// target period.
bool havePending = false;  // an event read and not played yet
ReplayEvent pending;
bool eventsDone = false;
std::string playError;  // the file no longer reads as it did when it was loaded

void (*trace)(ReplayEventKind, int64_t, int64_t) = nullptr;
int checksMatched = 0;
// Together with firstBadCheck, this brackets the span of periods in which the replay left the
// recording.
int64_t lastGoodCheck = 0;   // the period of the last digest that matched
int64_t firstBadCheck = -1;  // the period of the first that did not
int64_t firstStray = -1;     // an input the game could not take as recorded
std::string strayWhat;

void Trace(ReplayEventKind kind, int64_t value, int64_t count = 1) {
    // A run that moved no periods (count 0) reports nothing.
    if (trace != nullptr && count > 0) trace(kind, value, count);
}

void StepOnce(int64_t to, int64_t span) {
    // A recorded step is taken as one jump to its end period, as the recorder saw it happen.
    GameClockStepTo(to);
    Trace(ReplayEventKind::Step, span);
}

// One period at a time, as recorded; a trace learns where the notice opened.
void RunTo(int64_t period) {
    while (GameClockPeriod() < period) {
        const int64_t from = GameClockPeriod();
        GameClockRunTo(period, trace != nullptr);
        if (GameClockPeriod() == from) return;  // the clock's own end
        // Reports one-period steps with how many the run covered: from 10 to 14 gives a count of
        // 4.
        Trace(ReplayEventKind::Step, 1, GameClockPeriod() - from);
    }
}

void Stray(int64_t period, const char* what) {
    // Only the first stray input is kept; its period and description go into the verdict.
    if (firstStray >= 0) return;
    firstStray = period;
    strayWhat = what;
}

void Apply(const ReplayEvent& e) {
    switch (e.kind) {
    case ReplayEventKind::KeyDown:
        // On every backend a press while the notice is open goes to the box.
        if (NoticeOpen()) {
            // The press is not applied. It is noted as a stray, which turns a verdict that would
            // match into Differs.
            Stray(e.period, "a key press while the notice is open");
            return;
        }
        Trace(e.kind, e.value);
        ApplyControlKey(static_cast<int>(e.value), true);
        return;
    case ReplayEventKind::KeyUp:
        // Releases go to the controls whether or not the notice is open.
        Trace(e.kind, e.value);
        ApplyControlKey(static_cast<int>(e.value), false);
        return;
    case ReplayEventKind::Dismiss:
        if (!NoticeOpen()) {
            Stray(e.period, "the notice dismissed while none is open");
            return;
        }
        Trace(e.kind, 0);
        DismissNotice();
        return;
    case ReplayEventKind::Check:
        // Matches are counted only until the first mismatch, so lastGoodCheck stays the last
        // digest that matched before the states parted.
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

void Changed(const std::string& why) {
    // Uses the line number the reader has reached. Setting eventsDone makes NextEvent return false
    // from then on.
    playError = "line " + std::to_string(playReader.number) + ": " + why;
    eventsDone = true;
}

// The next event of the recording into `pending`; false once they are over.
bool NextEvent() {
    if (havePending) return true;
    if (eventsDone) return false;
    std::string why;
    const Read read = playReader.Next(playLine, &why);
    if (read == Read::Failed) {
        Changed(why);
        return false;
    }
    // Lines past the header's 4 plus eventLines are the state and end lines, which are not played.
    // A read that is not a whole line also ends the events.
    const bool last = read != Read::Line || playReader.number > 4 + playing->eventLines;
    uint64_t digest;
    if (!last) {
        const LineKind kind = playParser.Parse(playLine, &pending, &digest, &why);
        // The assignment's value, true, is returned, keeping the event pending until ReplayPlayTo
        // applies it.
        if (kind == LineKind::Event) return havePending = true;
        if (kind == LineKind::Bad) {
            Changed(why);
            return false;
        }
    }
    eventsDone = true;
    if (playReader.number != 5 + playing->eventLines) Changed("it is not the line it was when the recording was read");
    return false;
}

}  // namespace

// ---- what the recorder hears ----

namespace {

void RecordKey(void*, int key, bool down) {
    // RoomFor may end the recording here, in which case the key goes unwritten.
    if (RoomFor(GameClockPeriod())) WriteKey(down ? "down" : "up", key);
}

void RecordDismissal(void*) {
    if (RoomFor(GameClockPeriod())) WriteEvent("dismiss", "");
}

void RecordStepping(void*, int64_t, int64_t toPeriod) {
    // Checked before the step is taken, so a step past either limit ends the recording in the
    // state before it.
    RoomFor(toPeriod);
}

void RecordStepped(void*, int64_t fromPeriod, int64_t toPeriod) {
    // There is no RoomFor here: RecordStepping has already checked this step's end period.
    if (mode != Mode::Recording) return;
    char text[24];
    // A one-period step writes no line; playback runs the periods up to the next line one at a
    // time.
    if (toPeriod - fromPeriod != 1) {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(toPeriod - fromPeriod));
        WriteEvent("step", text);
    }
    // A digest is written whenever the step crosses a multiple of REPLAY_CHECK_PERIODS; a step
    // across several multiples writes only one.
    if (toPeriod / REPLAY_CHECK_PERIODS > fromPeriod / REPLAY_CHECK_PERIODS) {
        // %016llx gives the 16 lower-case hex digits that ParseDigest requires.
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(StateDigest()));
        WriteEvent("digest", text);
    }
}

}  // namespace

// ---- recording ----

bool RecordStart(const char* path, const char* program, std::string* error) {
    // Only at period 0, so the seed and high score in the header describe the game's start.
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
    GameStateView state;
    GameReadState(&state);
    char header[160];
    // The seed is the game's random state as read now; ReplayPlayStart passes it back to
    // SeedRandom.
    std::snprintf(header, sizeof header, "tolvenar-replay %d\nprogram %s\nseed %u\nhighscore %d\n", REPLAY_FORMAT_VERSION,
                  TOLVENAR_VERSION, state.random, state.game->highScore);
    errno = 0;
    if (std::fputs(header, out) < 0 || std::fflush(out) != 0) {
        *error = std::string("cannot write the recording ") + path + ": " + std::strerror(errno != 0 ? errno : EIO);
        // On failure the file is closed and left behind, while mode stays Off, so nothing is
        // recorded.
        std::fclose(out);
        out = nullptr;
        return false;
    }
    outPath = path;
    programName = program;
    // The header counts toward the file size that RoomFor limits.
    written = static_cast<int64_t>(std::strlen(header));
    stoppedEarly = false;
    mode = Mode::Recording;
    AddObserver(&recorder);
    return true;
}

bool RecordFinish() {
    if (mode == Mode::Recording) {
        WriteEnd();
        CloseRecording();
    }
    // True unless the recording ended early; the flag is then reset for the next recording.
    const bool whole = !stoppedEarly;
    stoppedEarly = false;
    return whole;
}

bool Recording() {
    return mode == Mode::Recording;
}

bool RecordSoFar(std::string* text) {
    if (mode != Mode::Recording) return false;
    // Every line has been flushed as it was written.
    FILE* f = std::fopen(outPath.c_str(), "rb");
    if (f == nullptr) return false;
    text->clear();
    char buf[1 << 14];
    // Copies everything written so far, in 16 KiB pieces.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text->append(buf, n);
    const bool read = !std::ferror(f);
    std::fclose(f);
    if (!read) return false;
    *text += EndText();
    return true;
}

// ---- the file ----

Replay::~Replay() {
    // This is the file handed over by ReplayLoad.
    if (file != nullptr) std::fclose(file);
}

bool ReplayLoad(const char* path, Replay* replay, std::string* error) {
    // Static, which keeps the reader's 64 KiB buffer off the stack.
    static LineReader reader;
    // Every field is reset, so nothing from an earlier file survives a failed load.
    if (replay->file != nullptr) std::fclose(replay->file);
    replay->file = nullptr;
    replay->path = path;
    replay->program.clear();
    replay->seed = 0;
    replay->highScore = 0;
    replay->ended = false;
    replay->endPeriod = replay->eventLines = replay->cutLine = 0;
    replay->endDigest = 0;
    replay->endState.clear();
    const std::string named = std::string(path) + ": ";

    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        *error = std::string("cannot open ") + path + ": " + std::strerror(errno);
        return false;
    }
    // A file past the limit is refused before it is read (/dev/zero too).
    if (std::fseek(f, static_cast<long>(REPLAY_MAX_FILE_BYTES), SEEK_SET) == 0 && std::fgetc(f) != EOF) {
        std::fclose(f);
        *error = named + "the file is larger than 64 MiB, the most a recording may hold";
        return false;
    }
    // Clears the end-of-file flag that the size probe may have set, before reading from the start.
    std::clearerr(f);
    // Played, it is read again: what cannot be (a pipe) is copied as it is read.
    FILE* copy = nullptr;
    // A stream that cannot seek back is copied line by line into a temporary file, and that copy
    // is what playback reads.
    if (std::fseek(f, 0, SEEK_SET) != 0) {
        copy = std::tmpfile();
        if (copy == nullptr) {
            *error = named + "it cannot be read twice, and no copy can be made: " + std::strerror(errno);
            std::fclose(f);
            return false;
        }
    }
    // After this point, every failure closes both the file and the copy.
    auto fail = [&](const std::string& why) {
        *error = named + why;
        std::fclose(f);
        if (copy != nullptr) std::fclose(copy);
        return false;
    };

    reader.Start(f);
    EventParser parser;
    std::string line;
    std::string why;
    int64_t whole = 0;  // lines read whole
    bool empty = true;
    for (;;) {
        const Read read = reader.Next(line, &why);
        if (read == Read::Failed) return fail(why);
        if (read == Read::End) break;
        empty = false;
        const int64_t n = reader.number;
        // Remembered before parsing, so that a cut line after the end line is still refused.
        const bool endedBefore = parser.ended;
        ReplayEvent e{};
        uint64_t digest = 0;
        LineKind kind = LineKind::Event;
        if (n <= 4) {
            // Of a header cut short, the first line still tells a file that is no recording at all.
            const bool check = read == Read::Line || n == 1;
            if (check && !Header(static_cast<int>(n), line, replay, &why)) return fail("line " + std::to_string(n) + ": " + why);
        } else {
            kind = parser.Parse(line, &e, &digest, &why);
            // A bad line that the file ends inside is forgiven as a cut line, unless the end line
            // came before it.
            if (kind == LineKind::Bad && (read != Read::Cut || endedBefore)) {
                return fail("line " + std::to_string(n) + ": " + why);
            }
        }
        if (read == Read::Cut) {
            // A line its writer never finished (a killed program, a full
            // disk): left out, and the rest plays.
            if (n > 4) replay->cutLine = n;
            break;
        }
        // whole is the last line read complete; under 4 means the header was not all there.
        whole = n;
        // Only whole lines go into the copy, each with its newline, so a cut last line is absent
        // when the copy is played.
        if (copy != nullptr && (std::fwrite(line.data(), 1, line.size(), copy) != line.size() || std::fputc('\n', copy) == EOF)) {
            return fail(std::string("it cannot be read twice, and no copy can be made: ") + std::strerror(errno));
        }
        if (n <= 4) continue;
        if (kind == LineKind::Event) {
            replay->eventLines++;
            replay->endPeriod = e.period;
        } else if (kind == LineKind::State) {
            replay->endPeriod = e.period;
            // rest starts right after the word "state", whose first occurrence follows the period.
            // substr(1) skips the space after it, so "640 state a=1" gives an endState of "a=1".
            const std::string_view rest = std::string_view(line).substr(line.find("state") + 5);
            if (!rest.empty() && !CheckState(rest.substr(1), &why)) return fail("line " + std::to_string(n) + ": " + why);
            replay->endState = rest.empty() ? "" : std::string(rest.substr(1));
        } else if (kind == LineKind::End) {
            replay->ended = true;
            replay->endDigest = digest;
        }
    }
    if (empty) return fail("the file is empty, not a Tolvenar replay");
    // Names the last complete line, or says that not even the first line was complete.
    if (whole < 4) {
        return fail((whole == 0 ? std::string("the file ends inside its first line") : "the file ends after line " + std::to_string(whole)) +
                    ", inside the header (tolvenar-replay, program, seed, highscore)");
    }
    if (copy != nullptr) {
        std::fclose(f);
        f = copy;
    }
    // fflush writes the copy's buffered lines out before the rewind. The open file is kept in the
    // Replay for playback to read.
    if (std::fflush(f) != 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        return fail(std::string("it cannot be read twice: ") + std::strerror(errno));
    }
    replay->file = f;
    return true;
}

// ---- playback ----

void ReplayPlayStart(Replay& replay) {
    playing = &replay;
    havePending = false;
    eventsDone = false;
    playError.clear();
    playParser = EventParser{};
    // Playback reads the file through its own reader, starting from the top.
    playReader.Start(replay.file);
    if (replay.file == nullptr || std::fseek(replay.file, 0, SEEK_SET) != 0) {
        Changed("it cannot be read again");
    } else {
        // The header was read when it was loaded.
        std::string why;
        // Skips the four header lines, which were checked at load. If any no longer reads as a
        // whole line, the file has changed.
        for (int i = 0; i < 4 && playError.empty(); i++) {
            if (playReader.Next(playLine, &why) != Read::Line) Changed("it is not the line it was when the recording was read");
        }
    }
    checksMatched = 0;
    lastGoodCheck = 0;
    firstBadCheck = -1;
    firstStray = -1;
    strayWhat.clear();
    mode = Mode::Playing;
    // Play starts from the recorded random state and high score, taken from the header.
    SetWatching(true);
    SeedRandom(replay.seed);
    WritableGame().highScore = replay.highScore;
}

void ReplaySetTrace(void (*t)(ReplayEventKind kind, int64_t value, int64_t count)) {
    trace = t;
}

bool ReplayPlayTo(int64_t period) {
    if (playing == nullptr) return false;
    // Each pending event is run up to, then applied, until one lies past the target or the events
    // run out.
    while (NextEvent()) {
        const ReplayEvent& e = pending;
        // A step over several periods is taken whole, or not yet.
        const int64_t start = e.kind == ReplayEventKind::Step ? e.period - e.value : e.period;
        // Runs period by period up to the event's start or the target, whichever comes first. With
        // a target of 50 and "60 step 5" pending, this runs to 50 and returns with the step still
        // pending.
        RunTo(period < start ? period : start);
        // A step that would end past the target is left whole for a later call.
        if (e.period > period) return true;
        if (e.kind == ReplayEventKind::Step) StepOnce(e.period, e.value);
        Apply(e);
        havePending = false;
    }
    if (!playError.empty()) return false;
    // Once the events are over, play goes on to endPeriod, the last period named by an event or
    // state line, but not past the target. The result is true while there is more to play.
    RunTo(period < playing->endPeriod ? period : playing->endPeriod);
    return GameClockPeriod() < playing->endPeriod;
}

int ReplayExitCode(ReplayVerdict verdict) {
    // Bad, and any other verdict, maps to 2.
    return verdict == ReplayVerdict::Match     ? 0
           : verdict == ReplayVerdict::Differs ? 1
           : verdict == ReplayVerdict::NoEnd   ? 3
                                               : 2;
}

ReplayResult ReplayFinish() {
    const Replay& r = *playing;
    mode = Mode::Off;
    if (!playError.empty()) {
        return {ReplayVerdict::Bad, playError + ": the file changed while it was played"};
    }
    const std::string at = "period " + std::to_string(r.endPeriod) + " (" + ReplayPlayTime(r.endPeriod) + " of play)";
    const std::string parted = firstBadCheck < 0 ? ""
                                                 : "the states parted between periods " + std::to_string(lastGoodCheck) +
                                                       " and " + std::to_string(firstBadCheck);
    const std::string stray =
        firstStray < 0 ? "" : "at period " + std::to_string(firstStray) + " the recording has " + strayWhat;
    std::string notes;
    // Notes appear in a fixed order: where the states parted, then the first stray input.
    for (const std::string& note : {parted, stray}) {
        if (!note.empty()) notes += "; " + note;
    }
    // A different program version is noted, but it does not change the verdict.
    if (r.program != TOLVENAR_VERSION) notes += "; recorded by tolvenar " + r.program + ", this is " TOLVENAR_VERSION;

    // Without an end line there is no state to compare, so only the digests on the way and any
    // stray decide between NoEnd and Differs.
    if (!r.ended) {
        const std::string cut =
            r.cutLine == 0 ? "" : "; its last line, line " + std::to_string(r.cutLine) + ", was cut off and left out";
        if (firstBadCheck >= 0 || firstStray >= 0) {
            return {ReplayVerdict::Differs, "the recording has no end line, and it differs before " + at + notes + cut};
        }
        return {ReplayVerdict::NoEnd, "the recording has no end line (it was cut off); played to its last line, " +
                                          at + ", where " + std::to_string(checksMatched) + " digests matched" + notes +
                                          cut};
    }
    const uint64_t digest = StateDigest();
    std::string difference;
    // The named values are compared first, so a difference can be reported by name; the digest
    // then covers whatever the state line does not hold.
    if (!StateMatchesLine(r.endState, &difference)) {
        return {ReplayVerdict::Differs, "the replay differs at the end, " + at + ": " + difference + notes};
    }
    if (digest != r.endDigest) {
        return {ReplayVerdict::Differs, "the replay differs at the end, " + at +
                                            ": every value matches the state line, but the digest is " +
                                            DigestText(digest) + ", not " + DigestText(r.endDigest) + notes};
    }
    // Ending in the recorded state still counts as differing when a check failed or an input
    // strayed.
    if (firstBadCheck >= 0 || firstStray >= 0) {
        return {ReplayVerdict::Differs, "the replay differs on the way, though it ends in the recorded state at " + at + notes};
    }
    return {ReplayVerdict::Match, "the replay matches: " + at + ", digest " + DigestText(digest)};
}

std::string ReplayPlayTime(int64_t periods) {
    // Counts 64 periods to a second, so 5529600 periods is 86400 s, printed as 24:00:00. Under an
    // hour prints M:SS.
    const int64_t seconds = periods / 64;
    char buf[64];
    if (seconds >= 3600) {
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    } else {
        std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    }
    return buf;
}

// ---- keys ----

std::string ReplayKeyName(int virtualKey) {
    const char* name = KeyName(virtualKey);
    // An unnamed key comes back as its decimal code, the same text that WriteKey writes for it.
    return name[0] != '\0' ? name : std::to_string(virtualKey);
}

bool ParseReplayKey(const std::string& text, int* virtualKey) {
    return KeyFromText(text, virtualKey);
}
