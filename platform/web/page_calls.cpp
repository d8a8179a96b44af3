// SPDX-License-Identifier: MIT
// Every call from the game into the page (page.js, window.tolvenarPage).
#include <emscripten.h>

#include <cstdlib>

#include "web.h"

// clang-format off
EM_JS(void, JsPresent, (const uint8_t* rgba, int size, double ticks), {
    window.tolvenarPage.present(HEAPU8.subarray(rgba, rgba + size), ticks);
});
EM_JS(void, JsShowNotice, (const char* text, const char* caption), {
    window.tolvenarPage.showNotice(UTF8ToString(text), UTF8ToString(caption));
});
EM_JS(void, JsHideNotice, (), {
    window.tolvenarPage.hideNotice();
});
EM_JS(void, JsSetWave, (int id, const uint8_t* data, int size), {
    window.tolvenarPage.setWave(id, HEAPU8.slice(data, data + size).buffer);
});
EM_JS(void, JsPlayEffect, (int id), {
    window.tolvenarPage.playEffect(id);
});
EM_JS(void, JsStartMusic, (), {
    window.tolvenarPage.startMusic();
});
// A malloc'ed UTF-8 copy of the stored text, or 0.
EM_JS(char*, JsStoreRead, (), {
    const text = window.tolvenarPage.storeRead();
    if (text === null) return 0;
    const size = lengthBytesUTF8(text) + 1;
    const at = _malloc(size);
    stringToUTF8(text, at, size);
    return at;
});
EM_JS(int, JsStoreWrite, (const char* text), {
    return window.tolvenarPage.storeWrite(UTF8ToString(text)) ? 1 : 0;
});
// clang-format on

void PagePresent(const uint8_t* rgba, int size, double ticks) {
    JsPresent(rgba, size, ticks);
}

void PageShowNotice(const char* text, const char* caption) {
    JsShowNotice(text, caption);
}

void PageHideNotice() {
    JsHideNotice();
}

void PageSetWave(int id, const uint8_t* data, int size) {
    JsSetWave(id, data, size);
}

void PagePlayEffect(int id) {
    JsPlayEffect(id);
}

void PageStartMusic() {
    JsStartMusic();
}

bool PageStoreRead(std::string* text) {
    char* stored = JsStoreRead();
    if (stored == nullptr) return false;
    *text = stored;
    std::free(stored);
    return true;
}

bool PageStoreWrite(const std::string& text) {
    return JsStoreWrite(text.c_str()) != 0;
}
