// SPDX-License-Identifier: MIT
#include "notice_pause.h"

#include "clock.h"
#include "game.h"
#include "observers.h"
#include "texts.h"

namespace {
bool noticeOpen = false;
}  // namespace

bool NoticeOpen() {
    return noticeOpen;
}

void ResetNotice() {
    noticeOpen = false;
}

void OpenNotice() {
    noticeOpen = true;
    NotifyNoticeOpened(CurrentTexts().defeat, CurrentTexts().noticeCaption);
    AskToShow();
}

void DismissNotice() {
    if (!noticeOpen) return;
    noticeOpen = false;
    // The held frame is finished before the clock runs the rest of its step, so its balls land
    // before any later timer fires.
    FinishHeldFrame();
    GameClockResumeHeldStep();
}

bool PauseGame(int64_t nowUs) {
    if (GameClockPaused()) return true;
    // This refuses while the notice is open, or when the clock itself declines; an already paused
    // game returns true above, with no second repaint.
    if (noticeOpen || !GameClockPause(nowUs)) return false;
    AskToShow();
    return true;
}

void ResumeGame(int64_t nowUs) {
    if (!GameClockPaused()) return;
    GameClockResume(nowUs);
    AskToShow();
}

bool GamePaused() {
    return GameClockPaused();
}
