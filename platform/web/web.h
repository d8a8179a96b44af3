// SPDX-License-Identifier: MIT
// The browser backend's own pieces, shared between its files. The page
// around the canvas (page.js) does the DOM, Web Audio and localStorage work;
// page_calls.cpp is the one place that calls into it.
#pragma once

#include <cstdint>
#include <string>

struct Settings;

// ---- the loop (main.cpp) ----
int64_t NowUs();
// Shows the picture the game asks for: its frame (with the pause band while
// paused) and the notice's box in the page while it is open.
void Show();
// Applies what the player asked the page for, then shows the picture if `show`.
void Took(bool show);
// Offers the recording so far to the page (at a game over).
void OfferRecording();
// At the Enter that starts the next game after a game over: a fresh game,
// with a recording of its own.
void NewGameIfOver();
// A recording is being watched.
bool Watching();
enum class WatchControl { Speed, Pause };
void WatchKey(WatchControl control);

// ---- keys, the page's controls and focus (input.cpp) ----
void InputInit();
// A key held or let go by one of the page's own controls (source 0-7).
void Hold(int source, int code, bool down);
// At each animation frame: a held fire's repeat when it is due; true when
// the picture is to be shown.
bool HeldStep(int64_t nowUs);
// Every control lets go (the page lost the focus, or a game ends).
void HeldLetGo();

// ---- the best score and the settings in localStorage (store.cpp) ----
int32_t LoadStoredBest();
void KeepBest(int32_t score);
Settings LoadSettings();
void SaveSettings(const Settings& settings);

// ---- calls into the page (page_calls.cpp) ----
// The page's own JavaScript (EM_JS), hence C linkage.
extern "C" {
void PagePresent(const uint8_t* rgba, int size, double ticks);
void PageShowNotice(const char* text, const char* caption);
void PageHideNotice();
void PageSetWave(int id, const uint8_t* data, int size);
void PagePlayEffect(int id);
void PageStartMusic();
void PageSetSound(bool music, bool effects, int volume);
void PageToggleFullscreen();
void PageOfferRecording(const char* text, int size);
void PageWatchState(bool watching, int speed, bool paused, bool ended);
void PageWatchEnded(const char* message, bool matched);
void PageSetLanguage(const char* code);
}
// The text stored under `name` (UTF-8; a lone surrogate as three bytes of its
// own), or false when there is none or the page cannot store (the page then
// says so once in the console).
bool PageStoreRead(const char* name, std::string* text);
bool PageStoreWrite(const char* name, const std::string& text);
