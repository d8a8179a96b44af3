// SPDX-License-Identifier: MIT
// The loop: the game advanced from the real clock once per base period,
// sleeping in between, with input handled as it arrives. Every key press,
// from the keyboard or made by a gamepad, goes to the game (platform.h),
// which decides where it goes; while a recording is watched, its viewer's
// keys go to the viewer first. The desktop applies what the player asked
// for (full screen, sound) and shows the picture when the game asks.
#include <SDL.h>

#include <chrono>

#include "desktop_board.h"
#include "canvas.h"
#include "challenge.h"
#include "desktop.h"
#include "overlays.h"
#include "notice_logic.h"
#include "pad_logic.h"
#include "platform.h"
#include "score_keeper.h"
#include "settings.h"

namespace {

// A paused game still looks for a gamepad plugged in, and for signals.
constexpr uint32_t MAX_WAIT_MS = 250;
constexpr uint32_t PAD_WAKE_MS = (GAME_PERIOD_US + 999) / 1000;

std::chrono::steady_clock::time_point origin;
bool quit = false;
LoopStats stats;
PadMapper pads;
PlayerRequests applied;
NoticeLayout notice{};  // where the box was last drawn
NoticeClick click;
bool boxShown = false;

// The frame, with a band or the box over it as the game says.
void ShowPicture() {
    if (quit) return;
    const GameView& v = GameViewNow();
    const Canvas* frame = GameFrame();
    if (v.noticeOpen && !boxShown) click = NoticeClick{};  // a new box: no click on it yet
    boxShown = v.noticeOpen;
    // The game over's notice carries the board's answer (--board).
    GameView shown = v;
    shown.noticeText = DesktopNoticeText(v.noticeText);
    const Canvas* picture = ComposeView(frame, shown, true, &notice);
    PresentFrame(picture);
    if (picture != frame) return;
    LoopStatsFrame(&stats, ClockNowUs());
}

// What the player asked for since the last look, one step at a time.
void ApplyRequests() {
    const PlayerRequests& r = GameViewNow().requests;
    Settings& s = CurrentSettings();
    for (; applied.fullScreen != r.fullScreen; applied.fullScreen++) ToggleFullScreen();
    const bool sound = SoundAvailable();
    for (; applied.music != r.music; applied.music++) {
        if (!sound) continue;
        s.music = !SoundMusicOn();  // --no-music may have turned it off for this run only
        SoundSetMusic(s.music);
        SettingsChanged();
    }
    for (; applied.effects != r.effects; applied.effects++) {
        if (!sound) continue;
        s.effects = !SoundEffectsOn();
        SoundSetEffects(s.effects);
        SettingsChanged();
    }
    for (; applied.volumeDown != r.volumeDown; applied.volumeDown++) {
        if (!sound || s.volume <= 0) continue;
        SoundSetVolume(--s.volume);
        SettingsChanged();
    }
    for (; applied.volumeUp != r.volumeUp; applied.volumeUp++) {
        if (!sound || s.volume >= VOLUME_STEPS) continue;
        SoundSetVolume(++s.volume);
        SettingsChanged();
    }
}

void Shown(bool show) {
    if (GameViewNow().paused) LoopStatsPaused(&stats);
    if (show) ShowPicture();
}

// A key of the keyboard or made by a gamepad, as the game's code.
void GameCodeKey(int code, bool down, bool repeat, bool alt) {
    if (quit) return;
    if (PlaybackActive() && down) {
        const ViewerKey viewer = ViewerKeyFor(code);
        if (viewer != ViewerKey::Other) {
            PlaybackKey(viewer, repeat, ClockNowUs());
            return;
        }
    }
    Shown(ChallengeKey(ClockNowUs(), KeyEvent{code, down, repeat, alt}));
    ApplyRequests();
}

void HandleKey(const SDL_Event& event) {
    const SDL_Keysym& key = event.key.keysym;
    const int code = TranslateKey(key.sym);
    if (code == 0) return;
    GameCodeKey(code, event.type == SDL_KEYDOWN, event.key.repeat != 0, (key.mod & KMOD_ALT) != 0);
}

void PadKey(int code, bool down, bool repeat) {
    GameCodeKey(code, down, repeat, false);
}

// True when a picture is to be shown.
bool StepIfDue() {
    const int64_t now = ClockNowUs();
    if (PlaybackActive()) return PlaybackStep(now);
    const int64_t before = GameViewNow().period;
    const bool show = GameAdvance(now);
    if (GameViewNow().period == before) return show;
    ScoreKeeperAfterStep(GameViewNow().bestScore, now);
    LoopStatsTick(&stats, now, GameViewNow().period, GameViewNow().mergedPeriods);
    PadMapRepeat(pads.map, GameViewNow().period, PadKey);
    return show;
}

void HandleWindowEvent(const SDL_WindowEvent& w) {
    switch (w.event) {
    case SDL_WINDOWEVENT_EXPOSED: PresentAgain(); return;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        WindowSizeChanged();
        PresentAgain();
        return;
    case SDL_WINDOWEVENT_FOCUS_LOST: {
        // SDL has let go of the keyboard's keys already; the pads let go of theirs.
        PadLetGo(pads, PadKey);
        Shown(GameFocus(ClockNowUs(), false));
        return;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED: Shown(GameFocus(ClockNowUs(), true)); return;
    default: return;
    }
}

void HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: quit = true; return;
    case SDL_WINDOWEVENT: HandleWindowEvent(event.window); return;
    case SDL_SYSWMEVENT: SystemWindowEvent(event.syswm.msg); return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: HandleKey(event); return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (!GameViewNow().noticeOpen) return;
        // The box is laid out on the canvas; the click is on the scaled window.
        SDL_Event onCanvas = event;
        int x = 0, y = 0;
        if (!WindowToCanvas(event.button.x, event.button.y, &x, &y)) return;
        onCanvas.button.x = x;
        onCanvas.button.y = y;
        if (NoticeClickedOk(click, onCanvas, notice.button)) Shown(GameNoticeDismissed());
        return;
    }
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION: {
        PadDevices(event);
        PadFeed(pads, event, GameViewNow().period, PadKey);
        return;
    }
    default: return;
    }
}

}  // namespace

