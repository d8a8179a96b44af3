// SPDX-License-Identifier: MIT
// The Windows program's gamepads as the keyboard, apart from XInput (so that
// it is tested on any system): each pad's state as polled, compared with
// the last, becomes the key events a player would make, mapped as on the
// desktop (platform/sdl/pad_logic.h): the D-pad and the left stick are the
// arrows, A is Space and repeats while held (after half a second, then 32
// times a second, counted in the game's periods), Start is Enter, Back is
// Pause. An arrow or the fire held by several controls is let go when the
// last one lets go.
#pragma once

#include <cstdint>

constexpr int PAD_SLOTS = 4;  // XInput's user slots
constexpr int64_t PAD_MAP_REPEAT_DELAY_PERIODS = 32;
constexpr int64_t PAD_MAP_REPEAT_PERIODS = 2;
// The left stick: pushed past PRESS it holds an arrow, back under RELEASE it
// lets go; the gap keeps a stick resting near the edge from chattering.
constexpr int PAD_STICK_PRESS = 16000;
constexpr int PAD_STICK_RELEASE = 12000;

// One pad's controls as polled (XInput's stick: y up).
struct PadControls {
    bool left = false, right = false, up = false, down = false;  // the D-pad
    int stickX = 0, stickY = 0;
    bool a = false, start = false, back = false;
};

struct PadSlotState {
    bool connected = false;
    uint8_t arrows[4] = {};  // by arrow (left, right, up, down): which controls hold it
    bool fire = false, start = false, back = false;
};

struct PadMap {
    PadSlotState slots[PAD_SLOTS];
    int64_t nextRepeat = 0;
};

// Where the key events go: the game's key code, pressed or let go, an auto-repeat.
using PadKeyFn = void (*)(int key, bool down, bool repeat);

// A connected pad's state at `period`.
void PadMapApply(PadMap& map, int slot, const PadControls& controls, int64_t period, PadKeyFn key);
// The pad in `slot` is gone (pulled out): what it held is let go.
void PadMapRemove(PadMap& map, int slot, int64_t period, PadKeyFn key);
// Once per poll, after the pads: a repeat of a held fire when it is due;
// periods skipped at once (a stall) give one repeat, not a burst.
void PadMapRepeat(PadMap& map, int64_t period, PadKeyFn key);
