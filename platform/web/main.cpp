// SPDX-License-Identifier: MIT
// tolvenar in the browser: the same game and canvas as the desktop, advanced
// from the browser's animation callback. The page plays (and records, in
// memory) or watches a recording.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "canvas.h"
#include "challenge.h"
#include "commands.h"
#include "overlays.h"
#include "platform.h"
#include "replay.h"
#include "resources.h"
#include "settings.h"
#include "state_fields.h"
#include "web.h"

void OfferChallenge(const ChallengeGame& game);

namespace {

// A 60 Hz display calls back a little slower than the game's 64 Hz, so a
// callback now and then finds two base periods passed: the game steps both.
// More than this many (a hidden tab, a long stall) merge into one step, as
// on the desktop, so the missed time is not replayed in a burst.
constexpr int CATCH_UP_PERIODS = 4;
// The recording lives on Emscripten's in-memory file system: the shared
// recorder writes it as it writes a file on the desktop, and nothing is kept
// once the page goes.
constexpr const char* kRecordingPath = "/recording.tlvr";
constexpr const char* kWatchPath = "/watched.tlvr";
// A challenge game for the board that serves the page, recorded alone.
constexpr const char* kChallengePath = "/challenge.tlvr";
GameConfig lastConfig;  // of the game being played, for a challenge to start from
// At most this much real time counts at once while watching, so that a
// hidden tab does not rush the recording on when it comes back.
constexpr int64_t WATCH_MAX_GAP_US = 250000;
constexpr int WATCH_FAST = 4;

enum class Mode { Play, Watch };
Mode mode = Mode::Play;

double steps = 0;
bool noticeShown = false;
// The first picture is shown before the rest of the start's work: the
// pictures it did not draw and the sounds wait for the callback after it.
bool firstShown = false;
bool settled = false;
// The game-over notice was closed and no game has started since: the next
// Enter starts a fresh game, so that each recording holds one game.
bool afterGameOver = false;
PlayerRequests applied;
Settings settings;
uint32_t rgba[CANVAS_WIDTH * CANVAS_HEIGHT];

Replay slots[2];
Replay* watched = &slots[0];
struct WatchClock {
    int64_t positionUs = 0;
    int64_t lastUs = -1;
    int speed = 1;
    bool paused = false;
    bool ended = false;
} watch;

void TellWatch() {
    PageWatchState(mode == Mode::Watch, watch.speed, watch.paused, watch.ended);
}

int64_t WatchPeriodAt(int64_t nowUs) {
    if (watch.lastUs >= 0 && !watch.paused) {
        int64_t gap = nowUs - watch.lastUs;
        if (gap > WATCH_MAX_GAP_US) gap = WATCH_MAX_GAP_US;
        watch.positionUs += gap * watch.speed;
    }
    watch.lastUs = nowUs;
    return watch.positionUs / GAME_PERIOD_US;
}

GameLanguage Language() {
    GameLanguage language = GameLanguage::Korean;
    GameLanguageFromCode(settings.language.c_str(), &language);
    return language;
}

void Created() {
    applied = GameViewNow().requests;
    noticeShown = false;
    PrepareOverlays(*GameViewNow().texts);
}

void StartPlaying(uint32_t seed) {
    GameConfig config;
    config.nowUs = NowUs();
    config.seed = seed != 0 ? seed : static_cast<uint32_t>(std::time(nullptr));
    config.storedBest = LoadStoredBest();
    config.outputs.playEffect = PagePlayEffect;
    config.outputs.saveBest = KeepBest;
    config.catchUpPeriods = CATCH_UP_PERIODS;
    config.language = Language();
    GameCreate(config);
    lastConfig = config;
    mode = Mode::Play;
    afterGameOver = false;
    std::string error;
    if (!RecordStart(kRecordingPath, "tolvenar", &error)) std::fprintf(stderr, "tolvenar: %s\n", error.c_str());
    Created();
    TellWatch();
}

void StartSound();

void AnimationFrame() {
    if (firstShown && !settled) {
        settled = true;
        DecodeLoadedPictures();
        StartSound();
    }
    const int64_t now = NowUs();
    if (mode == Mode::Watch) {
        // The view is brought up to date by GameViewNow(), not by the
        // recording's steps: asked again after them.
        const int64_t before = GameViewNow().period;
        if (!watch.ended && !ReplayPlayTo(WatchPeriodAt(now))) {
            watch.ended = true;
            const ReplayResult r = ReplayFinish();
            PageWatchEnded(r.message.c_str(), r.verdict == ReplayVerdict::Match);
            TellWatch();
        }
        if (GameViewNow().period != before) Show();
        return;
    }
    // A page left open for a day: a fresh ticket before the next Enter.
    if (ChallengeDropStaleTicket()) PageWantTicket();
    const GameView& v = GameViewNow();
    const int64_t periods = v.period;
    const int64_t merged = v.mergedPeriods;
    bool show = GameAdvance(now);
    // A merged step of n periods is one step.
    steps += static_cast<double>((v.period - periods) - (v.mergedPeriods - merged));
    show = HeldStep(now) || show;
    Took(show);
}

void StartSound() {
    for (int id : {static_cast<int>(WAVE_FIRE), static_cast<int>(WAVE_LAND)}) {
        ResourceData res;
        if (ResourceBytes(id, res)) PageSetWave(id, res.data, static_cast<int>(res.size));
    }
    PageSetSound(settings.music, settings.effects, settings.volume);
    PageStartMusic();
}

// A count that moved since the last look: its change, and the new count kept.
int Moved(uint32_t now, uint32_t& seen) {
    const int by = static_cast<int>(now - seen);
    seen = now;
    return by;
}

}  // namespace

