// SPDX-License-Identifier: MIT
// The browser backend's own pieces, shared between its files. The page
// around the canvas (page.js) does the DOM, Web Audio and localStorage work;
// page_calls.cpp is the one place that calls into it.
#pragma once

#include <cstdint>
#include <string>

// ---- the loop (main.cpp) ----
int64_t NowUs();
// Shows the picture the game asks for: its frame (with the pause band while
// paused) and the notice's box in the page while it is open.
void Show();

// ---- keys and focus (input.cpp) ----
void InputInit();

// ---- the best score (store.cpp) ----
int32_t LoadStoredBest();
void KeepBest(int32_t score);

// ---- calls into the page (page_calls.cpp) ----
// The page's own JavaScript (EM_JS), hence C linkage.
extern "C" {
void PagePresent(const uint8_t* rgba, int size, double ticks);
void PageShowNotice(const char* text, const char* caption);
void PageHideNotice();
void PageSetWave(int id, const uint8_t* data, int size);
void PagePlayEffect(int id);
void PageStartMusic();
}
// The stored text (UTF-8; a lone surrogate as three bytes of its own), or
// false when there is none or the page cannot store (the page then says so
// once in the console).
bool PageStoreRead(std::string* text);
bool PageStoreWrite(const std::string& text);
