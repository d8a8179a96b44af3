// SPDX-License-Identifier: MIT
// The loop: the game clock stepped from the real clock once per base period,
// sleeping in between, with input handled as it arrives. Every key press,
// from the keyboard or made by a gamepad, goes through HandleKey(): the
// desktop's own keys (pause, full screen, sound) first, then the open notice,
// then, unless the game is paused, the game (through the recording layer,
// replay.h); while a recording is watched, its viewer's keys. Releases always
// reach the game.
#include <SDL.h>

#include <chrono>

#include "canvas.h"
#include "desktop.h"
#include "game.h"
#include "clock.h"
#include "loop_logic.h"
#include "pad_logic.h"
#include "platform.h"
#include "replay.h"
#include "score_keeper.h"
#include "settings.h"

namespace {

// A paused game still looks for a gamepad plugged in, and for signals.
constexpr uint32_t MAX_WAIT_MS = 250;

std::chrono::steady_clock::time_point origin;
bool quit = false;
bool repaint = false;
LoopStats stats{0, 0, -1, -1, 0, 0, false};
PadMapper pads;
int debugLives = 0;

struct NoticeState {
    NoticeInput input;
    Rect button;
} notice;

void Present() {
    repaint = false;
    PresentFrame(BackBuffer());
    stats.frames++;
    if (stats.firstFrameUs < 0) stats.firstFrameUs = ClockNowUs();
}

void FeedNotice(const SDL_Event& event) {
    if (NoticeDismissedBy(notice.input, event, notice.button)) InputNoticeClosed();
}

void SetPaused(bool on) {
    // A recording being watched has its own pause (playback.cpp).
    if (on == GameClockPaused() || PlaybackActive()) return;
    const int64_t now = ClockNowUs();
    if (on) {
        if (!GameClockPause(now)) return;
        stats.paused = true;
        PresentPaused(BackBuffer());
    } else {
        GameClockResume(now);
        PresentFrame(BackBuffer());
    }
}

void DoDesktopKey(DesktopKey key) {
    Settings& s = CurrentSettings();
    switch (key) {
    case DesktopKey::Pause: SetPaused(!GameClockPaused()); return;
    case DesktopKey::FullScreen: ToggleFullScreen(); return;
    case DesktopKey::None: return;
    default: break;
    }
    if (!SoundAvailable()) return;
    if (key == DesktopKey::Music) {
        s.music = !SoundMusicOn();  // --no-music may have turned it off for this run only
        SoundSetMusic(s.music);
    } else if (key == DesktopKey::Effects) {
        s.effects = !SoundEffectsOn();
        SoundSetEffects(s.effects);
    } else {
        const int step = s.volume + (key == DesktopKey::VolumeUp ? 1 : -1);
        if (step < 0 || step > VOLUME_STEPS) return;
        s.volume = step;
        SoundSetVolume(step);
    }
    SettingsChanged();
}

void HandleKey(const SDL_Event& event) {
    const SDL_Keysym& key = event.key.keysym;
    if (event.type == SDL_KEYUP) {
        // Releases reach the game even under the notice or a pause, so no arrow sticks.
        const int vk = TranslateKey(key.sym);
        if (vk != 0) InputKeyUp(vk);
        if (gameNoticeOpen) FeedNotice(event);
        return;
    }
    switch (RoutePress(key.sym, key.mod, gameNoticeOpen, GameClockPaused(), PlaybackActive())) {
    case PressGoesTo::Desktop: {
        const DesktopKey desktop = DesktopKeyFor(key.sym, key.mod);
        if (event.key.repeat == 0 || DesktopKeyRepeats(desktop)) DoDesktopKey(desktop);
        return;
    }
    case PressGoesTo::Notice: FeedNotice(event); return;
    case PressGoesTo::Nowhere: return;
    case PressGoesTo::Game: {
        // Auto-repeats included: holding Space keeps firing.
        const int vk = TranslateKey(key.sym);
        if (vk == 0) return;
        const bool wasRunning = game.running;
        InputKeyDown(vk);
        if (debugLives > 0 && !wasRunning && game.running) game.life = debugLives;
        return;
    }
    case PressGoesTo::Playback: PlaybackKey(key.sym, event.key.repeat != 0, ClockNowUs()); return;
    }
}

void HandlePadKeys(const PadKeys& keys) {
    for (int i = 0; i < keys.count && !quit; i++) HandleKey(keys.events[i]);
}

bool StepIfDue() {
    const int64_t now = ClockNowUs();
    if (PlaybackActive()) return PlaybackStep(now);
    if (!GameClockAdvance(now)) return false;
    ScoreKeeperAfterStep(game.highScore, now);
    stats.ticks++;
    if (stats.lastTickUs >= 0 && !stats.paused) {
        stats.runningUs += now - stats.lastTickUs;
        stats.intervals++;
    }
    stats.lastTickUs = now;
    stats.paused = false;
    PadKeys repeats;
    PadStep(pads, GameClockPeriod(), &repeats);
    HandlePadKeys(repeats);
    return true;
}

void HandleWindowEvent(const SDL_WindowEvent& w) {
    switch (w.event) {
    case SDL_WINDOWEVENT_EXPOSED: PresentAgain(); return;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        WindowSizeChanged();
        PresentAgain();
        return;
    case SDL_WINDOWEVENT_FOCUS_LOST: {
        if (game.running) SetPaused(true);
        PadKeys releases;
        PadLetGo(pads, &releases);
        HandlePadKeys(releases);
        return;
    }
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
        if (!gameNoticeOpen) return;
        // The box is laid out on the canvas; the click is on the scaled window.
        SDL_Event onCanvas = event;
        int x = 0, y = 0;
        if (!WindowToCanvas(event.button.x, event.button.y, &x, &y)) return;
        onCanvas.button.x = x;
        onCanvas.button.y = y;
        FeedNotice(onCanvas);
        return;
    }
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION: {
        PadDevices(event);
        PadKeys keys;
        PadFeed(pads, event, GameClockPeriod(), &keys);
        HandlePadKeys(keys);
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

void RunGameLoop() {
    // A tick waits for no one but the clock: on a busy machine a thread of
    // ordinary priority can wake a whole period late, and that period's tick
    // is merged into the next. Where the system allows it (root, or rtkit
    // for a desktop user) this thread is woken ahead of ordinary work.
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);
    while (!quit) {
        if (StepIfDue()) {
            if (repaint && !quit) Present();
            continue;
        }
        SaveSettingsIfDue();
        SDL_Event event;
        const int64_t now = ClockNowUs();
        uint32_t wait = PlaybackActive() ? PlaybackSleepMs(now) : GameClockWaitMs(now);
        const uint32_t save = SettingsWaitMs();
        if (save < wait) wait = save;
        if (wait > MAX_WAIT_MS) wait = MAX_WAIT_MS;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(wait)) == 0) continue;
        do {
            HandleEvent(event);
        } while (!quit && SDL_PollEvent(&event) != 0);
        // Closing the notice finishes the frame it held.
        if (repaint && !quit && !gameNoticeOpen) Present();
    }
}

void SetDebugLives(int lives) {
    debugLives = lives;
}

void OpenNoticeInput(const Rect& okButton) {
    notice = NoticeState{NoticeInput{}, okButton};
}

bool QuitRequested() {
    return quit;
}

void MarkRepaint() {
    repaint = true;
}

const LoopStats& GetLoopStats() {
    return stats;
}
