// SPDX-License-Identifier: MIT
// Keys, the page's own controls and focus. Every press (auto-repeats
// included) and release of a key in the game's table goes to the game, which
// decides where it goes; losing the focus or hiding the page tells the game,
// which lets go of its keys and pauses a running game. While a recording is
// watched, the viewer's keys (speed, pause) are the page's.
#include <emscripten/html5.h>

#include <cctype>
#include <cstring>

#include "challenge.h"
#include "pad_map.h"
#include "platform.h"
#include "web.h"

namespace {

const struct {
    const char* key;
    int code;
} kKeys[] = {
#define WEB_KEY(code, name, sdl, web) {web, code},
    GAME_KEYS(WEB_KEY)
#undef WEB_KEY
};

// The game's code for a KeyboardEvent.key; letters in either case.
int Translate(const EmscriptenKeyboardEvent* e) {
    char key[sizeof e->key];
    std::memcpy(key, e->key, sizeof key);
    key[sizeof key - 1] = '\0';
    if (key[0] != '\0' && key[1] == '\0') key[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
    if (std::strcmp(key, "f") == 0) return KEY_F;
    if (std::strcmp(key, "Tab") == 0) return KEY_TAB;
    for (const auto& k : kKeys) {
        if (k.key != nullptr && std::strcmp(key, k.key) == 0) return k.code;
    }
    return 0;
}

// The arrows and Space would scroll the page, F1, F11 and Alt+Enter are
// ours when the browser lets them through, Tab would move the focus while watching.
EM_BOOL Claimed(int code, bool alt) {
    return code == KEY_SPACE || code == KEY_LEFT || code == KEY_RIGHT || code == KEY_UP || code == KEY_DOWN ||
           code == KEY_F11 || code == KEY_F1 || (code == KEY_ENTER && alt) || (code == KEY_TAB && Watching());
}

// A viewer's key while a recording is watched: F and Tab switch the speed,
// Space, P and Pause pause it; true when it was one.
bool ViewerKey(int code, bool down, bool repeat) {
    if (!Watching()) return false;
    WatchControl control;
    if (code == KEY_F || code == KEY_TAB) {
        control = WatchControl::Speed;
    } else if (code == KEY_SPACE || code == KEY_P || code == KEY_PAUSE) {
        control = WatchControl::Pause;
    } else {
        return false;
    }
    if (down && !repeat) WatchKey(control);
    return true;
}

// ---- keys held by the page's controls ----
// Each source (a touch button, a gamepad) holds keys as a finger or a thumb
// does; a key goes down when its first holder takes it and up when the last
// lets go, so that the touch Right and a pad's Right held together are one
// held Right. A held fire repeats as a gamepad's does (platform/pad).
constexpr int KEY_CODES = 256;
uint8_t holders[KEY_CODES];
FireRepeat fireRepeat;

// The gamepads, mapped as on the desktop; their keys are held by one source.
constexpr int SOURCE_PAD = 1;
PadMap pads;
bool padPressed = false;

void PadKey(int code, bool down, bool) {
    if (down) padPressed = true;
    Hold(SOURCE_PAD, code, down);
}

void Key(int code, bool down, bool repeat, bool alt) {
    if (ViewerKey(code, down, repeat)) return;
    if (code == KEY_F || code == KEY_TAB) return;  // the viewer's alone
    if (code == KEY_ENTER && down && !repeat && !alt) NewGameIfOver();
    if (ChallengeDropStaleTicket()) PageWantTicket();
    const bool waiting = ChallengeTicketWaiting();
    Took(ChallengeKey(NowUs(), KeyEvent{code, down, repeat, alt}));
    if (waiting && ChallengeWantsTicket()) PageWantTicket();
}

EM_BOOL KeyDown(int, const EmscriptenKeyboardEvent* e, void*) {
    const int code = Translate(e);
    // Alt goes with Enter only; Ctrl and Meta keys are the browser's.
    if (code == 0 || e->ctrlKey || e->metaKey || (e->altKey && code != KEY_ENTER)) return EM_FALSE;
    Key(code, true, e->repeat != 0, e->altKey != 0);
    return Claimed(code, e->altKey != 0);
}

EM_BOOL KeyUp(int, const EmscriptenKeyboardEvent* e, void*) {
    const int code = Translate(e);
    if (code == 0) return EM_FALSE;
    Key(code, false, false, e->altKey != 0);
    return Claimed(code, e->altKey != 0);
}

void Focus(bool focused) {
    if (!focused) HeldLetGo();
    // A recording watched plays on in a window behind another (it is seen);
    // a hidden tab gets no animation frames, which holds it where it is.
    if (Watching()) return;
    Took(GameFocus(NowUs(), focused));
}

EM_BOOL Blur(int, const EmscriptenFocusEvent*, void*) {
    Focus(false);
    // A pad's control still held counts again at the next look with the focus.
    for (int slot = 0; slot < PAD_SLOTS; slot++) PadMapRemove(pads, slot, PadKey);
    return EM_FALSE;
}

EM_BOOL Focused(int, const EmscriptenFocusEvent*, void*) {
    Focus(true);
    return EM_FALSE;
}

EM_BOOL VisibilityChange(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    Focus(!e->hidden);
    return EM_FALSE;
}

}  // namespace

void InputInit() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, KeyDown);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, KeyUp);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, Blur);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, Focused);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, VisibilityChange);
}

