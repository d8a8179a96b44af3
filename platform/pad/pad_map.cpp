// SPDX-License-Identifier: MIT
#include "pad_map.h"

#include "keys.h"

namespace {

// Indexes both PadSlotState::arrows and kArrowKeys; ARROWS, 4, is the length of both.
enum Arrow { LEFT, RIGHT, UP, DOWN, ARROWS };
const int kArrowKeys[ARROWS] = {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN};
// Bit flags: an arrow's byte is the OR of the controls holding it, e.g. 3 when both the D-pad and
// the stick hold left.
constexpr uint8_t FROM_DPAD = 1;
constexpr uint8_t FROM_STICK = 2;

// Looks across every slot, so one pad's arrow counts for the whole map.
bool ArrowHeld(const PadMap& m, int arrow) {
    for (const PadSlotState& p : m.slots) {
        if (p.arrows[arrow] != 0) return true;
    }
    return false;
}

// The arrow is held by this control or not; a key event only when the arrow
// as a whole (every control of every pad) changes.
void SetArrow(PadMap& m, PadSlotState& pad, int arrow, uint8_t from, bool on, PadKeyFn key) {
    const bool before = ArrowHeld(m, arrow);
    // Sets or clears only this control's bit, leaving the other control's hold in place.
    pad.arrows[arrow] = static_cast<uint8_t>(on ? pad.arrows[arrow] | from : pad.arrows[arrow] & ~from);
    const bool after = ArrowHeld(m, arrow);
    if (before != after) key(kArrowKeys[arrow], after, false);
}

// The Space press and the repeat start only when the first pad begins to fire; a second pad firing
// meanwhile neither presses again nor resets the repeat.
void SetFire(PadMap& m, PadSlotState& pad, bool on, int64_t period, PadKeyFn key) {
    const bool before = PadMapFireHeld(m);
    pad.fire = on;
    const bool after = PadMapFireHeld(m);
    if (before == after) return;
    key(KEY_SPACE, after, false);
    if (after) FireRepeatStart(m.repeat, period);
}

// Start and Back are held per pad, not merged: two pads pressing Start send two presses.
void SetButton(bool& held, bool on, int code, PadKeyFn key) {
    if (held == on) return;
    held = on;
    key(code, on, false);
}

// One axis of the stick onto its two arrows, with the gap between press and release.
void Axis(PadMap& m, PadSlotState& pad, int value, int negative, int positive, PadKeyFn key) {
    // With PRESS 16000 and RELEASE 12000: -20000 lets go of the positive arrow and then holds the
    // negative one; 14000 changes nothing; 5000 lets go of both.
    if (value <= -PAD_STICK_PRESS) {
        SetArrow(m, pad, positive, FROM_STICK, false, key);
        SetArrow(m, pad, negative, FROM_STICK, true, key);
    } else if (value >= PAD_STICK_PRESS) {
        SetArrow(m, pad, negative, FROM_STICK, false, key);
        SetArrow(m, pad, positive, FROM_STICK, true, key);
    } else if (value > -PAD_STICK_RELEASE && value < PAD_STICK_RELEASE) {
        SetArrow(m, pad, negative, FROM_STICK, false, key);
        SetArrow(m, pad, positive, FROM_STICK, false, key);
    }
}

}  // namespace

void FireRepeatStart(FireRepeat& r, int64_t period) {
    r.next = period + PAD_REPEAT_DELAY_PERIODS;
}

bool FireRepeatDue(FireRepeat& r, int64_t period) {
    // Worked: next 32, period 37 gives (37-32)/2+1 = 3 beats, so next becomes 38, still on the
    // grid 32 + 2k, and only one repeat is sent.
    if (period < r.next) return false;
    r.next += ((period - r.next) / PAD_REPEAT_PERIODS + 1) * PAD_REPEAT_PERIODS;
    return true;
}

void PadMapApply(PadMap& m, int slot, const PadControls& c, int64_t period, PadKeyFn key) {
    // Slots outside 0 to PAD_SLOTS - 1 are ignored without a key event.
    if (slot < 0 || slot >= PAD_SLOTS) return;
    PadSlotState& pad = m.slots[slot];
    pad.connected = true;
    pad.controls = c;
    // The D-pad and the stick set separate bits, so an arrow held by both is let go only after
    // both release it.
    SetArrow(m, pad, LEFT, FROM_DPAD, c.left, key);
    SetArrow(m, pad, RIGHT, FROM_DPAD, c.right, key);
    SetArrow(m, pad, UP, FROM_DPAD, c.up, key);
    SetArrow(m, pad, DOWN, FROM_DPAD, c.down, key);
    Axis(m, pad, c.stickX, LEFT, RIGHT, key);
    Axis(m, pad, c.stickY, UP, DOWN, key);
    SetFire(m, pad, c.fire, period, key);
    SetButton(pad.start, c.start, KEY_ENTER, key);
    SetButton(pad.back, c.back, KEY_PAUSE, key);
}

void PadMapRemove(PadMap& m, int slot, PadKeyFn key) {
    if (slot < 0 || slot >= PAD_SLOTS) return;
    PadSlotState& pad = m.slots[slot];
    for (int arrow = 0; arrow < ARROWS; arrow++) SetArrow(m, pad, arrow, FROM_DPAD | FROM_STICK, false, key);
    // Fire is only let go here, so the repeat is never started and the period goes unused.
    SetFire(m, pad, false, 0, key);
    SetButton(pad.start, false, KEY_ENTER, key);
    SetButton(pad.back, false, KEY_PAUSE, key);
    // Reset to defaults, connected false included; a control still held on the next PadMapApply is
    // seen as a new press.
    pad = PadSlotState{};
}

void PadMapRepeat(PadMap& m, int64_t period, PadKeyFn key) {
    // Repeats go out as Space with the repeat flag set, while any pad holds fire.
    if (PadMapFireHeld(m) && FireRepeatDue(m.repeat, period)) key(KEY_SPACE, true, true);
}

bool PadMapFireHeld(const PadMap& m) {
    for (const PadSlotState& p : m.slots) {
        if (p.fire) return true;
    }
    return false;
}

bool PadMapConnected(const PadMap& m) {
    for (const PadSlotState& p : m.slots) {
        if (p.connected) return true;
    }
    return false;
}
