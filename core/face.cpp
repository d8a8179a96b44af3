// SPDX-License-Identifier: MIT
// The game's face to the front ends (platform.h): creation and the clock in
// (keys, focus and the notice come in through input.cpp); the picture, the
// view and the state out; and the observers told of everything on the way.
#include "platform.h"

#include "clock.h"
#include "draw.h"
#include "drive.h"
#include "game.h"
#include "input.h"
#include "notice_pause.h"
#include "observers.h"
#include "texts.h"
#include "timers.h"

namespace {

bool created = false;
GameConfig config;
const GameObserver* observers[GAME_MAX_OBSERVERS];
GameView view;
bool show = false;  // a picture to show since the last call returned

void UpdateView() {
    view.period = GameClockPeriod();
    view.bestScore = game.highScore;
    view.mergedPeriods = GameClockMergedPeriods();
    const GameTexts& t = CurrentTexts();
    view.noticeOpen = NoticeOpen();
    view.noticeText = t.defeat;
    view.noticeCaption = t.noticeCaption;
    view.paused = GamePaused();
    view.pauseTitle = t.paused;
    view.pauseHint = t.pauseHint;
    view.helpShown = HelpShown();
    view.language = CurrentLanguage();
    view.texts = &t;
    view.requests = Requests();
}

}  // namespace

// What each call into the game returns: whether a picture is to be shown.
bool CallDone() {
    UpdateView();
    const bool s = show;
    show = false;
    return s;
}

bool GameCreated() {
    return created;
}

// ---- the face ----

void GameCreate(const GameConfig& c) {
    config = c;
    for (const GameObserver*& o : observers) o = nullptr;
    observers[0] = c.observer;
    created = true;
    show = false;
    SetCurrentLanguage(c.language);
    GameClockStart(c.nowUs, c.catchUpPeriods);
    ResetInput(c.noticeClosesOnPress);
    SetUpGame(c.seed, c.storedBest);
    UpdateView();
}

void GameDestroy() {
    if (!created) return;
    AskToKeepBest(game.highScore);
    created = false;
}

bool GameAdvance(int64_t nowUs) {
    if (!created) return false;
    GameClockAdvance(nowUs);
    return CallDone();
}

bool GameSetLanguage(GameLanguage language) {
    if (!created) return false;
    if (language != CurrentLanguage()) {
        SetCurrentLanguage(language);
        PrepareGameTexts();
        GameClockRedraw();
        AskToShow();
    }
    return CallDone();
}

uint32_t GameSleepMs(int64_t nowUs) {
    if (!created) return GAME_IDLE;
    return GameClockWaitMs(nowUs);
}

const Canvas* GameFrame() {
    return BackBuffer();
}

// Fresh at every look: the run layer steps the clock without the face.
const GameView& GameViewNow() {
    UpdateView();
    return view;
}

void GameReadState(GameStateView* out) {
    out->game = &game;
    out->enemies = enemies;
    out->shells = shells;
    out->effects = effects;
    out->notice = NoticeOpen();
    out->random = RandomState();
    out->period = GameClockPeriod();
    // A timer that is not armed keeps its old period and due time, which
    // count for nothing: arming sets both.
    for (int id = 0; id < TIMER_SLOTS; id++) {
        TimerState& t = out->timers[id];
        uint32_t period = 0;
        int64_t due = 0;
        t.armed = TimersArmed(id, &period) && TimersDueAt(id, &due);
        t.periodMs = t.armed ? period : 0;
        t.dueUs = t.armed ? due - TimersNow() : 0;
    }
    int resumeId = 0;
    out->heldStep = TimersCut(&resumeId);
    out->heldStepNextTimer = out->heldStep ? resumeId : 0;
}

// ---- what the game asks of the front end ----

void AskForSound(int waveId) {
    if (config.outputs.playEffect != nullptr) config.outputs.playEffect(waveId);
}

void AskToKeepBest(int32_t score) {
    if (config.outputs.saveBest != nullptr) config.outputs.saveBest(score);
}

void AskToShow() {
    show = true;
}

int32_t StartLives() {
    return config.startLives > 0 ? config.startLives : START_LIFE;
}

// ---- observers ----

bool AddObserver(const GameObserver* observer) {
    for (const GameObserver*& o : observers) {
        if (o == nullptr) {
            o = observer;
            return true;
        }
    }
    return false;
}

void RemoveObserver(const GameObserver* observer) {
    for (const GameObserver*& o : observers) {
        if (o == observer) o = nullptr;
    }
}

// Every observer with a hook for it hears it.
#define TELL(hook, ...)                                                                  \
    for (const GameObserver* o : observers) {                                            \
        if (o != nullptr && o->hook != nullptr) o->hook(o->context __VA_OPT__(, ) __VA_ARGS__); \
    }

void NotifyTimerArmed(int id, uint32_t periodMs) { TELL(timerArmed, id, periodMs) }
void NotifyTimerStopped(int id) { TELL(timerStopped, id) }
void NotifyNoticeOpened(const char* text, const char* caption) { TELL(noticeOpened, text, caption) }
void NotifyControlKey(int key, bool down) { TELL(controlKey, key, down) }
void NotifyNoticeDismissed() { TELL(noticeDismissed) }
void NotifyStepping(int64_t fromPeriod, int64_t toPeriod) { TELL(stepping, fromPeriod, toPeriod) }
void NotifyStepped(int64_t fromPeriod, int64_t toPeriod) { TELL(stepped, fromPeriod, toPeriod) }

bool StepsWatched() {
    for (const GameObserver* o : observers) {
        if (o != nullptr && (o->stepping != nullptr || o->stepped != nullptr)) return true;
    }
    return false;
}
