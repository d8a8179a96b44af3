// SPDX-License-Identifier: MIT
// The hall of fame as one HTML page, every name escaped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store.h"

// "2024-05-01T12:34:56Z"
std::string IsoTime(int64_t unixSeconds);

// withGame: the web game is served at /play/, so "watch" and "play" links
// are offered.
std::string HallOfFamePage(const std::vector<BoardEntry>& allTime, const std::vector<BoardEntry>& today,
                           const std::string& day, bool withGame);

// Where the web game plays a recording of the board: /play/?replay=...
std::string WatchLink(int64_t id);
