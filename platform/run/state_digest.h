// SPDX-License-Identifier: MIT
// The whole state of a game (GameReadState(), platform.h) as a list of named
// values in one fixed order:
// the GameState fields, the notice, the random generator, all 600 pool
// records, and for each timer whether it is armed, its period and when it is
// next due (counted from the clock's last step), then the step the notice
// holds, if any. The digest, the state line that ends a recording and the
// comparison with that line all walk this one list, made from state_fields.h.
#pragma once

#include <cstdint>
#include <string>

enum class StateKind { Int, Double, Bool };

struct StateValue {
    const char* group;  // "enemies", "shells", "effects", "timers"; nullptr for the rest
    int index;          // the record or timer id within the group
    const char* field;
    StateKind kind;
    int64_t integer;  // Int and Bool (0 or 1)
    double real;      // Double
};

void ForEachStateValue(void (*visit)(const StateValue& value, void* context), void* context);

// "score", "notice", "enemies[3].x", "timers[5].due".
std::string StateValueName(const StateValue& v);
// The value as the state line writes it: whole numbers, 0 or 1, and for a
// double the fewest digits that read back as the same double.
std::string StateValueText(const StateValue& v);

// FNV-1a (64 bits) over the values in order: whole numbers as 8 bytes and
// doubles as their 8 bytes of IEEE bits, both little-endian, flags as 1 byte.
// Names are not hashed. The same on every machine and compiler.
uint64_t StateDigest();
std::string DigestText(uint64_t digest);  // 16 lower-case hex digits

// "name=value ..." for every value that is not zero (all-zero bits for a
// double), in the list's order.
std::string StateLine();

// Compares the state with a state line; false with the first difference, as
// "score is 1300 here, 1200 in the recording".
bool StateMatchesLine(const std::string& line, std::string* difference);
