// SPDX-License-Identifier: MIT
// tolvenar.exe's --board, --name and --submit (board_link/board_play.h);
// without the board's link in the build, those options say so.
#include <cstdio>

#include "backend.h"
#include "settings_keeper.h"
#include "system.h"
#include "wide.h"

#if TOLVENAR_BOARD_LINK
#include "board_link.h"
#include "board_play.h"

namespace {

// This is true only between a successful BoardPlayStart and WindowsBoardStop; Poll, NoticeText and
// Stop check it, so after a failed start or without --board the game runs as usual.
bool on = false;

void SetTitle(const std::string& text) {
    // The board shows its status in the window's title bar, converted to the wide text that
    // SetWindowTextW takes.
    SetWindowTextW(gameWindow, Widen(text).c_str());
}

}  // namespace

void WindowsBoardStart(const Options& options, const GameConfig& game, int64_t (*nowUs)()) {
    if (options.board.empty()) return;
    std::string folder = UserDataFolder();
    std::string why;
    // When the data folder cannot be made, an empty folder is passed on and the reason is dropped.
    if (!folder.empty() && !MakeFolders(folder, &why)) folder.clear();
    BoardPlayHooks hooks;
    hooks.setTitle = SetTitle;  // the clock's timer polls: no waking needed
    hooks.nowUs = nowUs;
    std::string error;
    // A name given on the command line takes precedence over the name kept in the settings.
    const std::string name = options.name.empty() ? KeptSettings().name : options.name;
    on = BoardPlayStart(options.board, name, folder, game, hooks, &error);
    // A failed start leaves `on` false, so the game carries on without the board.
    if (!on) Say("tolvenar: " + error + "; the games are played as usual, not for the board");
}

bool WindowsBoardPoll() {
    return on && BoardPlayPoll();
}

const char* WindowsNoticeText(const char* gameText) {
    return on ? BoardNoticeText(gameText) : gameText;
}

void WindowsBoardStop() {
    // Stop is called only after a successful start, and `on` is cleared, so a second call does
    // nothing.
    if (on) BoardPlayStop();
    on = false;
}

int WindowsSubmit(const Options& options) {
    return SubmitFromCommandLine(options.submitPath, options.board, options.name, "tolvenar", stdout, stderr);
}

bool WindowsBoardUrlValid(const std::string& url, std::string* why) {
    return BoardUrlValid(url, why);
}

#else

// In a build without the board's link, only a --board request is reported; otherwise this does
// nothing.
void WindowsBoardStart(const Options& options, const GameConfig&, int64_t (*)()) {
    if (!options.board.empty()) Say("tolvenar: this tolvenar.exe was built without the board's link; --board is not there");
}
bool WindowsBoardPoll() { return false; }
const char* WindowsNoticeText(const char* gameText) { return gameText; }
void WindowsBoardStop() {}
int WindowsSubmit(const Options&) {
    Say("tolvenar: this tolvenar.exe was built without the board's link; --submit is not there");
    // The exit code is 2 because --submit cannot work in this build.
    return 2;
}
// This always returns false, so any board URL is refused and the reason names it.
bool WindowsBoardUrlValid(const std::string& url, std::string* why) {
    *why = "this tolvenar.exe was built without the board's link; --board " + url + " is not there";
    return false;
}

#endif
