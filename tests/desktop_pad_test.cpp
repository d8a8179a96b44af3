// SPDX-License-Identifier: MIT
// Gamepads as the keyboard: which keys the controls make, the held fire
// button's repeats counted in clock steps, a pad pulled out letting go, and
// the same through SDL itself with a virtual controller.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "pad_logic.h"

namespace {

constexpr SDL_JoystickID PAD = 7;
constexpr SDL_JoystickID OTHER = 9;

SDL_Event Button(SDL_JoystickID pad, int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}

SDL_Event Axis(SDL_JoystickID pad, int axis, int value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = static_cast<Sint16>(value);
    return e;
}

SDL_Event Removed(SDL_JoystickID pad) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = pad;
    return e;
}

// Key events as text: "+Left" a press, "-Left" a release, "*Space" a repeat.
std::string Describe(const PadKeys& keys) {
    std::string out;
    for (int i = 0; i < keys.count; i++) {
        const SDL_KeyboardEvent& k = keys.events[i].key;
        if (!out.empty()) out += " ";
        out += k.type == SDL_KEYUP ? "-" : k.repeat != 0 ? "*" : "+";
        out += SDL_GetKeyName(k.keysym.sym);
    }
    return out;
}

std::string Feed(PadMapper& m, const SDL_Event& e, int64_t period = 0) {
    PadKeys keys;
    PadFeed(m, e, period, &keys);
    return Describe(keys);
}

TEST(Gamepad, EachControlIsItsKey) {
    using B = SDL_GameControllerButton;
    const struct {
        std::vector<SDL_Event> events;
        std::vector<std::string> keys;  // what each event gives
    } cases[] = {
        {{Button(PAD, B::SDL_CONTROLLER_BUTTON_DPAD_LEFT, true), Button(PAD, B::SDL_CONTROLLER_BUTTON_DPAD_LEFT, false)},
         {"+Left", "-Left"}},
        {{Button(PAD, B::SDL_CONTROLLER_BUTTON_DPAD_UP, true), Button(PAD, B::SDL_CONTROLLER_BUTTON_DPAD_DOWN, true)},
         {"+Up", "+Down"}},
        {{Button(PAD, B::SDL_CONTROLLER_BUTTON_A, true), Button(PAD, B::SDL_CONTROLLER_BUTTON_A, false)},
         {"+Space", "-Space"}},
        {{Button(PAD, B::SDL_CONTROLLER_BUTTON_START, true), Button(PAD, B::SDL_CONTROLLER_BUTTON_START, false)},
         {"+Return", "-Return"}},
        {{Button(PAD, B::SDL_CONTROLLER_BUTTON_BACK, true), Button(PAD, B::SDL_CONTROLLER_BUTTON_BACK, false)},
         {"+Pause", "-Pause"}},
        {{Button(PAD, B::SDL_CONTROLLER_BUTTON_B, true), Button(PAD, B::SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true),
          Axis(PAD, SDL_CONTROLLER_AXIS_RIGHTX, -30000), Axis(PAD, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000)},
         {"", "", "", ""}},
        // The stick, with its gap between press and release.
        {{Axis(PAD, SDL_CONTROLLER_AXIS_LEFTX, -20000), Axis(PAD, SDL_CONTROLLER_AXIS_LEFTX, -14000),
          Axis(PAD, SDL_CONTROLLER_AXIS_LEFTX, -5000), Axis(PAD, SDL_CONTROLLER_AXIS_LEFTX, 14000),
          Axis(PAD, SDL_CONTROLLER_AXIS_LEFTX, 16000), Axis(PAD, SDL_CONTROLLER_AXIS_LEFTX, -32768)},
         {"+Left", "", "-Left", "", "+Right", "-Right +Left"}},
        {{Axis(PAD, SDL_CONTROLLER_AXIS_LEFTY, -20000), Axis(PAD, SDL_CONTROLLER_AXIS_LEFTY, 32767)},
         {"+Up", "-Up +Down"}},
        // D-pad and stick on one arrow: it is let go when both are.
        {{Button(PAD, B::SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true), Axis(PAD, SDL_CONTROLLER_AXIS_LEFTX, 30000),
          Button(PAD, B::SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false), Axis(PAD, SDL_CONTROLLER_AXIS_LEFTX, 0)},
         {"+Right", "", "", "-Right"}},
        // Two pads on one arrow and on the fire button.
        {{Button(PAD, B::SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true), Button(OTHER, B::SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true),
          Button(PAD, B::SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false), Button(OTHER, B::SDL_CONTROLLER_BUTTON_A, true),
          Button(OTHER, B::SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false), Button(PAD, B::SDL_CONTROLLER_BUTTON_A, true),
          Button(OTHER, B::SDL_CONTROLLER_BUTTON_A, false), Button(PAD, B::SDL_CONTROLLER_BUTTON_A, false)},
         {"+Right", "", "", "+Space", "-Right", "", "", "-Space"}},
        // Pulled out mid-game: what it held is let go, what another pad holds stays.
        {{Button(PAD, B::SDL_CONTROLLER_BUTTON_DPAD_LEFT, true), Axis(PAD, SDL_CONTROLLER_AXIS_LEFTY, -30000),
          Button(PAD, B::SDL_CONTROLLER_BUTTON_A, true), Button(OTHER, B::SDL_CONTROLLER_BUTTON_DPAD_UP, true),
          Removed(PAD), Removed(PAD), Button(OTHER, B::SDL_CONTROLLER_BUTTON_DPAD_UP, false)},
         {"+Left", "+Up", "+Space", "", "-Left -Space", "", "-Up"}},
    };
    for (const auto& c : cases) {
        PadMapper m;
        ASSERT_EQ(c.events.size(), c.keys.size());
        SCOPED_TRACE(c.keys.back());
        std::string all;
        for (size_t i = 0; i < c.events.size(); i++) {
            const std::string got = Feed(m, c.events[i]);
            all += "[" + got + "]";
            EXPECT_EQ(got, c.keys[i]) << "event " << i << " of a case giving " << all;
        }
    }
}

