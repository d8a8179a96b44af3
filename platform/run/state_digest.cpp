// SPDX-License-Identifier: MIT
#include "state_digest.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "drive.h"
#include "platform.h"

namespace {

// Walks the game's whole state as a flat run of named values and turns it into a digest, a line of
// text, or a check against such a line. A caller's callback is wrapped in a Visitor, and
// VisitRecords and then VisitTimers feed it each value in a fixed order. The records hold the game
// fields, the notice, the random generator and three pools; the timers and the held step come
// after them. Hash folds the values with FNV-1a. StateDigest keeps the records' hash and redoes it
// only when the records change, since through a quiet stretch only the timers move.
struct Visitor {
    void (*visit)(const StateValue&, void*);
    void* context;
};

void Put(const Visitor& v, const char* group, int index, const char* field, int32_t value) {
    v.visit(StateValue{group, index, field, StateKind::Int, value, 0.0}, v.context);
}

void Put(const Visitor& v, const char* group, int index, const char* field, int64_t value) {
    v.visit(StateValue{group, index, field, StateKind::Int, value, 0.0}, v.context);
}

void Put(const Visitor& v, const char* group, int index, const char* field, uint32_t value) {
    // Zero-extended, so a large unsigned value stays positive and prints without a sign.
    v.visit(StateValue{group, index, field, StateKind::Int, int64_t{value}, 0.0}, v.context);
}

void Put(const Visitor& v, const char* group, int index, const char* field, double value) {
    v.visit(StateValue{group, index, field, StateKind::Double, 0, value}, v.context);
}

// Stored as 1 or 0, and Hash mixes only that one byte.
void Put(const Visitor& v, const char* group, int index, const char* field, bool value) {
    v.visit(StateValue{group, index, field, StateKind::Bool, value ? 1 : 0, 0.0}, v.context);
}

// The exact bit pattern, so -0.0 and 0.0 differ, and so do NaNs with different payloads.
uint64_t Bits(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

constexpr uint64_t FNV_OFFSET = 14695981039346656037ull;
constexpr uint64_t FNV_PRIME = 1099511628211ull;

// FNV-1a, one byte at a time from the lowest byte, so the digest does not depend on the host's
// byte order. The integer 1 mixes the byte 1 and then seven zero bytes.
void Hash(const StateValue& v, void* context) {
    uint64_t& h = *static_cast<uint64_t*>(context);
    auto mix = [&h](uint64_t bytes, int count) {
        for (int i = 0; i < count; i++) {
            h ^= (bytes >> (8 * i)) & 0xFF;
            h *= FNV_PRIME;
        }
    };
    switch (v.kind) {
    case StateKind::Int: mix(static_cast<uint64_t>(v.integer), 8); break;
    case StateKind::Double: mix(Bits(v.real), 8); break;
    case StateKind::Bool: mix(static_cast<uint64_t>(v.integer), 1); break;
    }
}

bool IsZero(const StateValue& v) {
    // A double counts as zero only when all its bits are zero, so -0.0 is written on the state
    // line.
    return v.kind == StateKind::Double ? Bits(v.real) == 0 : v.integer == 0;
}

void AppendNonZero(const StateValue& v, void* context) {
    if (IsZero(v)) return;
    std::string& out = *static_cast<std::string*>(context);
    if (!out.empty()) out += ' ';
    out += StateValueName(v);
    out += '=';
    out += StateValueText(v);
}

// The recorded value of a name against the value here.
bool SameValue(const StateValue& v, const std::string& text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (v.kind == StateKind::Double) {
        // strtod, not from_chars: the same on every C++ library.
        char* stop = nullptr;
        const double d = std::strtod(text.c_str(), &stop);
        // Empty text or trailing characters fail; any NaN matches any NaN.
        if (text.empty() || stop != text.c_str() + text.size()) return false;
        return std::isnan(d) ? std::isnan(v.real) : Bits(d) == Bits(v.real);
    }
    int64_t n;
    auto [p, ec] = std::from_chars(begin, end, n);
    // The whole text must be the number: "12x" or "" never match. Bools compare as 0 or 1.
    return ec == std::errc() && p == end && !text.empty() && n == v.integer;
}

struct Comparison {
    std::map<std::string, std::string> recorded;
    std::string difference;
};

void CompareOne(const StateValue& v, void* context) {
    Comparison& c = *static_cast<Comparison*>(context);
    // Only the first difference is kept.
    if (!c.difference.empty()) return;
    const std::string name = StateValueName(v);
    auto it = c.recorded.find(name);
    // The state line leaves out zero values, so a name it lacks stands for "0". Names that match
    // are erased, so only names this program lacks stay in the map.
    const std::string text = it == c.recorded.end() ? "0" : it->second;
    if (it != c.recorded.end()) c.recorded.erase(it);
    if (!SameValue(v, text)) c.difference = name + " is " + StateValueText(v) + " here, " + text + " in the recording";
}

// The macro order fixes the hash order, so reordering fields changes every digest.
void VisitRecords(const Visitor& v, const GameStateView& s) {
#define PUT_GAME(type, name, lo, hi) Put(v, nullptr, -1, #name, s.game->name);
    GAME_STATE_FIELDS(PUT_GAME)
#undef PUT_GAME
    Put(v, nullptr, -1, "notice", s.notice);
    Put(v, nullptr, -1, "random", s.random);
    for (int i = 0; i < POOL_SIZE; i++) {
#define PUT_ENEMY(type, name, lo, hi) Put(v, "enemies", i, #name, s.enemies[i].name);
        ENEMY_FIELDS(PUT_ENEMY)
#undef PUT_ENEMY
    }
    for (int i = 0; i < POOL_SIZE; i++) {
#define PUT_SHELL(type, name, lo, hi) Put(v, "shells", i, #name, s.shells[i].name);
        SHELL_FIELDS(PUT_SHELL)
#undef PUT_SHELL
    }
    for (int i = 0; i < POOL_SIZE; i++) {
#define PUT_EFFECT(type, name, lo, hi) Put(v, "effects", i, #name, s.effects[i].name);
        EFFECT_FIELDS(PUT_EFFECT)
#undef PUT_EFFECT
    }
}

void VisitTimers(const Visitor& v, const GameStateView& s) {
    for (int id = 0; id < TIMER_SLOTS; id++) {
        const TimerState& t = s.timers[id];
        Put(v, "timers", id, "armed", t.armed);
        Put(v, "timers", id, "period", t.periodMs);
        Put(v, "timers", id, "due", t.dueUs);
    }
    Put(v, nullptr, -1, "heldStep", s.heldStep);
    Put(v, nullptr, -1, "heldStepNextTimer", s.heldStepNextTimer);
}

// The hash of the records, kept with what it was made from: a replay asks
// for a digest every 64 periods, and through a quiet stretch only the
// timers' due times change.
RecordsCopy hashedRecords;
// Valid only while recordsHashed is true and hashedRecords still equals the records.
uint64_t recordsHash = 0;
bool recordsHashed = false;

}  // namespace

// The same order as StateDigest uses: records first, then timers.
void ForEachStateValue(void (*visit)(const StateValue& value, void* context), void* context) {
    const Visitor v{visit, context};
    GameStateView s;
    GameReadState(&s);
    VisitRecords(v, s);
    VisitTimers(v, s);
}

std::string StateValueName(const StateValue& v) {
    if (v.group == nullptr) return v.field;
    // Group "timers", index 0 and field "due" give "timers[0].due".
    return std::string(v.group) + "[" + std::to_string(v.index) + "]." + v.field;
}

std::string StateValueText(const StateValue& v) {
    if (v.kind != StateKind::Double) return std::to_string(v.integer);
    if (std::isnan(v.real)) return "nan";
    if (std::isinf(v.real)) return v.real < 0 ? "-inf" : "inf";
    // The fewest digits that read back as the same double: plain decimals
    // where they can, else the exponent form.
    char buf[40];
    // Below 1e17, plain decimals are tried first. For 0.5, "%.0f" gives "0", which does not read
    // back; "%.1f" gives "0.5", which does.
    if (std::fabs(v.real) < 1e17) {
        for (int decimals = 0; decimals <= 17; decimals++) {
            std::snprintf(buf, sizeof buf, "%.*f", decimals, v.real);
            if (std::strtod(buf, nullptr) == v.real) return buf;
        }
    }
    for (int precision = 1; precision <= 17; precision++) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v.real);
        // A 17-digit %g always reads back as the same double, so buf always holds a round-tripping
        // form.
        if (std::strtod(buf, nullptr) == v.real) break;
    }
    return buf;
}

