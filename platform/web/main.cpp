// SPDX-License-Identifier: MIT
// tolvenar in the browser: the same game and canvas as the desktop, advanced
// from the browser's animation callback.
#include <emscripten.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "canvas.h"
#include "commands.h"
#include "overlays.h"
#include "platform.h"
#include "resources.h"
#include "state_fields.h"
#include "web.h"

namespace {

// A 60 Hz display calls back a little slower than the game's 64 Hz, so a
// callback now and then finds two base periods passed: the game steps both.
// More than this many (a hidden tab, a long stall) merge into one step, as
// on the desktop, so the missed time is not replayed in a burst.
constexpr int CATCH_UP_PERIODS = 4;

double steps = 0;
bool noticeShown = false;
uint32_t rgba[CANVAS_WIDTH * CANVAS_HEIGHT];

void AnimationFrame() {
    const GameView& v = GameViewNow();
    const int64_t periods = v.period;
    const int64_t merged = v.mergedPeriods;
    const bool show = GameAdvance(NowUs());
    // A merged step of n periods is one step.
    steps += static_cast<double>((v.period - periods) - (v.mergedPeriods - merged));
    if (show) Show();
}

void StartSound() {
    for (int id : {static_cast<int>(WAVE_FIRE), static_cast<int>(WAVE_LAND)}) {
        ResourceData res;
        if (ResourceBytes(id, res)) PageSetWave(id, res.data, static_cast<int>(res.size));
    }
    PageStartMusic();
}

}  // namespace

int64_t NowUs() {
    return static_cast<int64_t>(emscripten_get_now() * 1000.0);
}

// Canvas pixels are 0x00RRGGBB; the page's ImageData wants R, G, B, A bytes.
void Show() {
    const GameView& v = GameViewNow();
    const Canvas* c = GameFrame();
    if (v.paused) c = Overlaid(c, v.pauseTitle, v.pauseHint, nullptr, nullptr, nullptr);
    const int n = c->width * c->height;
    for (int i = 0; i < n; i++) {
        const uint32_t p = c->pixels[i];
        rgba[i] = 0xFF000000u | (p & 0xFFu) << 16 | (p & 0xFF00u) | (p >> 16 & 0xFFu);
    }
    PagePresent(reinterpret_cast<const uint8_t*>(rgba), n * 4, steps);
    if (v.noticeOpen != noticeShown) {
        noticeShown = v.noticeOpen;
        if (noticeShown) {
            PageShowNotice(v.noticeText, v.noticeCaption);
        } else {
            PageHideNotice();
        }
    }
}

int main() {
    InputInit();
    StartSound();
    GameConfig config;
    config.nowUs = NowUs();
    config.seed = static_cast<uint32_t>(std::time(nullptr));
    config.storedBest = LoadStoredBest();
    config.outputs.playEffect = PagePlayEffect;
    config.outputs.saveBest = KeepBest;
    config.catchUpPeriods = CATCH_UP_PERIODS;
    GameCreate(config);
    const GameView& v = GameViewNow();
    PrepareOverlayTexts(v.pauseTitle, v.pauseHint, v.noticeText, v.noticeCaption);
    // The page leaving saves the best score, as closing the window does.
    EM_ASM(window.addEventListener('pagehide', function() { Module._tolvenar_page_hidden(); }););
    emscripten_set_main_loop(AnimationFrame, 0, 0);
    return 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE void tolvenar_page_hidden() {
    GameDestroy();
}

// For the browser tests: the next frames end the game at `score` (a vehicle
// is about to get across with one life left). Through the driver's `set`,
// the one way anything but the game writes its state.
extern "C" EMSCRIPTEN_KEEPALIVE void tolvenar_test_end_game(int score) {
    GameStateView s;
    GameReadState(&s);
    if (!s.game->running) return;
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
    default: return -1;
    }
}