void ClockStart() {
    origin = std::chrono::steady_clock::now();
}

int64_t ClockNowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - origin).count();
}

void RunGameLoop(void (*afterFirstPicture)()) {
    // A tick waits for no one but the clock: on a busy machine a thread of
    // ordinary priority can wake a whole period late, and that period's tick
    // is merged into the next. Where the system allows it (root, or rtkit
    // for a desktop user) this thread is woken ahead of ordinary work.
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);
    while (!quit) {
        if (DesktopBoardPoll()) ShowPicture();
        if (StepIfDue()) {
            ShowPicture();
            if (afterFirstPicture != nullptr && stats.firstFrameUs >= 0) {
                afterFirstPicture();
                afterFirstPicture = nullptr;
            }
            continue;
        }
        SaveSettingsIfDue();
        SDL_Event event;
        const int64_t now = ClockNowUs();
        uint32_t wait = PlaybackActive() ? PlaybackSleepMs(now) : GameSleepMs(now);
        const uint32_t save = SettingsWaitMs();
        if (save < wait) wait = save;
        if (wait > MAX_WAIT_MS) wait = MAX_WAIT_MS;
        // A held pad repeats on the game's periods, even while it sleeps.
        if (PadMapFireHeld(pads.map) && wait > PAD_WAKE_MS) wait = PAD_WAKE_MS;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(wait)) == 0) continue;
        // The game may have slept through quiet periods: an input is applied
        // after them, as it would have been had the loop woken at each.
        if (StepIfDue()) ShowPicture();
        do {
            HandleEvent(event);
        } while (!quit && SDL_PollEvent(&event) != 0);
    }
}

bool QuitRequested() {
    return quit;
}

const LoopStats& GetLoopStats() {
    return stats;
}
