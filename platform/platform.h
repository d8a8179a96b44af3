// SPDX-License-Identifier: MIT
// The game as a front end sees it: the one header a backend includes to run
// the game, and the rules every backend follows. A new front end is written
// from this header alone (see HACKING.md); the headless driver
// (platform/headless) is the smallest one.
//
// The game owns its time (the timers, a clock of base periods of 1/64 s),
// its input rules (which key goes where, the notice, pause) and its state.
// A backend brings a clock, keys, a way to show a 953 x 390 picture, and two
// outputs (an effect sound, a place to keep the best score). It never writes
// the game's state and never decides from it where a key goes.
//
// The contract:
//  1. Create the game with the backend's clock in microseconds (any origin,
//     never going back), a seed, the stored best score and the outputs; a
//     host that plays one game after another creates it again for each.
//     Destroy it once at the end, whatever the way out (it saves the best
//     score through `saveBest`); calls after that do nothing.
//  2. Call GameAdvance(now) whenever the clock may have passed a base period,
//     and before passing on an input; GameSleepMs(now) says how long there is
//     nothing to do (GAME_IDLE: none until an input, as at the start screen or
//     while paused). While nothing moves, the game sleeps through the periods
//     that would change nothing and draw the same picture, up to the next one
//     that can change something. Several periods passed at once (a stall, a
//     hidden tab) are not replayed in a burst.
//  3. Pass every key press and release, auto-repeats included, to GameKey:
//     the game's own code for it (keys.h), or the Windows virtual-key code.
//     The game decides where it goes, in this order: the comforts (full
//     screen, music, effects, volume: counted in the view's requests, which
//     the backend applies), then the open notice (Enter, Space and Escape
//     close it when let go, if pressed while it was open), then the help
//     (F1 shows and hides it, pausing the game while it shows; Escape hides
//     it too, P hides it and carries on), then pause (P, Pause), then the
//     game's controls. Releases reach the controls even under the notice or
//     a pause, so that no key stays held (but not those of the comfort,
//     help and pause keys, whose presses never do). While a recording is
//     watched (run/replay.h) the player's keys reach only the comforts: a
//     viewer's own keys (speed, its pause) are the backend's.
//  4. Report the player closing the notice some other way (an OK button) with
//     GameNoticeDismissed(), and focus with GameFocus(): losing it lets go
//     of every key the game holds and pauses a running game. A backend whose
//     system sends no releases for keys held when the focus went (Windows,
//     the browser) needs nothing more; one whose system does (SDL) sends
//     them first, as they come.
//  5. Every call that returns true asks for the picture to be shown (now, or
//     at the backend's next chance): GameFrame(), with the help band over
//     it while the view says so, else the pause band while paused, and the
//     notice over it while the notice is open (the backend's own box, or the
//     shared one); ComposeView() of platform/draw/overlays.h does all of it.
//     The call whose step opens the notice returns true: show the game-over
//     frame with the notice. Show nothing new while the notice holds the
//     frame; the call that closes it returns true, and the finished frame is
//     then shown. A backend may show the last picture again at any time (a
//     window uncovered or resized).
//  6. Outputs are called from inside the calls above and never call back into
//     the game. A sound asked for while the backend is closing may be dropped.
//  7. After each call, apply the view's requests that changed (toggle full
//     screen, music or effects; step the volume, within its range).
//
// Time in microseconds is the backend's own clock; the game works in base
// periods and never reads a clock itself. Nothing here allocates once the
// game is created.
#pragma once

#include <cstdint>

#include "keys.h"

struct Canvas;  // the 953 x 390 picture, 0x00RRGGBB pixels (draw/canvas.h)
// The records of the state, declared from their field lists (core/state_fields.h).
struct GameState;
struct Enemy;
struct Shell;
struct Effect;

// ---- what the backend supplies -------------------------------------------------

struct GameOutputs {
    // An effect by wave id (WAVE_FIRE, WAVE_LAND); a new one cuts off the one
    // playing, never the music. May be null: silence.
    void (*playEffect)(int waveId) = nullptr;
    // The best score to keep: at each game over and at GameDestroy(). The
    // store never lowers it. May be null: nothing is kept.
    void (*saveBest)(int32_t score) = nullptr;
};

// What the game does, as it happens: for a driver's events and for
// recordings. Every pointer may be null; `context` is passed back.
struct GameObserver {
    void* context = nullptr;
    void (*timerArmed)(void* context, int id, uint32_t periodMs) = nullptr;
    void (*timerStopped)(void* context, int id) = nullptr;
    void (*noticeOpened)(void* context, const char* text, const char* caption) = nullptr;
    // A key that reached the game's controls (what a recording holds).
    void (*controlKey)(void* context, int key, bool down) = nullptr;
    void (*noticeDismissed)(void* context) = nullptr;
    // Each step of the clock, before and after; `to - from` periods at once
    // (1, or several in a stall). A step observer sees every period that is
    // a multiple of GAME_CHECK_PERIODS stepped to, quiet stretches included.
    void (*stepping)(void* context, int64_t fromPeriod, int64_t toPeriod) = nullptr;
    void (*stepped)(void* context, int64_t fromPeriod, int64_t toPeriod) = nullptr;
};
constexpr int64_t GAME_CHECK_PERIODS = 64;
constexpr int GAME_MAX_OBSERVERS = 4;