uint64_t StateDigest() {
    GameStateView s;
    GameReadState(&s);
    // Hashed on the first call and again whenever the records change; otherwise only the timers
    // are hashed on top of the kept hash.
    if (!recordsHashed || !SameRecords(hashedRecords)) {
        recordsHash = FNV_OFFSET;
        VisitRecords(Visitor{Hash, &recordsHash}, s);
        CopyRecords(&hashedRecords);
        recordsHashed = true;
    }
    uint64_t h = recordsHash;
    VisitTimers(Visitor{Hash, &h}, s);
    return h;
}

std::string DigestText(uint64_t digest) {
    char buf[17];
    // Sixteen hex digits, zero-padded; buf has room for the terminator.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(digest));
    return buf;
}

std::string StateLine() {
    std::string out;
    ForEachStateValue(AppendNonZero, &out);
    return out;
}

// Items are split on single spaces, and an item without '=' is skipped. When a name appears twice,
// the later value wins.
bool StateMatchesLine(const std::string& line, std::string* difference) {
    Comparison c;
    size_t at = 0;
    while (at < line.size()) {
        size_t end = line.find(' ', at);
        if (end == std::string::npos) end = line.size();
        const std::string item = line.substr(at, end - at);
        const size_t eq = item.find('=');
        if (eq != std::string::npos) c.recorded[item.substr(0, eq)] = item.substr(eq + 1);
        at = end + 1;
    }
    ForEachStateValue(CompareOne, &c);
    if (c.difference.empty() && !c.recorded.empty()) {
        // With no value differing, a name left over is reported: the first one in the map's sorted
        // order.
        const auto& [name, value] = *c.recorded.begin();
        c.difference = "the recording has " + name + "=" + value + ", which this program's state does not have";
    }
    *difference = c.difference;
    return c.difference.empty();
}
