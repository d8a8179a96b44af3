// SPDX-License-Identifier: MIT
// The headless driver's `events`: what the game asked of its front end (the
// sounds, the timers armed and stopped, the saves, the notices), one JSON
// object each. The buffer is reserved up front, so that adding to it during
// a tick allocates nothing.
#pragma once

#include <string>

// Events kept between two takes; the rest are counted.
constexpr int EVENT_LOG_MAX = 10000;

void EventLogClear();
void EventLogAdd(const char* json);
// The events since the last take, as a JSON array, and a fresh start. When
// more than EVENT_LOG_MAX came, the array holds the first ones and ends with
// {"event":"dropped","count":N} for the N that were not kept.
std::string EventLogTake();
// `text` as the inside of a JSON string.
void AppendJsonEscaped(std::string& out, const char* text);