int64_t NowUs() {
    return static_cast<int64_t>(emscripten_get_now() * 1000.0);
}

bool Watching() {
    return mode == Mode::Watch;
}

// What the player asked the page for since the last look (full screen, music,
// effects, the volume): applied, and kept in the settings.
void ApplyRequests() {
    PlayerRequests now = GameViewNow().requests;
    if (Moved(now.fullScreen, applied.fullScreen) % 2 != 0) PageToggleFullscreen();
    bool changed = false;
    if (Moved(now.music, applied.music) % 2 != 0) {
        settings.music = !settings.music;
        changed = true;
    }
    if (Moved(now.effects, applied.effects) % 2 != 0) {
        settings.effects = !settings.effects;
        changed = true;
    }
    const int volume = settings.volume + Moved(now.volumeUp, applied.volumeUp) - Moved(now.volumeDown, applied.volumeDown);
    const int clamped = volume < 0 ? 0 : volume > VOLUME_STEPS ? VOLUME_STEPS : volume;
    if (clamped != settings.volume) {
        settings.volume = clamped;
        changed = true;
    }
    if (!changed) return;
    PageSetSound(settings.music, settings.effects, settings.volume);
    SaveSettings(settings);
}

void Took(bool show) {
    ApplyRequests();
    if (show) Show();
}

// Canvas pixels are 0x00RRGGBB; the page's ImageData wants R, G, B, A bytes.
void Show() {
    const GameView& v = GameViewNow();
    // The notice of a watched game is the recording's to close: drawn on the
    // picture; a played game's is a box in the page.
    const Canvas* c = ComposeView(GameFrame(), v, mode == Mode::Watch, nullptr);
    const int n = c->width * c->height;
    for (int i = 0; i < n; i++) {
        const uint32_t p = c->pixels[i];
        rgba[i] = 0xFF000000u | (p & 0xFFu) << 16 | (p & 0xFF00u) | (p >> 16 & 0xFFu);
    }
    PagePresent(reinterpret_cast<const uint8_t*>(rgba), n * 4, steps);
    firstShown = true;
    if (mode == Mode::Play && v.noticeOpen != noticeShown) {
        noticeShown = v.noticeOpen;
        if (noticeShown) {
            ChallengeGame game;
            if (ChallengeTakeFinished(&game)) {
                OfferChallenge(game);
            } else {
                OfferRecording();
            }
            PageShowNotice(v.noticeText, v.noticeCaption);
        } else {
            PageHideNotice();
            afterGameOver = true;
        }
    }
}

void NewGameIfOver() {
    const GameView& v = GameViewNow();
    if (mode != Mode::Play || !afterGameOver || v.paused || v.noticeOpen) return;
    RecordFinish();
    GameDestroy();
    StartPlaying(0);
}

