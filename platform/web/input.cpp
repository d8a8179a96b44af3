// SPDX-License-Identifier: MIT
// Keys and focus. Every press (auto-repeats included) and release of a key
// in the game's table goes to the game, which decides where it goes; losing
// the focus or hiding the page tells the game, which lets go of its keys and
// pauses a running game.
#include <emscripten/html5.h>

#include <cctype>
#include <cstring>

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
    for (const auto& k : kKeys) {
        if (k.key != nullptr && std::strcmp(key, k.key) == 0) return k.code;
    }
    return 0;
}

// The arrows and Space would scroll the page.
EM_BOOL Claimed(int code) {
    return code == KEY_SPACE || code == KEY_LEFT || code == KEY_RIGHT || code == KEY_UP || code == KEY_DOWN;
}

void Took(bool show) {
    if (show) Show();
}

EM_BOOL KeyDown(int, const EmscriptenKeyboardEvent* e, void*) {
    const int code = Translate(e);
    if (code == 0 || e->ctrlKey || e->altKey || e->metaKey) return EM_FALSE;
    Took(GameKey(NowUs(), KeyEvent{code, true, e->repeat != 0}));
    return Claimed(code);
}

EM_BOOL KeyUp(int, const EmscriptenKeyboardEvent* e, void*) {
    const int code = Translate(e);
    if (code == 0) return EM_FALSE;
    Took(GameKey(NowUs(), KeyEvent{code, false}));
    return Claimed(code);
}

EM_BOOL Blur(int, const EmscriptenFocusEvent*, void*) {
    Took(GameFocus(NowUs(), false));
    return EM_FALSE;
}

EM_BOOL Focus(int, const EmscriptenFocusEvent*, void*) {
    Took(GameFocus(NowUs(), true));
    return EM_FALSE;
}

EM_BOOL VisibilityChange(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    Took(GameFocus(NowUs(), !e->hidden));
    return EM_FALSE;
}

}  // namespace

void InputInit() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, KeyDown);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, KeyUp);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, Blur);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, Focus);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, VisibilityChange);
}

// The notice's OK button was clicked.
extern "C" EMSCRIPTEN_KEEPALIVE void tolvenar_notice_ok() {
    Took(GameNoticeDismissed());
}
