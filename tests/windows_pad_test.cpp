// SPDX-License-Identifier: MIT
// The Windows program's gamepads as keys (platform/windows/pad_map.h): each
// control its key, the stick's gap between press and release, an arrow held
// by several controls or pads, a pad pulled out, and the held A's repeats
// counted in game periods.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keys.h"
#include "pad_map.h"

namespace {

std::vector<std::string> keys;

void Record(int key, bool down, bool repeat) {
    keys.push_back(std::to_string(key) + (down ? (repeat ? " again" : " down") : " up"));
}

std::string K(int key, const char* what) {
    return std::to_string(key) + " " + what;
}

std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(keys);
    return out;
}

}  // namespace

TEST(WindowsPad, EachControlIsItsKey) {
    struct Case {
        const char* name;
        PadControls held;
        int key;
    };
    PadControls c;
    const Case cases[] = {
        {"D-pad left", [] { PadControls p; p.left = true; return p; }(), KEY_LEFT},
        {"D-pad down", [] { PadControls p; p.down = true; return p; }(), KEY_DOWN},
        {"stick right", [] { PadControls p; p.stickX = 20000; return p; }(), KEY_RIGHT},
        {"stick pushed up", [] { PadControls p; p.stickY = 32767; return p; }(), KEY_UP},
        {"stick pulled down", [] { PadControls p; p.stickY = -32768; return p; }(), KEY_DOWN},
        {"A", [] { PadControls p; p.a = true; return p; }(), KEY_SPACE},
        {"Start", [] { PadControls p; p.start = true; return p; }(), KEY_ENTER},
        {"Back", [] { PadControls p; p.back = true; return p; }(), KEY_PAUSE},
    };
    for (const Case& t : cases) {
        PadMap map;
        PadMapApply(map, 0, t.held, 0, Record);
        PadMapApply(map, 0, c, 1, Record);
        EXPECT_EQ(Take(), (std::vector<std::string>{K(t.key, "down"), K(t.key, "up")})) << t.name;
    }
}

TEST(WindowsPad, TheStickLetsGoOnlyWellInside) {
    PadMap map;
    PadControls c;
    for (int x : {15000, 20000, 14000, 12000, 11999, -20000}) {
        c.stickX = x;
        PadMapApply(map, 0, c, 0, Record);
    }
    EXPECT_EQ(Take(), (std::vector<std::string>{K(KEY_RIGHT, "down"), K(KEY_RIGHT, "up"), K(KEY_LEFT, "down")}));
}

TEST(WindowsPad, AnArrowHeldTwiceIsLetGoOnce) {
    PadMap map;
    PadControls dpad, stick, none;
    dpad.right = true;
    stick.stickX = 30000;
    PadMapApply(map, 0, dpad, 0, Record);
    PadMapApply(map, 1, stick, 0, Record);  // another pad on the same arrow
    PadMapApply(map, 0, none, 1, Record);
    EXPECT_EQ(Take(), (std::vector<std::string>{K(KEY_RIGHT, "down")}));
    // Pulled out: what it held goes, unless the other pad holds it.
    PadMapApply(map, 0, dpad, 2, Record);
    PadMapRemove(map, 1, 3, Record);
    EXPECT_TRUE(Take().empty());
    PadMapRemove(map, 0, 3, Record);
    EXPECT_EQ(Take(), (std::vector<std::string>{K(KEY_RIGHT, "up")}));
}

TEST(WindowsPad, AHeldARepeatsInGamePeriodsWithoutABurst) {
    PadMap map;
    PadControls a;
    a.a = true;
    PadMapApply(map, 0, a, 10, Record);
    for (int64_t period = 10; period <= 46; period++) PadMapRepeat(map, period, Record);
    // Half a second (42), then every other period (44, 46).
    EXPECT_EQ(Take(), (std::vector<std::string>{K(KEY_SPACE, "down"), K(KEY_SPACE, "again"), K(KEY_SPACE, "again"),
                                                K(KEY_SPACE, "again")}));
    PadMapRepeat(map, 200, Record);  // a stall: one repeat
    PadMapRepeat(map, 201, Record);
    PadMapRepeat(map, 202, Record);
    PadMapApply(map, 0, PadControls{}, 203, Record);
    PadMapRepeat(map, 204, Record);
    EXPECT_EQ(Take(), (std::vector<std::string>{K(KEY_SPACE, "again"), K(KEY_SPACE, "again"), K(KEY_SPACE, "up")}));
}
