// SPDX-License-Identifier: MIT
// Gamepads as the keyboard (platform/pad, shared by the desktop, Windows and
// the browser): which keys the controls make, the stick's gap between press
// and release, an arrow or the fire held by several controls or pads, a pad
// pulled out letting go, and the held fire's repeats counted in clock steps;
// then the desktop's SDL events onto it, and the same through SDL itself
// with a virtual controller.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "keys.h"
#include "pad_logic.h"

namespace {

std::string keys;  // "+Left" a press, "-Left" a release, "*Space" a repeat

void Record(int key, bool down, bool repeat) {
    const char* name = key == KEY_LEFT    ? "Left"
                       : key == KEY_RIGHT ? "Right"
                       : key == KEY_UP    ? "Up"
                       : key == KEY_DOWN  ? "Down"
                       : key == KEY_SPACE ? "Space"
                       : key == KEY_ENTER ? "Return"
                       : key == KEY_PAUSE ? "Pause"
                                          : "?";
    if (!keys.empty()) keys += " ";
    keys += std::string(!down ? "-" : repeat ? "*" : "+") + name;
}

std::string Take() {
    std::string out;
    out.swap(keys);
    return out;
}

// ---- the mapping ----

// One step of a case: the pad in `slot` shows these controls, or is gone.
struct Step {
    int slot;
    bool gone;
    PadControls c;
};
Step Pad(int slot, PadControls c) {
    return {slot, false, c};
}
Step Gone(int slot) {
    return {slot, true, {}};
}
PadControls Stick(int x, int y) {
    PadControls c;
    c.stickX = x;
    c.stickY = y;
    return c;
}
PadControls Dpad(bool left, bool right, bool up, bool down) {
    PadControls c;
    c.left = left;
    c.right = right;
    c.up = up;
    c.down = down;
    return c;
}
PadControls Buttons(bool fire, bool start, bool back) {
    PadControls c;
    c.fire = fire;
    c.start = start;
    c.back = back;
    return c;
}
const PadControls NONE;

TEST(Gamepad, EachControlIsItsKey) {
    const struct {
        std::vector<Step> steps;
        std::vector<std::string> keys;  // what each step gives
    } cases[] = {
        {{Pad(0, Dpad(true, false, false, false)), Pad(0, NONE)}, {"+Left", "-Left"}},
        {{Pad(0, Dpad(false, false, true, false)), Pad(0, Dpad(false, false, true, true))}, {"+Up", "+Down"}},
        {{Pad(0, Buttons(true, false, false)), Pad(0, NONE)}, {"+Space", "-Space"}},
        {{Pad(0, Buttons(false, true, false)), Pad(0, NONE)}, {"+Return", "-Return"}},
        {{Pad(0, Buttons(false, false, true)), Pad(0, NONE)}, {"+Pause", "-Pause"}},
        // The stick (y down), with its gap between press and release.
        {{Pad(0, Stick(-20000, 0)), Pad(0, Stick(-14000, 0)), Pad(0, Stick(-5000, 0)), Pad(0, Stick(14000, 0)),
          Pad(0, Stick(16000, 0)), Pad(0, Stick(12000, 0)), Pad(0, Stick(11999, 0)), Pad(0, Stick(-32768, 0))},
         {"+Left", "", "-Left", "", "+Right", "", "-Right", "+Left"}},
        {{Pad(0, Stick(20000, 0)), Pad(0, Stick(-32768, 0))}, {"+Right", "-Right +Left"}},
        {{Pad(0, Stick(0, -20000)), Pad(0, Stick(0, 32767))}, {"+Up", "-Up +Down"}},
        // D-pad and stick on one arrow: it is let go when both are.
        {{Pad(0, Dpad(false, true, false, false)), Pad(0, [] { PadControls c = Stick(30000, 0); c.right = true; return c; }()),
          Pad(0, Stick(30000, 0)), Pad(0, NONE)},
         {"+Right", "", "", "-Right"}},
        // Two pads on one arrow and on the fire button; Start is each pad's own.
        {{Pad(0, Dpad(false, true, false, false)), Pad(1, Dpad(false, true, false, false)), Pad(0, NONE),
          Pad(1, [] { PadControls c = Dpad(false, true, false, false); c.fire = true; return c; }()),
          Pad(1, Buttons(true, false, false)), Pad(0, Buttons(true, false, false)), Pad(1, NONE), Pad(0, NONE),
          Pad(0, Buttons(false, true, false)), Pad(1, Buttons(false, true, false))},
         {"+Right", "", "", "+Space", "-Right", "", "", "-Space", "+Return", "+Return"}},
        // Pulled out mid-game: what it held is let go, what another pad holds
        // stays; a slot out of range is nobody's.
        {{Pad(0, [] { PadControls c = Stick(0, -30000); c.left = c.fire = c.start = true; return c; }()),
          Pad(1, Dpad(false, false, true, false)), Gone(0), Gone(0), Pad(1, NONE), Pad(4, Buttons(true, true, true)),
          Pad(-1, Buttons(true, true, true))},
         {"+Left +Up +Space +Return", "", "-Left -Space -Return", "", "-Up", "", ""}},
    };
    for (const auto& c : cases) {
        PadMap m;
        ASSERT_EQ(c.steps.size(), c.keys.size());
        SCOPED_TRACE(c.keys.back());
        std::string all;
        for (size_t i = 0; i < c.steps.size(); i++) {
            const Step& s = c.steps[i];
            if (s.gone) PadMapRemove(m, s.slot, Record);
            else PadMapApply(m, s.slot, s.c, 0, Record);
            const std::string got = Take();
            all += "[" + got + "]";
            EXPECT_EQ(got, c.keys[i]) << "step " << i << " of a case giving " << all;
        }
    }
}

TEST(Gamepad, AHeldFireButtonRepeatsInClockSteps) {
    PadMap m;
    PadMapApply(m, 0, Buttons(true, false, false), 10, Record);
    EXPECT_EQ(Take(), "+Space");
    std::vector<int64_t> repeats;
    auto step = [&](int64_t period) {
        PadMapRepeat(m, period, Record);
        const std::string got = Take();
        if (got.empty()) return;
        EXPECT_EQ(got, "*Space") << period;
        repeats.push_back(period);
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
    PadMapApply(m, 0, NONE, 200, Record);
    EXPECT_EQ(Take(), "-Space");
    repeats.clear();
    for (int64_t p = 200; p < 300; p++) step(p);
    EXPECT_TRUE(repeats.empty());
    PadMapApply(m, 1, Buttons(true, false, false), 300, Record);
    Take();
    for (int64_t p = 301; p <= 332; p++) step(p);
    EXPECT_EQ(repeats, (std::vector<int64_t>{332}));
    // Pulled out while held: the repeats stop with it.
    PadMapRemove(m, 1, Record);
    EXPECT_EQ(Take(), "-Space");
    repeats.clear();
    for (int64_t p = 333; p < 400; p++) step(p);
    EXPECT_TRUE(repeats.empty());
}

// ---- the desktop: SDL's controller events ----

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

std::string Feed(PadMapper& m, const SDL_Event& e, int64_t period = 0) {
    PadFeed(m, e, period, Record);
    return Take();
}

TEST(DesktopGamepad, EachSdlControlIsItsKey) {
    using B = SDL_GameControllerButton;
    const struct {
        std::vector<SDL_Event> events;
        std::vector<std::string> keys;  // what each event gives
    } cases[] = {
        {{Button(PAD, B::SDL_CONTROLLER_BUTTON_DPAD_LEFT, true), Button(PAD, B::SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true),
          Button(PAD, B::SDL_CONTROLLER_BUTTON_DPAD_UP, true), Button(PAD, B::SDL_CONTROLLER_BUTTON_DPAD_DOWN, true),
          Button(PAD, B::SDL_CONTROLLER_BUTTON_DPAD_LEFT, false)},
         {"+Left", "+Right", "+Up", "+Down", "-Left"}},
        {{Button(PAD, B::SDL_CONTROLLER_BUTTON_A, true), Button(PAD, B::SDL_CONTROLLER_BUTTON_START, true),
          Button(PAD, B::SDL_CONTROLLER_BUTTON_BACK, true), Button(PAD, B::SDL_CONTROLLER_BUTTON_A, false)},
         {"+Space", "+Return", "+Pause", "-Space"}},
        {{Button(PAD, B::SDL_CONTROLLER_BUTTON_B, true), Button(PAD, B::SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true),
          Axis(PAD, SDL_CONTROLLER_AXIS_RIGHTX, -30000), Axis(PAD, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000)},
         {"", "", "", ""}},
        // Each axis alone moves its arrows; the other keeps its place.
        {{Axis(PAD, SDL_CONTROLLER_AXIS_LEFTX, -20000), Axis(PAD, SDL_CONTROLLER_AXIS_LEFTY, 32767),
          Axis(PAD, SDL_CONTROLLER_AXIS_LEFTX, -14000), Axis(PAD, SDL_CONTROLLER_AXIS_LEFTX, 0)},
         {"+Left", "+Down", "", "-Left"}},
        // Two controllers are two pads; one pulled out lets go of its own.
        {{Button(PAD, B::SDL_CONTROLLER_BUTTON_DPAD_LEFT, true), Axis(PAD, SDL_CONTROLLER_AXIS_LEFTY, -30000),
          Button(PAD, B::SDL_CONTROLLER_BUTTON_A, true), Button(OTHER, B::SDL_CONTROLLER_BUTTON_DPAD_UP, true),
          Removed(PAD), Removed(PAD), Button(OTHER, B::SDL_CONTROLLER_BUTTON_DPAD_UP, false)},
         {"+Left", "+Up", "+Space", "", "-Left -Space", "", "-Up"}},
    };
    for (const auto& c : cases) {
        PadMapper m;
        ASSERT_EQ(c.events.size(), c.keys.size());
        SCOPED_TRACE(c.keys.back());
        for (size_t i = 0; i < c.events.size(); i++) EXPECT_EQ(Feed(m, c.events[i]), c.keys[i]) << "event " << i;
    }
}

// No more controllers than slots: a fifth one is not heard, and a slot freed
// by one pulled out takes the next.
TEST(DesktopGamepad, FourControllersAtMost) {
    PadMapper m;
    for (SDL_JoystickID id = 1; id <= 4; id++) Feed(m, Button(id, SDL_CONTROLLER_BUTTON_BACK, true));
    EXPECT_EQ(Feed(m, Button(5, SDL_CONTROLLER_BUTTON_START, true)), "");
    EXPECT_EQ(Feed(m, Removed(2)), "-Pause");
    EXPECT_EQ(Feed(m, Button(5, SDL_CONTROLLER_BUTTON_START, true)), "+Return");
}

// In the background no controller event arrives, a release included.
TEST(DesktopGamepad, LosingTheFocusLetsGoOfEverything) {
    PadMapper m;
    Feed(m, Button(PAD, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true));
    Feed(m, Axis(OTHER, SDL_CONTROLLER_AXIS_LEFTX, -30000));
    Feed(m, Button(OTHER, SDL_CONTROLLER_BUTTON_A, true));
    PadLetGo(m, Record);
    EXPECT_EQ(Take(), "-Left -Space");
    // Back in the foreground, the stick still held counts once it moves.
    EXPECT_EQ(Feed(m, Axis(OTHER, SDL_CONTROLLER_AXIS_LEFTX, -31000)), "+Left");
    PadMapRepeat(m.map, 1000, Record);
    EXPECT_EQ(Take(), "") << "a let-go fire button still repeats";
}

// The same path as the program's loop, through SDL's own controller events:
// a virtual controller is plugged in, pressed and pulled out.
TEST(DesktopGamepad, AVirtualControllerThroughSdl) {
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
    auto pump = [&] {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            PadDevices(e);
            PadFeed(m, e, 0, Record);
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
    EXPECT_EQ(Take(), "+Right +Space +Return -Return");  // SDL reports the axes first

    SDL_JoystickDetachVirtual(index);
    pump();
    EXPECT_EQ(Take(), "-Right -Space");
    SDL_Quit();
}

}  // namespace