// A challenge played to its game over: offered as a file, and to the board.
void OfferChallenge(const ChallengeGame& game) {
    std::string text;
    if (std::FILE* f = std::fopen(game.recordPath.c_str(), "rb")) {
        char buf[1 << 14];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
        std::fclose(f);
    }
    PageOfferRecording(text.data(), static_cast<int>(text.size()));
    if (game.whole) PageChallengeOver(game.ticket.c_str(), text.data(), static_cast<int>(text.size()));
}

// The game so far, ended here, for the page to offer as a file.
void OfferRecording() {
    std::string text;
    if (RecordSoFar(&text)) PageOfferRecording(text.data(), static_cast<int>(text.size()));
}

void WatchKey(WatchControl control) {
    if (mode != Mode::Watch || watch.ended) return;
    WatchPeriodAt(NowUs());  // what was watched so far counts at the old pace
    if (control == WatchControl::Speed) watch.speed = watch.speed == 1 ? WATCH_FAST : 1;
    if (control == WatchControl::Pause) watch.paused = !watch.paused;
    TellWatch();
}

// The language switch of the page: the game's texts from now on, kept in
// the settings. 0 Korean, 1 English.
extern "C" EMSCRIPTEN_KEEPALIVE void tolvenar_set_language(int english) {
    const GameLanguage language = english != 0 ? GameLanguage::English : GameLanguage::Korean;
    settings.language = GameLanguageCode(language);
    SaveSettings(settings);
    PageSetLanguage(settings.language.c_str());
    const bool show = GameSetLanguage(language);
    PrepareOverlays(*GameViewNow().texts);
    const GameView& v = GameViewNow();
    if (v.noticeOpen && mode == Mode::Play) PageShowNotice(v.noticeText, v.noticeCaption);
    Took(show);
}

