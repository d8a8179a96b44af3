// SPDX-License-Identifier: MIT
#include "desktop_board.h"

#include <SDL.h>

#include <cstdio>

#include "desktop.h"
#include "options.h"
#include "settings.h"
#include "system.h"

#if TOLVENAR_BOARD_LINK
#include "board_link.h"
#include "board_play.h"

namespace {

// Set by DesktopBoardStart and used by SetTitle, the title hook handed to BoardPlayStart.
SDL_Window* window = nullptr;
// Starts at the value SDL_RegisterEvents gives on failure, which also marks that there is no wake
// event.
uint32_t wakeEvent = static_cast<uint32_t>(-1);

// The loop sleeps in SDL_WaitEventTimeout: an event of our own wakes it.
void Wake() {
    // Only the event's type is filled in; nothing else is carried.
    SDL_Event e{};
    e.type = wakeEvent;
    SDL_PushEvent(&e);
}

void SetTitle(const std::string& text) {
    SDL_SetWindowTitle(window, text.c_str());
}

}  // namespace

bool DesktopBoardStart(const Options& options, const GameConfig& game, SDL_Window* w, std::string* error) {
    if (options.board.empty()) return true;
    window = w;
    wakeEvent = SDL_RegisterEvents(1);
    std::string folder = UserDataFolder();
    std::string why;
    // A data folder that cannot be made is passed on as empty instead of ending the start.
    if (!folder.empty() && !MakeFolders(folder, &why)) folder.clear();
    BoardPlayHooks hooks;
    // With no event type to push, the board code gets no wake hook.
    hooks.wake = wakeEvent != static_cast<uint32_t>(-1) ? Wake : nullptr;
    hooks.setTitle = SetTitle;
    hooks.nowUs = ClockNowUs;
    // --name wins over the name kept in the player's settings.
    return BoardPlayStart(options.board, options.name.empty() ? CurrentSettings().name : options.name, folder, game,
                          hooks, error);
}

bool DesktopBoardPoll() {
    return BoardPlayPoll();
}

const char* DesktopNoticeText(const char* gameText) {
    return BoardNoticeText(gameText);
}

void DesktopBoardStop() {
    BoardPlayStop();
}

int DesktopSubmit(const Options& options) {
    return SubmitFromCommandLine(options.submitPath, options.board, options.name, "tolvenar", stdout, stderr);
}

#else

// Built without the board link, only an empty --board passes; asking for one fails with a
// sentence.
bool DesktopBoardStart(const Options& options, const GameConfig&, SDL_Window*, std::string* error) {
    if (options.board.empty()) return true;
    *error = "this tolvenar was built without the board's HTTP (cpp-httplib); --board is not there";
    return false;
}
bool DesktopBoardPoll() { return false; }
const char* DesktopNoticeText(const char* gameText) { return gameText; }
void DesktopBoardStop() {}
// Exit code 2: --submit is not in this build.
int DesktopSubmit(const Options&) {
    std::fprintf(stderr, "tolvenar: this tolvenar was built without the board's HTTP (cpp-httplib); --submit is not there\n");
    return 2;
}

#endif
