// SPDX-License-Identifier: MIT
// Telling the observers (platform.h) what the game does, as it happens.
#pragma once

#include <cstdint>

void NotifyTimerArmed(int id, uint32_t periodMs);
void NotifyTimerStopped(int id);
void NotifyNoticeOpened(const char* text, const char* caption);
void NotifyControlKey(int key, bool down);
void NotifyNoticeDismissed();
void NotifyStepping(int64_t fromPeriod, int64_t toPeriod);
void NotifyStepped(int64_t fromPeriod, int64_t toPeriod);
// An observer watches the steps (a recording): quiet stretches stop at each
// multiple of GAME_CHECK_PERIODS for it.
bool StepsWatched();