int main() {
    settings = LoadSettings();
    PageSetLanguage(GameLanguageCode(Language()));
    InputInit();
    DecodePicturesOneByOne(true);
    StartPlaying(0);
    // The page leaving saves the best score, as closing the window does.
    EM_ASM(window.addEventListener('pagehide', function() { Module._tolvenar_page_hidden(); }););
    emscripten_set_main_loop(AnimationFrame, 0, 0);
    return 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE void tolvenar_page_hidden() {
    GameDestroy();
}

// The bytes of a recording to watch, filled by the page.
std::vector<uint8_t> watchBytes;

extern "C" EMSCRIPTEN_KEEPALIVE uint8_t* tolvenar_watch_buffer(int size) {
    watchBytes.assign(static_cast<size_t>(size < 0 ? 0 : size), 0);
    return watchBytes.data();
}

// Watches the recording the page put in the buffer; the game being played
// ends (its best score kept, its recording dropped). A bad file is said and
// the game goes on; false then.
extern "C" EMSCRIPTEN_KEEPALIVE int tolvenar_watch() {
    const char* path = kWatchPath;
    std::string error;
    FILE* f = std::fopen(path, "wb");
    const bool written = f != nullptr && std::fwrite(watchBytes.data(), 1, watchBytes.size(), f) == watchBytes.size();
    if (f != nullptr && std::fclose(f) != 0) f = nullptr;
    watchBytes = std::vector<uint8_t>();
    if (!written || f == nullptr) {
        PageWatchEnded("cannot keep the recording in memory", false);
        return 0;
    }
    // Read it whole before anything ends: a bad file changes nothing. It
    // goes into the slot not being watched.
    Replay* next = watched == &slots[0] ? &slots[1] : &slots[0];
    if (!ReplayLoad(path, next, &error)) {
        PageWatchEnded(error.c_str(), false);
        return 0;
    }
    HeldLetGo();
    RecordFinish();
    GameDestroy();
    watched = next;
    GameConfig config;
    config.nowUs = NowUs();
    config.seed = watched->seed;
    config.storedBest = watched->highScore;
    config.outputs.playEffect = PagePlayEffect;  // a watched game never touches the stored best
    config.catchUpPeriods = CATCH_UP_PERIODS;
    config.language = Language();
    GameCreate(config);
    ReplayPlayStart(*watched);
    mode = Mode::Watch;
    watch = WatchClock{};
    WatchPeriodAt(NowUs());
    PageHideNotice();
    Created();
    TellWatch();
    Show();
    return 1;
}

// Back to playing a new game after watching.
extern "C" EMSCRIPTEN_KEEPALIVE void tolvenar_play() {
    if (mode != Mode::Watch) return;
    GameDestroy();
    StartPlaying(0);
    Show();
}

// A fresh game on this seed (0: the time's), recorded from its start; the
// game being played ends. For a page that plays games on seeds of its own.
extern "C" EMSCRIPTEN_KEEPALIVE void tolvenar_new_game(uint32_t seed) {
    HeldLetGo();
    RecordFinish();
    GameDestroy();
    StartPlaying(seed);
    Show();
}

// A key from the page's own controls (touch buttons, gamepads): `source`
// holds it or lets it go, as a held key.
extern "C" EMSCRIPTEN_KEEPALIVE void tolvenar_hold(int source, int code, int down) {
    Hold(source, code, down != 0);
}

// The page is served by a board (GET /api/board answered): the games
// started while a ticket waits are challenges.
extern "C" EMSCRIPTEN_KEEPALIVE void tolvenar_challenge_on() {
    if (!ChallengeModeOn()) ChallengeModeStart(lastConfig, kChallengePath, "tolvenar");
}

// A ticket the page fetched, for the next game: its text put in the buffer
// by the page, the seed as its 32 bits, the last moment to start a game on
// it in Unix seconds (challenge.h).
std::vector<uint8_t> ticketBytes;
extern "C" EMSCRIPTEN_KEEPALIVE uint8_t* tolvenar_ticket_buffer(int size) {
    ticketBytes.assign(static_cast<size_t>(size < 0 ? 0 : size), 0);
    return ticketBytes.data();
}
extern "C" EMSCRIPTEN_KEEPALIVE void tolvenar_offer_ticket(int seed, double startBy) {
    ChallengeOfferTicket(static_cast<uint32_t>(seed), std::string(ticketBytes.begin(), ticketBytes.end()),
                         static_cast<int64_t>(startBy));
}

extern "C" EMSCRIPTEN_KEEPALIVE void tolvenar_watch_control(int control) {
    WatchKey(static_cast<WatchControl>(control));
}

// For the browser tests: the recording so far, offered as at a game over.
extern "C" EMSCRIPTEN_KEEPALIVE void tolvenar_test_offer_recording() {
    OfferRecording();
}

// For the browser tests: the next frames end the game at `score` (a vehicle
// is about to get across with one life left). Through the driver's `set`,
// the one way anything but the game writes its state; a recording cannot
// hold that, so this game goes on unrecorded.
extern "C" EMSCRIPTEN_KEEPALIVE void tolvenar_test_end_game(int score) {
    GameStateView s;
    GameReadState(&s);
    if (!s.game->running) return;
    RecordFinish();
    const std::string best = std::to_string(score > s.game->highScore ? score : s.game->highScore);
    std::string out, error;
    for (const std::string& line : {"set score " + std::to_string(score), "set highScore " + best, std::string("set life 1"),
                                    std::string("enemy 0 x=929 y=269 type=0 speed=2 fromLeft=1 active=1")}) {
        RunCommandLine(line, &out, &error);
    }
}

// For the browser tests, which see the game only through the page: one value
// of the state by number (see tests/web/browser_test.mjs).
extern "C" EMSCRIPTEN_KEEPALIVE int tolvenar_test_value(int which) {
    GameStateView s;
    GameReadState(&s);
    auto count = [](const auto* pool) {
        int n = 0;
        for (int i = 0; i < POOL_SIZE; i++) n += pool[i].active ? 1 : 0;
        return n;
    };
    switch (which) {
    case 0: return s.game->running ? 1 : 0;
    case 1: return s.game->cannonX;
    case 2: return s.game->score;
    case 3: return s.game->highScore;
    case 4: return s.game->life;
    case 5: return count(s.shells);
    case 6: return count(s.effects);
    case 7: return s.notice ? 1 : 0;
    case 8: return s.game->holdRight ? 1 : 0;
    case 9: return static_cast<int>(GameViewNow().mergedPeriods);
    case 10: return static_cast<int>(s.game->angle);
    case 11: return count(s.enemies);
    case 12: return GameViewNow().paused ? 1 : 0;
    case 13: return static_cast<int>(GameViewNow().period);
    case 14: return settings.volume;
    case 15: return (settings.music ? 1 : 0) | (settings.effects ? 2 : 0);
    case 16: return GameViewNow().helpShown ? 1 : 0;
    default: return -1;
    }
}
