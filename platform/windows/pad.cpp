// SPDX-License-Identifier: MIT
// Gamepads through XInput, played as the keyboard, mapped as on the desktop
// (platform/sdl/pad_logic.h): the D-pad and the left stick are the arrows,
// A is Space and repeats while held (after half a second, then 32 times a
// second, counted in the game's periods), Start is Enter, Back is Pause.
// XInput reports states, not events: each poll compares them with the last.
// The DLL is loaded by name, so that the program starts where it is
// missing; a pad plugged in later is found within a second.
#include <windows.h>
#include <xinput.h>

#include "backend.h"
#include "keys.h"

namespace {

constexpr int PADS = 4;  // XInput's user slots
constexpr int64_t REPEAT_DELAY_PERIODS = 32;
constexpr int64_t REPEAT_PERIODS = 2;
constexpr int STICK_PRESS = 16000;
constexpr int STICK_RELEASE = 12000;
constexpr int64_t LOOK_FOR_PADS_PERIODS = 64;  // an empty slot is slow to ask

enum Arrow { LEFT, RIGHT, UP, DOWN, ARROWS };
const int kArrowKeys[ARROWS] = {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN};
constexpr uint8_t FROM_DPAD = 1;
constexpr uint8_t FROM_STICK = 2;

using GetStateFn = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);
GetStateFn getState = nullptr;

struct Pad {
    bool connected = false;
    DWORD packet = 0;
    uint8_t arrows[ARROWS] = {};
    bool fire = false, start = false, back = false;
};
Pad pads[PADS];
int64_t nextLook = 0;
int64_t nextRepeat = 0;

bool ArrowHeld(int arrow) {
    for (const Pad& p : pads) {
        if (p.arrows[arrow] != 0) return true;
    }
    return false;
}

bool FireHeld() {
    for (const Pad& p : pads) {
        if (p.fire) return true;
    }
    return false;
}

void SetArrow(Pad& pad, int arrow, uint8_t from, bool on, PadKeyFn key) {
    const bool before = ArrowHeld(arrow);
    pad.arrows[arrow] = static_cast<uint8_t>(on ? pad.arrows[arrow] | from : pad.arrows[arrow] & ~from);
    const bool after = ArrowHeld(arrow);
    if (before != after) key(kArrowKeys[arrow], after, false);
}

void SetFire(Pad& pad, bool on, int64_t period, PadKeyFn key) {
    const bool before = FireHeld();
    pad.fire = on;
    const bool after = FireHeld();
    if (before == after) return;
    key(KEY_SPACE, after, false);
    if (after) nextRepeat = period + REPEAT_DELAY_PERIODS;
}

void SetButton(bool& held, bool on, int code, PadKeyFn key) {
    if (held == on) return;
    held = on;
    key(code, on, false);
}

// One axis of the stick onto its two arrows, with a gap between press and
// release so that a stick resting near the edge does not chatter.
void Axis(Pad& pad, int value, int negative, int positive, PadKeyFn key) {
    if (value <= -STICK_PRESS) {
        SetArrow(pad, positive, FROM_STICK, false, key);
        SetArrow(pad, negative, FROM_STICK, true, key);
    } else if (value >= STICK_PRESS) {
        SetArrow(pad, negative, FROM_STICK, false, key);
        SetArrow(pad, positive, FROM_STICK, true, key);
    } else if (value > -STICK_RELEASE && value < STICK_RELEASE) {
        SetArrow(pad, negative, FROM_STICK, false, key);
        SetArrow(pad, positive, FROM_STICK, false, key);
    }
}

void LetGo(Pad& pad, int64_t period, PadKeyFn key) {
    for (int arrow = 0; arrow < ARROWS; arrow++) SetArrow(pad, arrow, FROM_DPAD | FROM_STICK, false, key);
    SetFire(pad, false, period, key);
    SetButton(pad.start, false, KEY_ENTER, key);
    SetButton(pad.back, false, KEY_PAUSE, key);
}

void Apply(Pad& pad, const XINPUT_GAMEPAD& g, int64_t period, PadKeyFn key) {
    const WORD b = g.wButtons;
    SetArrow(pad, LEFT, FROM_DPAD, (b & XINPUT_GAMEPAD_DPAD_LEFT) != 0, key);
    SetArrow(pad, RIGHT, FROM_DPAD, (b & XINPUT_GAMEPAD_DPAD_RIGHT) != 0, key);
    SetArrow(pad, UP, FROM_DPAD, (b & XINPUT_GAMEPAD_DPAD_UP) != 0, key);
    SetArrow(pad, DOWN, FROM_DPAD, (b & XINPUT_GAMEPAD_DPAD_DOWN) != 0, key);
    Axis(pad, g.sThumbLX, LEFT, RIGHT, key);
    Axis(pad, -g.sThumbLY, UP, DOWN, key);  // XInput's Y points up
    SetFire(pad, (b & XINPUT_GAMEPAD_A) != 0, period, key);
    SetButton(pad.start, (b & XINPUT_GAMEPAD_START) != 0, KEY_ENTER, key);
    SetButton(pad.back, (b & XINPUT_GAMEPAD_BACK) != 0, KEY_PAUSE, key);
}

}  // namespace

void PadInit() {
    for (const wchar_t* name : {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"}) {
        HMODULE dll = LoadLibraryW(name);
        if (dll == nullptr) continue;
        getState = reinterpret_cast<GetStateFn>(reinterpret_cast<void*>(GetProcAddress(dll, "XInputGetState")));
        if (getState != nullptr) return;
        FreeLibrary(dll);
    }
}

void PadPoll(int64_t period, PadKeyFn key) {
    if (getState == nullptr) return;
    const bool look = period >= nextLook;
    if (look) nextLook = period + LOOK_FOR_PADS_PERIODS;
    for (DWORD i = 0; i < PADS; i++) {
        Pad& pad = pads[i];
        if (!pad.connected && !look) continue;
        XINPUT_STATE state = {};
        if (getState(i, &state) != ERROR_SUCCESS) {
            if (pad.connected) LetGo(pad, period, key);  // pulled out
            pad = Pad{};
            continue;
        }
        if (pad.connected && state.dwPacketNumber == pad.packet) continue;
        pad.connected = true;
        pad.packet = state.dwPacketNumber;
        Apply(pad, state.Gamepad, period, key);
    }
    // A held A repeats as a key does; periods skipped at once give one repeat.
    if (FireHeld() && period >= nextRepeat) {
        key(KEY_SPACE, true, true);
        nextRepeat += ((period - nextRepeat) / REPEAT_PERIODS + 1) * REPEAT_PERIODS;
    }
}

void PadLetGo(PadKeyFn key) {
    for (Pad& p : pads) {
        if (p.connected) LetGo(p, 0, key);
        p.packet = 0;  // a control still held counts again once polled
        p.connected = false;
    }
    nextLook = 0;
}
