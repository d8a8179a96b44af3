// SPDX-License-Identifier: MIT
// Every call from the game into the page (page.js, window.tolvenarPage).
#include <emscripten.h>

#include <cstdlib>

#include "ini_text.h"
#include "web.h"

// clang-format off
EM_JS(void, PagePresent, (const uint8_t* rgba, int size, double ticks), {
    window.tolvenarPage.present(HEAPU8.buffer, rgba, size, ticks);
});
EM_JS(void, PageShowNotice, (const char* text, const char* caption), {
    window.tolvenarPage.showNotice(UTF8ToString(text), UTF8ToString(caption));
});
EM_JS(void, PageHideNotice, (), {
    window.tolvenarPage.hideNotice();
});
// The wave's bytes are sliced out of the heap into an ArrayBuffer of their own, so the page holds
// a copy that stays whole even if the heap grows or the source memory is reused, unlike
// PagePresent, which hands over the live heap buffer and an offset.
EM_JS(void, PageSetWave, (int id, const uint8_t* data, int size), {
    window.tolvenarPage.setWave(id, HEAPU8.slice(data, data + size).buffer);
});
EM_JS(void, PagePlayEffect, (int id), {
    window.tolvenarPage.playEffect(id);
});
EM_JS(void, PageStartMusic, (), {
    window.tolvenarPage.startMusic();
});
// The double negation turns the 0 or 1 that arrives from C++ into a JavaScript boolean before the
// page sees it.
EM_JS(void, PageSetSound, (bool music, bool effects, int volume), {
    window.tolvenarPage.setSound(!!music, !!effects, volume);
});
EM_JS(void, PageToggleFullscreen, (), {
    window.tolvenarPage.toggleFullscreen();
});
// Passing `size` limits the read to that many bytes, so the recording's text does not have to end
// in a NUL.
EM_JS(void, PageOfferRecording, (const char* text, int size), {
    window.tolvenarPage.offerRecording(UTF8ToString(text, size));
});
// This goes out as a window event rather than a call on the page object, so any listener for it
// gets both strings in the event's detail.
EM_JS(void, PageChallengeOver, (const char* ticket, const char* text, int size), {
    window.dispatchEvent(new CustomEvent('tolvenar-challenge', { detail: { ticket: UTF8ToString(ticket), text: UTF8ToString(text, size) } }));
});
EM_JS(void, PageWantTicket, (), {
    window.dispatchEvent(new CustomEvent('tolvenar-want-ticket'));
});
EM_JS(void, PageWatchState, (bool watching, int speed, bool paused, bool ended), {
    window.tolvenarPage.watchState(!!watching, speed, !!paused, !!ended);
});
EM_JS(void, PageSetLanguage, (const char* code), {
    window.tolvenarPage.setLanguage(UTF8ToString(code));
});
EM_JS(void, PageWatchEnded, (const char* message, bool matched), {
    window.tolvenarPage.watchEnded(UTF8ToString(message), !!matched);
});
// The stored text passes as its UTF-16 code units, not as a C string, so
// that a NUL or a lone surrogate in it comes through as it is. A malloc'ed
// copy and its length in units, or 0 when nothing is stored.
EM_JS(char16_t*, JsStoreRead, (const char* name, int* length), {
    const text = window.tolvenarPage.storeRead(UTF8ToString(name));
    if (text === null) return 0;
    const at = _malloc(text.length * 2 + 2);
    for (let i = 0; i < text.length; i++) HEAPU16[(at >> 1) + i] = text.charCodeAt(i);
    HEAP32[length >> 2] = text.length;
    return at;
});
// The string is built in chunks of 8192 units because fromCharCode.apply passes every unit as one
// argument, and a very long argument list can exceed the engine's limit; 20000 units become the
// chunks 0-8192, 8192-16384 and 16384-20000.
EM_JS(int, JsStoreWrite, (const char* name, const char16_t* units, int length), {
    let text = "";
    for (let i = 0; i < length; i += 8192) {
        const end = Math.min(length, i + 8192);
        // Shifting the byte address right by one gives the index into HEAPU16, which expects the
        // units to start on an even address.
        text += String.fromCharCode.apply(null, HEAPU16.subarray((units >> 1) + i, (units >> 1) + end));
    }
    return window.tolvenarPage.storeWrite(UTF8ToString(name), text) ? 1 : 0;
});
// clang-format on

bool PageStoreRead(const char* name, std::string* text) {
    int length = 0;
    char16_t* stored = JsStoreRead(name, &length);
    // A null here means the page returned 0 because nothing is stored, and `text` stays as it was.
    if (stored == nullptr) return false;
    *text = TextFromUtf16(stored, static_cast<size_t>(length));
    // The buffer was allocated with malloc inside JsStoreRead, so it is released here once the
    // text has been converted.
    std::free(stored);
    return true;
}

bool PageStoreWrite(const char* name, const std::string& text) {
    // The text is turned into UTF-16 units so JsStoreWrite can copy them one by one into a
    // JavaScript string.
    const std::u16string units = Utf16FromText(text);
    return JsStoreWrite(name, units.data(), static_cast<int>(units.size())) != 0;
}
