// SPDX-License-Identifier: MIT
// Playing for a hall-of-fame board on the desktop (--board, --name,
// --submit); without the board's HTTP in the build, those options say so.
#pragma once

#include <string>

#include "platform.h"

struct Options;
struct SDL_Window;

// After GameCreate(): with --board, challenges on and the first ticket asked
// for; false with a sentence (no name, a bad address).
bool BoardPlayStart(const Options& options, const GameConfig& game, SDL_Window* window, std::string* error);
// Once per turn of the loop: tickets in, finished games out, answers shown.
// True when the notice's text changed while it is open.
bool BoardPlayPoll();
// The notice's text, with the submission's line after it.
const char* BoardNoticeText(const char* gameText);
// Before GameDestroy(): waits for a submission under way.
void BoardPlayStop();
// --submit: the exit code.
int SubmitCommand(const Options& options);
