// SPDX-License-Identifier: MIT
// The headless driver's commands, one script line at a time, against the
// game as it stands (created by the caller). tolvenar-headless, the browser's
// driver and the tests all run scripts through here.
#pragma once

#include <cstdio>
#include <iosfwd>
#include <string>

enum class CommandResult { Ok, Close, Error };

// Runs one script line (blank lines and # comments do nothing); what it
// prints is added to `out`. On Error, `error` says what was wrong. A
// `tick N` cut short by the game-over notice leaves the rest to the script's
// next lines (RunScript() runs it once the notice is closed).
CommandResult RunCommandLine(const std::string& line, std::string* out, std::string* error);

// The whole game state as one line of JSON.
std::string StateJson();

// Runs a script's lines until it ends, `close` (the game is destroyed and
// saves) or a bad line, writing what they print to `out` as it goes; the
// exit status: 0, 1 when `out` failed, or 2 with `error` naming the line. A
// `tick N` cut short by the game-over notice runs the next lines inside the
// notice and finishes its periods once a key press has closed it.
int RunScript(std::istream& in, std::FILE* out, std::string* error);
// The same for a script held in memory, its output added to `out`.
int RunScriptText(const std::string& script, std::string* out, std::string* error);

// Plays a recording as fast as it goes and checks its final state; the exit
// status: 0 it matches, 1 it differs (the first differing value named), 2 the
// file is not a good recording, 3 it has no end line (cut off) but matched as
// far as it goes. The verdict is one line, on `out` for 0, else on `err`.
int PlayReplayFile(const char* path, std::FILE* out, std::FILE* err);

// Prints to `out` a script of driver commands that plays the recording,
// ending with `digest`; 0, or 2 for a bad file (said on `err`).
int PrintReplayScript(const char* path, std::FILE* out, std::FILE* err);