// ---- the game's texts ------------------------------------------------------------
// One table per language. The language changes pixels only (the prompts in
// the frame, the overlays' texts): it is in no state field, digest or
// recording, so a game plays and replays the same in every language.

enum class GameLanguage : uint8_t { Korean, English };
constexpr int GAME_LANGUAGES = 2;

// A line of the help band: the keys, and what they do.
struct HelpRow {
    const char* keys;
    const char* action;
};
constexpr int HELP_ROWS = 8;

struct GameTexts {
    const char* startPrompt;    // drawn by the game in its frame
    const char* restartPrompt;  // likewise, at a game over
    const char* defeat;         // the notice's text
    const char* noticeCaption;
    const char* okLabel;        // the notice's button
    const char* paused;         // the pause band's two lines
    const char* pauseHint;
    const char* helpTitle;      // the help band: a title, the rows, a hint
    const char* helpHint;
    HelpRow helpRows[HELP_ROWS];
};
const GameTexts& GameTextsOf(GameLanguage language);

// "ko", "en": the words of --lang and of the settings' Language=.
const char* GameLanguageCode(GameLanguage language);
bool GameLanguageFromCode(const char* code, GameLanguage* out);

// Every text of every language, for what prepares glyphs ahead (the
// browser's atlas): fills up to `capacity` and returns how many there are.
constexpr int GAME_TEXT_COUNT = GAME_LANGUAGES * (9 + 2 * HELP_ROWS);
int GameTextList(const char** out, int capacity);

struct GameConfig {
    int64_t nowUs = 0;       // the backend's clock at creation
    uint32_t seed = 0;       // the random generator's (a front end uses the time)
    int32_t storedBest = 0;  // the best score kept from before
    GameOutputs outputs;
    const GameObserver* observer = nullptr;  // optional; kept by pointer
    // Every game starts with this many lives (--debug-lives); 0: the rules' 20.
    int32_t startLives = 0;
    // Up to this many periods passed at once are stepped one by one, more are
    // one merged step (a stall). 1 for a loop that wakes at each period; a
    // display's slower animation callback wants a few.
    int catchUpPeriods = 1;
    // The notice closes on the press of Enter, Space or Escape rather than on
    // its release (the headless driver's scripts, which have no auto-repeat).
    bool noticeClosesOnPress = false;
    GameLanguage language = GameLanguage::Korean;
};

// ---- running the game ------------------------------------------------------------

constexpr int64_t GAME_PERIOD_US = 15625;  // the base period, 1/64 s

void GameCreate(const GameConfig& config);
void GameDestroy();

// Steps the game to the backend's time now; true when a picture is to be shown.
bool GameAdvance(int64_t nowUs);
// Milliseconds until there may be something to do; GAME_IDLE while paused.
constexpr uint32_t GAME_IDLE = 0xFFFFFFFF;
uint32_t GameSleepMs(int64_t nowUs);

struct KeyEvent {
    int key;              // keys.h, or a virtual-key code 0-255
    bool down;            // pressed, or let go
    bool repeat = false;  // the system's auto-repeat of a held key
    bool alt = false;     // with Alt held (Alt+Enter: full screen)
};
bool GameKey(int64_t nowUs, const KeyEvent& event);
bool GameNoticeDismissed();
bool GameFocus(int64_t nowUs, bool focused);
// The language from now on (a switch between games): the view's texts at
// once, the frame's prompts where the game draws them next. Nothing else
// changes; true when a picture is to be shown.
bool GameSetLanguage(GameLanguage language);

// ---- what a backend shows --------------------------------------------------------

const Canvas* GameFrame();

// What the player asked the front end for, counted since creation; a backend
// applies each change of a count (volume steps one at a time, within range).
struct PlayerRequests {
    uint32_t fullScreen = 0;
    uint32_t music = 0;
    uint32_t effects = 0;
    uint32_t volumeUp = 0;
    uint32_t volumeDown = 0;
};

struct GameView {
    int64_t period = 0;         // base periods stepped so far
    int32_t bestScore = 0;      // for a backend that keeps it during play
    int64_t mergedPeriods = 0;  // periods passed over by merged steps (stalls)
    bool noticeOpen = false;    // the game-over notice holds the frame
    const char* noticeText = "";
    const char* noticeCaption = "";
    bool paused = false;
    const char* pauseTitle = "";  // the band's two lines
    const char* pauseHint = "";
    // F1: the help band over the frame, in place of the pause band (the game
    // is paused while it shows).
    bool helpShown = false;
    GameLanguage language = GameLanguage::Korean;
    const GameTexts* texts = nullptr;  // the language's, never null once created
    PlayerRequests requests;
};
const GameView& GameViewNow();

// ---- what tests and tools read ---------------------------------------------------
// The whole state, live (valid until the next call into the game): the
// records of state_fields.h, the notice, the random generator, and the timer
// table. The digest and the driver's `state` are made from it.

constexpr int TIMER_SLOTS = 8;
struct TimerState {
    bool armed;
    uint32_t periodMs;
    int64_t dueUs;  // counted from the clock's last step
};
struct GameStateView {
    const GameState* game;
    const Enemy* enemies;  // POOL_SIZE records each, inactive ones included
    const Shell* shells;
    const Effect* effects;
    bool notice;
    uint32_t random;
    int64_t period;
    TimerState timers[TIMER_SLOTS];
    bool heldStep;           // the notice holds a step cut short
    int heldStepNextTimer;   // the timer id it goes on from
};
void GameReadState(GameStateView* out);