void Hold(int source, int code, bool down) {
    if (code <= 0 || code >= KEY_CODES || source < 0 || source >= 8) return;
    const bool before = holders[code] != 0;
    const uint8_t bit = static_cast<uint8_t>(1u << source);
    holders[code] = static_cast<uint8_t>(down ? holders[code] | bit : holders[code] & ~bit);
    const bool after = holders[code] != 0;
    if (before == after) return;
    if (code == KEY_SPACE && after) FireRepeatStart(fireRepeat, GameViewNow().period);
    Key(code, after, false, false);
}

bool HeldStep(int64_t nowUs) {
    if (holders[KEY_SPACE] == 0 || Watching() || !FireRepeatDue(fireRepeat, GameViewNow().period)) return false;
    return GameKey(nowUs, KeyEvent{KEY_SPACE, true, true});
}

void HeldLetGo() {
    for (int code = 0; code < KEY_CODES; code++) {
        if (holders[code] == 0) continue;
        holders[code] = 0;
        Key(code, false, false, false);
    }
}

// The page's look at a gamepad in `slot` (0 to 3), through the Gamepad
// API's standard mapping: gone (`connected` 0; the page without the focus
// sees none), or its buttons pressed as bits by number and its left stick
// (-1 to 1, y down). True when it pressed a key, which may start the sound.
extern "C" EMSCRIPTEN_KEEPALIVE int tolvenar_pad(int slot, int connected, int buttons, double x, double y) {
    padPressed = false;
    if (connected == 0) {
        PadMapRemove(pads, slot, PadKey);
        return 0;
    }
    const auto pressed = [buttons](int i) { return (buttons >> i & 1) != 0; };
    // As the desktop's: -32768 to 32767 (the thresholds' comparisons come out as with the fraction).
    const auto stick = [](double v) { return v != v ? 0 : static_cast<int>(v < -1 ? -32768 : v > 1 ? 32768 : v * 32768); };
    PadControls c;
    c.fire = pressed(0);
    c.back = pressed(8);
    c.start = pressed(9);
    c.up = pressed(12);
    c.down = pressed(13);
    c.left = pressed(14);
    c.right = pressed(15);
    c.stickX = stick(x);
    c.stickY = stick(y);
    PadMapApply(pads, slot, c, GameViewNow().period, PadKey);
    return padPressed ? 1 : 0;
}

// The notice's OK button was clicked.
extern "C" EMSCRIPTEN_KEEPALIVE void tolvenar_notice_ok() {
    Took(GameNoticeDismissed());
}
