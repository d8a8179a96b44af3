// SPDX-License-Identifier: MIT
// Gamepads played as the keyboard: every controller event becomes the key
// events a player would make with the keys (the D-pad and the left stick
// are the arrows, the south button Space, Start Enter, Back Pause), so the
// rest of the program (the notice, pause, the game) only ever sees keys.
// SDL repeats no button, so a held south button repeats here, counted in
// steps of the game clock, like the keyboard's auto-repeat: the first after
// half a second, then 32 a second.
#pragma once

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <cstdint>

constexpr int MAX_PADS = 4;
constexpr int64_t PAD_REPEAT_DELAY_PERIODS = 32;  // 500 ms of base periods
constexpr int64_t PAD_REPEAT_PERIODS = 2;         // then one each 31.25 ms
// The left stick: pushed past PRESS it holds an arrow, back under RELEASE it
// lets go; the gap keeps a stick resting near the edge from chattering.
constexpr int STICK_PRESS = 16000;
constexpr int STICK_RELEASE = 12000;

struct PadState {
    SDL_JoystickID id = -1;  // -1: a free slot
    uint8_t arrows[4] = {};  // by arrow (left, right, up, down): which controls hold it
    bool fire = false;
};

struct PadMapper {
    PadState pads[MAX_PADS];
    int64_t nextRepeat = 0;  // the clock's period of the next repeat of a held fire
};

// Key events out of one controller event; at most this many.
constexpr int MAX_PAD_KEYS = 8;
struct PadKeys {
    SDL_Event events[MAX_PAD_KEYS];
    int count = 0;
};

// Feeds one SDL event (others than the controller's buttons, axes and
// removal are ignored). `period` is the game clock's period now
// (GameViewNow().period). A controller that was removed lets go of everything
// it held.
void PadFeed(PadMapper& mapper, const SDL_Event& event, int64_t period, PadKeys* out);

// The window lost the focus: SDL passes no controller events to a window
// in the background, so every pad lets go now, as the keyboard does, and a
// control still held counts again once it moves.
void PadLetGo(PadMapper& mapper, PadKeys* out);

// At each step of the game clock: a repeat press of Space when it is due.
// Periods skipped at once (a stall) give one repeat, not a burst.
void PadStep(PadMapper& mapper, int64_t period, PadKeys* out);
// A fire button is held: the loop wakes at every period for its repeats.
bool PadFireHeld(const PadMapper& mapper);

// Opens a controller when it is plugged in (or found at start) and closes
// it when it is pulled out; call with every event before PadFeed().
void PadDevices(const SDL_Event& event);
