// SPDX-License-Identifier: MIT
// The desktop's --board, --name and --submit (board_link/board_play.h);
// without the board's HTTP in the build, those options say so.
#pragma once

#include <string>

#include "platform.h"

struct Options;
struct SDL_Window;

bool DesktopBoardStart(const Options& options, const GameConfig& game, SDL_Window* window, std::string* error);
bool DesktopBoardPoll();
const char* DesktopNoticeText(const char* gameText);
void DesktopBoardStop();
int DesktopSubmit(const Options& options);
