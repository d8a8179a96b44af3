// SPDX-License-Identifier: MIT
// tolvenar in the browser: the same game and canvas as the desktop, stepped
// from the browser's animation callback.
#include <emscripten.h>

#include <cstdint>

#include "canvas.h"
#include "game.h"
#include "clock.h"
#include "platform.h"
#include "timers.h"
#include "web.h"

namespace {

// A 60 Hz display calls back a little slower than the game's 64 Hz, so a
// callback now and then finds two base periods passed and steps both. More
// than this many (a hidden tab, a long stall) merge into one step, as on the
// desktop, so the missed time is not replayed in a burst.
constexpr int64_t CATCH_UP_PERIODS = 4;

int64_t originUs = 0;
double ticks = 0;
int64_t mergedPeriods = 0;  // base periods passed over by merged steps
bool repaint = false;
uint32_t rgba[CANVAS_WIDTH * CANVAS_HEIGHT];

int64_t NowUs() {
    return static_cast<int64_t>(emscripten_get_now() * 1000.0);
}

void Step(int64_t now) {
    if (GameClockAdvance(now)) ticks++;
}

void AnimationFrame() {
    const int64_t now = NowUs();
    const int64_t behind = (now - originUs) / BASE_PERIOD_US - GameClockPeriod();
    if (behind > CATCH_UP_PERIODS) {
        mergedPeriods += behind - 1;
        Step(now);
    } else {
        for (int64_t i = 0; i < behind; i++) Step(originUs + (GameClockPeriod() + 1) * BASE_PERIOD_US);
    }
    PresentIfAsked();
}

}  // namespace

void MarkRepaint() {
    repaint = true;
}

// Canvas pixels are 0x00RRGGBB; the page's ImageData wants R, G, B, A bytes.
void Present() {
    repaint = false;
    const Canvas* c = BackBuffer();
    const int n = c->width * c->height;
    for (int i = 0; i < n; i++) {
        const uint32_t p = c->pixels[i];
        rgba[i] = 0xFF000000u | (p & 0xFFu) << 16 | (p & 0xFF00u) | (p >> 16 & 0xFFu);
    }
    PagePresent(reinterpret_cast<const uint8_t*>(rgba), n * 4, ticks);
}

// The frame the notice holds stays on screen until it is closed.
void PresentIfAsked() {
    if (repaint && !gameNoticeOpen) Present();
}

int main() {
    InputInit();
    originUs = NowUs();
    GameClockStart(originUs);
    GameCreate();
    PrepareText(TEXT_DEFEAT);
    PrepareText(TEXT_NOTICE_CAPTION);
    PrepareText("OK");
    // The page leaving saves the best score, as closing the window does.
    EM_ASM(window.addEventListener('pagehide', function() { Module._tolvenar_page_hidden(); }););
    emscripten_set_main_loop(AnimationFrame, 0, 0);
    return 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE void tolvenar_page_hidden() {
    GameDestroy();
}

// For the browser tests: the next frames end the game at `score` (a vehicle
// is about to get across with one life left).
extern "C" EMSCRIPTEN_KEEPALIVE void tolvenar_test_end_game(int score) {
    if (!game.running) return;
    game.score = score;
    if (score > game.highScore) game.highScore = score;
    game.life = 1;
    enemies[0] = Enemy{ENEMY_EXIT_RIGHT - 1, ENEMY_BASE_Y, 0, 2, true, true};
}

// For the browser tests, which see the game only through the page: one value
// of the state by number (see tests/web/browser_test.mjs).
extern "C" EMSCRIPTEN_KEEPALIVE int tolvenar_test_value(int which) {
    auto count = [](const auto& pool) {
        int n = 0;
        for (const auto& r : pool) n += r.active ? 1 : 0;
        return n;
    };
    switch (which) {
    case 0: return game.running ? 1 : 0;
    case 1: return game.cannonX;
    case 2: return game.score;
    case 3: return game.highScore;
    case 4: return game.life;
    case 5: return count(shells);
    case 6: return count(effects);
    case 7: return gameNoticeOpen ? 1 : 0;
    case 8: return game.holdRight ? 1 : 0;
    case 9: return static_cast<int>(mergedPeriods);
    case 10: return static_cast<int>(game.angle);
    case 11: return count(enemies);
    default: return -1;
    }
}
