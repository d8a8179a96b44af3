// SPDX-License-Identifier: MIT
// Playing for a hall-of-fame board in a program with a window (--board):
// tickets come in the background, each game started with one is a
// challenge (run/challenge.h), and at its game over it is sent; the answer
// goes into the game-over notice, or the title when the notice is already
// closed. The desktop and the Windows program share it.
#pragma once

#include <cstdint>
#include <string>

#include "platform.h"

struct BoardPlayHooks {
    void (*wake)() = nullptr;                        // from another thread: an answer came
    void (*setTitle)(const std::string& text) = nullptr;
    int64_t (*nowUs)() = nullptr;                    // the program's clock
};

// After GameCreate(): challenges on, recorded into DATA/challenge.replay, and
// the first ticket asked for; false with a sentence (no name, a bad address).
bool BoardPlayStart(const std::string& board, const std::string& name, const std::string& dataFolder,
                    const GameConfig& game, const BoardPlayHooks& hooks, std::string* error);
// Once per turn of the loop: tickets in, finished games out, answers shown.
// True when the notice's text changed while it is open.
bool BoardPlayPoll();
// The notice's text, with the submission's line after it.
const char* BoardNoticeText(const char* gameText);
// Before GameDestroy(): waits for a submission under way.
void BoardPlayStop();
