// SPDX-License-Identifier: MIT
// How a store saves its file, on top of system.h: under the store's lock,
// the new text goes into a temporary beside the file and is renamed over it,
// or thrown away when anything failed, so a save is whole or not at all.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// `write` reads the old text from `target` (the file `path` leads to) and
// writes the new one into `out`; false, with the reason in `error`, drops
// the save. `busy` tells that another game held the lock past `lockWaitMs`.
bool ReplaceStoreFile(const std::string& path, int lockWaitMs, bool* busy, std::string* error,
                      const std::function<bool(const std::string& target, FILE* out, std::string* error)>& write);

// `dir` and `name` as one path.
std::string StorePath(const std::string& dir, const char* name);
