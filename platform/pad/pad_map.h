// SPDX-License-Identifier: MIT
// Gamepads played as the keyboard, for every backend: each pad's controls,
// compared with the last they were seen, become the key events a player
// would make with the keys. The D-pad and the left stick are the arrows, the
// south button is Space and repeats while held (after half a second, then 32
// times a second, counted in the game's periods, like the keyboard's
// auto-repeat), Start is Enter, Back is Pause; the rest of the program (the
// notice, pause, the game) only ever sees keys. An arrow or the fire held by
// several controls or pads is let go when the last one lets go.
#pragma once

#include <cstdint>

constexpr int PAD_SLOTS = 4;
constexpr int64_t PAD_REPEAT_DELAY_PERIODS = 32;  // 500 ms of base periods
constexpr int64_t PAD_REPEAT_PERIODS = 2;         // then one each 31.25 ms
// The left stick: pushed past PRESS it holds an arrow, back under RELEASE it
// lets go; the gap keeps a stick resting near the edge from chattering.
constexpr int PAD_STICK_PRESS = 16000;
constexpr int PAD_STICK_RELEASE = 12000;

// One pad's controls; the stick from -32768 to 32767, y pointing down (as
// SDL and the browser give it).
struct PadControls {
    bool left = false, right = false, up = false, down = false;  // the D-pad
    int stickX = 0, stickY = 0;
    bool fire = false, start = false, back = false;
};

// A held fire's repeats: the first PAD_REPEAT_DELAY_PERIODS after the
// press, then one each PAD_REPEAT_PERIODS.
struct FireRepeat {
    int64_t next = 0;
};
void FireRepeatStart(FireRepeat& repeat, int64_t period);
// A repeat is due at `period`; periods skipped at once (a stall) give one
// repeat, not a burst, and the beat stays on its grid.
bool FireRepeatDue(FireRepeat& repeat, int64_t period);

struct PadSlotState {
    bool connected = false;
    PadControls controls;    // as last applied
    uint8_t arrows[4] = {};  // by arrow (left, right, up, down): which controls hold it
    bool fire = false, start = false, back = false;
};

struct PadMap {
    PadSlotState slots[PAD_SLOTS];
    FireRepeat repeat;
};

// Where the key events go: the game's key code (platform/keys.h), pressed or
// let go, an auto-repeat.
using PadKeyFn = void (*)(int key, bool down, bool repeat);

// The pad in `slot` (0 to PAD_SLOTS - 1; others are ignored) has these
// controls at `period`.
void PadMapApply(PadMap& map, int slot, const PadControls& controls, int64_t period, PadKeyFn key);
// The pad in `slot` is gone (pulled out, or the window lost the focus): what
// it held is let go, and a control still held counts again once applied.
void PadMapRemove(PadMap& map, int slot, PadKeyFn key);
// Once per step of the game clock: a repeat of a held fire when it is due.
void PadMapRepeat(PadMap& map, int64_t period, PadKeyFn key);
bool PadMapFireHeld(const PadMap& map);
bool PadMapConnected(const PadMap& map);