// In the background no controller event arrives, a release included.
TEST(Gamepad, LosingTheFocusLetsGoOfEverything) {
    PadMapper m;
    Feed(m, Button(PAD, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true));
    Feed(m, Axis(OTHER, SDL_CONTROLLER_AXIS_LEFTX, -30000));
    Feed(m, Button(OTHER, SDL_CONTROLLER_BUTTON_A, true));
    PadKeys keys;
    PadLetGo(m, &keys);
    EXPECT_EQ(Describe(keys), "-Left -Space");
    // Back in the foreground, the stick still held counts once it moves.
    EXPECT_EQ(Feed(m, Axis(OTHER, SDL_CONTROLLER_AXIS_LEFTX, -31000)), "+Left");
    PadKeys none;
    PadStep(m, 1000, &none);
    EXPECT_EQ(none.count, 0) << "a let-go fire button still repeats";
}

TEST(Gamepad, AHeldFireButtonRepeatsInClockSteps) {
    PadMapper m;
    EXPECT_EQ(Feed(m, Button(PAD, SDL_CONTROLLER_BUTTON_A, true), 10), "+Space");
    std::vector<int64_t> repeats;
    auto step = [&](int64_t period) {
        PadKeys keys;
        PadStep(m, period, &keys);
        if (keys.count > 0) {
            EXPECT_EQ(Describe(keys), "*Space") << period;
            repeats.push_back(period);
        }
    };
    for (int64_t p = 11; p <= 50; p++) step(p);
    // Half a second of nothing, then one each second period.
    EXPECT_EQ(repeats, (std::vector<int64_t>{42, 44, 46, 48, 50}));
    // A stall of 30 periods gives one repeat, not fifteen, and the rhythm
    // keeps its beat as the timers do: on the even periods.
    repeats.clear();
    for (int64_t p : {81, 82, 83, 84}) step(p);
    EXPECT_EQ(repeats, (std::vector<int64_t>{81, 82, 84}));
    // A second of steps gives 32 repeats.
    repeats.clear();
    for (int64_t p = 85; p < 85 + 64; p++) step(p);
    EXPECT_EQ(repeats.size(), 32u);
    // Let go: no more; pressed again, the delay starts over.
    EXPECT_EQ(Feed(m, Button(PAD, SDL_CONTROLLER_BUTTON_A, false), 200), "-Space");
    repeats.clear();
    for (int64_t p = 200; p < 300; p++) step(p);
    EXPECT_TRUE(repeats.empty());
    Feed(m, Button(PAD, SDL_CONTROLLER_BUTTON_A, true), 300);
    for (int64_t p = 301; p <= 332; p++) step(p);
    EXPECT_EQ(repeats, (std::vector<int64_t>{332}));
    // Pulled out while held: the repeats stop with it.
    EXPECT_EQ(Feed(m, Removed(PAD), 333), "-Space");
    repeats.clear();
    for (int64_t p = 333; p < 400; p++) step(p);
    EXPECT_TRUE(repeats.empty());
}

// The same path as the program's loop, through SDL's own controller events:
// a virtual controller is plugged in, pressed and pulled out.
TEST(Gamepad, AVirtualControllerThroughSdl) {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "virtual pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();

    PadMapper m;
    std::string keys;
    auto pump = [&] {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            PadDevices(e);
            const std::string got = Feed(m, e);
            if (!got.empty()) keys += (keys.empty() ? "" : " ") + got;
        }
    };
    pump();  // plugged in: opened by PadDevices
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(joystick, nullptr) << "the controller was not opened when it was plugged in";
    ASSERT_TRUE(SDL_IsGameController(index));

    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 1);
    SDL_JoystickUpdate();
    pump();
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 0);
    SDL_JoystickUpdate();
    pump();
    EXPECT_EQ(keys, "+Right +Space +Return -Return");  // SDL reports the axes first

    keys.clear();
    SDL_JoystickDetachVirtual(index);
    pump();
    EXPECT_EQ(keys, "-Right -Space");
    SDL_Quit();
}

}  // namespace
