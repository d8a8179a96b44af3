// SPDX-License-Identifier: MIT
// A bare SDL2 program that shows a 953 x 390 frame 64 times a second the way
// the game does (the window surface, no OpenGL; the same clock, woken by
// SDL_WaitEventTimeout), for tests/bench/idle_cpu.sh to hold the game's CPU
// against. Two frames made at start are shown in turn, each copied whole.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

int main() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    const int w = 953;
    const int h = 390;
    SDL_Window* window = SDL_CreateWindow("bare window", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, 0);
    if (window == nullptr || SDL_GetWindowSurface(window) == nullptr) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    std::vector<uint32_t> frames[2];
    for (int f = 0; f < 2; f++) {
        frames[f].resize(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) frames[f][static_cast<size_t>(y) * w + x] = static_cast<uint32_t>((x + f * 40) ^ y) * 0x010203u & 0xFFFFFF;
        }
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const int64_t period = 15625;  // microseconds: 1/64 s
    int64_t last = 0;
    long shown = 0;
    for (;;) {
        const int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        if (now / period > last) {
            last = now / period;
            SDL_Surface* surface = SDL_GetWindowSurface(window);
            if (surface == nullptr) break;
            const uint32_t* from = frames[shown++ % 2].data();
            for (int y = 0; y < h; y++) {
                std::memcpy(static_cast<char*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
                            from + static_cast<size_t>(y) * w, static_cast<size_t>(w) * 4);
            }
            SDL_UpdateWindowSurface(window);
            continue;
        }
        const int wait = static_cast<int>(((last + 1) * period - now + 999) / 1000);
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, wait) == 0) continue;
        do {
            if (event.type == SDL_QUIT) {
                SDL_DestroyWindow(window);
                SDL_Quit();
                return 0;
            }
        } while (SDL_PollEvent(&event) != 0);
    }
    SDL_Quit();
    return 1;
}
