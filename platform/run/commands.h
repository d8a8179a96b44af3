// SPDX-License-Identifier: MIT
// The script commands of tolvenar-headless, one line at a time.
#pragma once

#include <iosfwd>
#include <string>

enum class CommandResult { Ok, Close, Error };

// Runs one script line (blank lines and # comments do nothing). Output goes
// to standard output; on Error, `error` says what was wrong.
CommandResult RunCommandLine(const std::string& line, std::string* error);

// The whole game state as one line of JSON.
std::string StateJson();

// Runs a script's lines from `in` until it ends, `close` (the game is closed
// and saves) or a bad line; the exit status: 0, 1 when standard output
// failed, or 2 with `error` naming the line. A `tick N` cut short by the game-over notice runs the next lines
// inside the notice and finishes its periods once a key press has closed it.
int RunScript(std::istream& in, std::string* error);

// Plays a recording as fast as it goes and checks its final state; the exit
// status: 0 it matches, 1 it differs (the first differing value named), 2 the
// file is not a good recording, 3 it has no end line (cut off) but matched as
// far as it goes. The verdict is one line, on standard output for 0.
int PlayReplayFile(const char* path);

// Prints a script of driver commands that plays the recording, ending with
// `digest`; 0, or 2 for a bad file.
int PrintReplayScript(const char* path);
