// SPDX-License-Identifier: MIT
// The floors the game's desktop window is held against: a bare SDL2 window
// on the game's clock (64 wake-ups a second through SDL_WaitEventTimeout, the
// window surface, no OpenGL), in one of two ways:
//
//   bare_window [--scale N] [--fullscreen]                  a whole frame every tick
//   bare_window --changed-only [--scale N] [--fullscreen]   sends nothing when nothing changed
//
// The whole-frame floor copies one of two patterned frames into the surface
// and sends all of it each tick; the changed-only floor sends its frame once
// (and again when the window is exposed or resized), then only wakes.
// The first frame goes out at once, so that it also serves as the first-frame
// floor. At exit it says how many ticks it woke for and frames it sent.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    bool changedOnly = false;
    bool fullScreen = false;
    int scale = 1;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--changed-only") == 0) {
            changedOnly = true;
        } else if (std::strcmp(argv[i], "--fullscreen") == 0) {
            fullScreen = true;
        } else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) >= 1) {
            scale = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: bare_window [--changed-only] [--scale N] [--fullscreen]\n");
            return 2;
        }
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow(changedOnly ? "changed-only floor" : "whole-frame floor", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, 953 * scale, 390 * scale,
                                          fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (window == nullptr || SDL_GetWindowSurface(window) == nullptr) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    // Two frames the size of the surface, made again when that changes.
    std::vector<uint32_t> frames[2];
    int w = 0;
    int h = 0;
    auto send = [&](long n) {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface == nullptr) return false;
        if (surface->w != w || surface->h != h) {
            w = surface->w;
            h = surface->h;
            for (int f = 0; f < 2; f++) {
                frames[f].resize(static_cast<size_t>(w) * h);
                for (int y = 0; y < h; y++) {
                    for (int x = 0; x < w; x++) {
                        frames[f][static_cast<size_t>(y) * w + x] = static_cast<uint32_t>((x + f * 40) ^ y) * 0x010203u & 0xFFFFFF;
                    }
                }
            }
        }
        const uint32_t* from = frames[n % 2].data();
        for (int y = 0; y < h; y++) {
            std::memcpy(static_cast<char*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
                        from + static_cast<size_t>(y) * w, static_cast<size_t>(w) * 4);
        }
        return SDL_UpdateWindowSurface(window) == 0;
    };
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const int64_t period = 15625;  // microseconds: 1/64 s
    int64_t last = -1;
    int64_t first = -1;
    long shown = 0;
    long ticks = 0;
    bool stale = true;  // the window lost its picture (or never had one)
    for (;;) {
        const int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        if (now / period > last) {
            last = now / period;
            if (first < 0) first = last;
            ticks++;
            if (!changedOnly || stale) {
                if (!send(shown++)) break;
                stale = false;
            }
            continue;
        }
        const int wait = static_cast<int>(((last + 1) * period - now + 999) / 1000);
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, wait) == 0) continue;
        do {
            if (event.type == SDL_QUIT) {
                const double seconds = static_cast<double>(last - first) * period / 1e6;
                std::fprintf(stderr, "bare_window: %ld ticks, %ld frames sent (%.2f ticks/s)\n", ticks, shown,
                             seconds > 0 ? static_cast<double>(ticks - 1) / seconds : 0.0);
                SDL_DestroyWindow(window);
                SDL_Quit();
                return 0;
            }
            if (event.type == SDL_WINDOWEVENT &&
                (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
                stale = true;
            }
        } while (SDL_PollEvent(&event) != 0);
    }
    SDL_Quit();
    return 1;
}
