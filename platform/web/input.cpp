// SPDX-License-Identifier: MIT
// Keys and the notice. Presses reach the game with their auto-repeats, as on
// the desktop; while the notice is open they go to it instead, and releases
// still reach the game. Losing focus releases every held key, so none sticks.
#include <emscripten/html5.h>

#include <cstring>

#include "game.h"
#include "replay.h"
#include "web.h"

namespace {

bool held[256];
int noticeKey = 0;  // Enter, Space or Escape pressed while the notice is open

int Translate(const EmscriptenKeyboardEvent* e) {
    static const struct {
        const char* key;
        int vk;
    } kKeys[] = {
        {"Enter", VK_RETURN}, {" ", VK_SPACE},         {"Spacebar", VK_SPACE}, {"ArrowLeft", VK_LEFT},
        {"Left", VK_LEFT},    {"ArrowRight", VK_RIGHT}, {"Right", VK_RIGHT},    {"ArrowUp", VK_UP},
        {"Up", VK_UP},        {"ArrowDown", VK_DOWN},   {"Down", VK_DOWN},      {"Escape", VK_ESCAPE},
        {"Esc", VK_ESCAPE},
    };
    for (const auto& k : kKeys) {
        if (std::strcmp(e->key, k.key) == 0) return k.vk;
    }
    return 0;
}

// The arrows and Space would scroll the page.
EM_BOOL Claimed(int vk) {
    return vk == VK_SPACE || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN;
}

bool DismissKey(int vk) {
    return vk == VK_RETURN || vk == VK_SPACE || vk == VK_ESCAPE;
}

void CloseNotice() {
    noticeKey = 0;
    PageHideNotice();
    InputNoticeClosed();
    // Closing the notice finishes the frame it held.
    PresentIfAsked();
}

EM_BOOL KeyDown(int, const EmscriptenKeyboardEvent* e, void*) {
    const int vk = Translate(e);
    if (vk == 0 || e->ctrlKey || e->altKey || e->metaKey) return EM_FALSE;
    held[vk] = true;
    if (gameNoticeOpen) {
        // A key already held when the box opened (auto-repeating) does not
        // dismiss it, so a player firing at game over still sees it.
        if (!e->repeat && DismissKey(vk)) noticeKey = vk;
    } else {
        InputKeyDown(vk);
        PresentIfAsked();
    }
    return Claimed(vk);
}

EM_BOOL KeyUp(int, const EmscriptenKeyboardEvent* e, void*) {
    const int vk = Translate(e);
    if (vk == 0) return EM_FALSE;
    held[vk] = false;
    InputKeyUp(vk);
    if (gameNoticeOpen && vk == noticeKey) CloseNotice();
    PresentIfAsked();
    return Claimed(vk);
}

void ReleaseAll() {
    noticeKey = 0;
    for (int vk = 0; vk < 256; vk++) {
        if (!held[vk]) continue;
        held[vk] = false;
        InputKeyUp(vk);
    }
    PresentIfAsked();
}

EM_BOOL Blur(int, const EmscriptenFocusEvent*, void*) {
    ReleaseAll();
    return EM_FALSE;
}

EM_BOOL VisibilityChange(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (e->hidden) ReleaseAll();
    return EM_FALSE;
}

}  // namespace

void InputInit() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, KeyDown);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, KeyUp);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, Blur);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, VisibilityChange);
}

void NoticeOpened() {
    noticeKey = 0;
}

// The notice's OK button was clicked.
extern "C" EMSCRIPTEN_KEEPALIVE void tolvenar_notice_ok() {
    if (gameNoticeOpen) CloseNotice();
}
