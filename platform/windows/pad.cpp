// SPDX-License-Identifier: MIT
// Gamepads through XInput, played as the keyboard (the mapping: platform/pad).
// The DLL is loaded by name, so that the program starts where it is
// missing; a pad plugged in later is found within a second.
#include <windows.h>
#include <xinput.h>

#include "backend.h"
#include "pad_map.h"

namespace {

// An empty slot is slow to ask: looked at once a second, by the system's
// clock, so that a paused game finds a pad too.
constexpr ULONGLONG LOOK_FOR_PADS_MS = 1000;

using GetStateFn = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);
GetStateFn getState = nullptr;

PadMap map;
DWORD packets[PAD_SLOTS] = {};
ULONGLONG nextLookMs = 0;

PadControls Controls(const XINPUT_GAMEPAD& g) {
    PadControls c;
    const WORD b = g.wButtons;
    c.left = (b & XINPUT_GAMEPAD_DPAD_LEFT) != 0;
    c.right = (b & XINPUT_GAMEPAD_DPAD_RIGHT) != 0;
    c.up = (b & XINPUT_GAMEPAD_DPAD_UP) != 0;
    c.down = (b & XINPUT_GAMEPAD_DPAD_DOWN) != 0;
    c.stickX = g.sThumbLX;
    c.stickY = -g.sThumbLY;  // XInput's y points up
    c.fire = (b & XINPUT_GAMEPAD_A) != 0;
    c.start = (b & XINPUT_GAMEPAD_START) != 0;
    c.back = (b & XINPUT_GAMEPAD_BACK) != 0;
    return c;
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
    const ULONGLONG now = GetTickCount64();
    const bool look = now >= nextLookMs;
    if (look) nextLookMs = now + LOOK_FOR_PADS_MS;
    for (DWORD i = 0; i < PAD_SLOTS; i++) {
        const bool connected = map.slots[i].connected;
        if (!connected && !look) continue;
        XINPUT_STATE state = {};
        if (getState(i, &state) != ERROR_SUCCESS) {
            if (connected) PadMapRemove(map, static_cast<int>(i), key);  // pulled out
            continue;
        }
        if (connected && state.dwPacketNumber == packets[i]) continue;  // nothing moved
        packets[i] = state.dwPacketNumber;
        PadMapApply(map, static_cast<int>(i), Controls(state.Gamepad), period, key);
    }
    PadMapRepeat(map, period, key);
}

void PadLetGo(PadKeyFn key) {
    // A control still held counts again once the pads are polled.
    for (int i = 0; i < PAD_SLOTS; i++) PadMapRemove(map, i, key);
    nextLookMs = 0;
}

bool PadConnected() {
    return PadMapConnected(map);
}
