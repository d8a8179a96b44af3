// SPDX-License-Identifier: MIT
// What it costs to show the 953 x 390 frame enlarged in a window, four ways:
//   ours       our nearest-neighbour copy into the window surface (X shared
//              memory), then an update of the frame's rectangle only
//   blit       SDL_BlitScaled into the same window surface
//   renderer   SDL's default renderer (OpenGL; under Xvfb that is Mesa's
//              software GL in this process) with a streaming texture
//   software   SDL's software renderer
// on a display (Xvfb in the measurements), at 64 frames a second:
//
//   present_bench --way=WAY [--scale=N | --fullscreen] [--seconds=S]
//       prints the CPU time this process used per second of play
//   present_bench --way=WAY [--scale=N | --fullscreen] --count [--frames=N]
//       presents N frames back to back with callgrind collecting only around
//       the present, for instruction counts:
//       valgrind --tool=callgrind --collect-atstart=no present_bench --way=ours --count
//
// Xvfb's own share is measured from outside (its /proc/PID/stat).
#include <SDL.h>
#include <sys/resource.h>
#include <valgrind/callgrind.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "canvas.h"
#include "scaling.h"

namespace {

enum class Way { Ours, Blit, Renderer, Software };

struct Presenter {
    Way way;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Surface* canvasSurface = nullptr;
    SDL_Surface* lastSurface = nullptr;
    int lastW = 0, lastH = 0;
};

void Present(Presenter& p, const Canvas& frame) {
    if (p.way == Way::Ours || p.way == Way::Blit) {
        SDL_Surface* s = SDL_GetWindowSurface(p.window);
        if (s == nullptr) return;
        const FramePlace place = Letterbox(s->w, s->h);
        const bool fresh = s != p.lastSurface || s->w != p.lastW || s->h != p.lastH;
        if (fresh) SDL_FillRect(s, nullptr, 0);
        if (p.way == Way::Ours) {
            ScaleCopy(frame, place, static_cast<uint32_t*>(s->pixels), s->w, s->h, s->pitch);
        } else {
            SDL_Rect dst{place.x, place.y, place.w, place.h};
            SDL_BlitScaled(p.canvasSurface, nullptr, s, &dst);
        }
        if (fresh) {
            SDL_UpdateWindowSurface(p.window);
        } else {
            SDL_Rect r{place.x, place.y, place.w, place.h};
            SDL_UpdateWindowSurfaceRects(p.window, &r, 1);
        }
        p.lastSurface = s;
        p.lastW = s->w;
        p.lastH = s->h;
        return;
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(p.renderer, &w, &h);
    const FramePlace place = Letterbox(w, h);
    SDL_UpdateTexture(p.texture, nullptr, frame.pixels, frame.width * 4);
    SDL_SetRenderDrawColor(p.renderer, 0, 0, 0, 255);
    SDL_RenderClear(p.renderer);
    SDL_Rect dst{place.x, place.y, place.w, place.h};
    SDL_RenderCopy(p.renderer, p.texture, nullptr, &dst);
    SDL_RenderPresent(p.renderer);
}

// Something that changes a little every frame, as the game does.
void Draw(Canvas& c, int frame) {
    for (int y = 0; y < c.height; y++) {
        for (int x = 0; x < c.width; x++) {
            c.pixels[y * c.width + x] = static_cast<uint32_t>(((x + frame) & 0xFF) << 16 | (y & 0xFF) << 8 | 0x40);
        }
    }
}

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

const char* Arg(int argc, char** argv, const char* name) {
    const size_t n = std::strlen(name);
    for (int i = 1; i < argc; i++) {
        if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') return argv[i] + n + 1;
    }
    return nullptr;
}

bool Flag(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], name) == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const char* wayName = Arg(argc, argv, "--way");
    const std::string w = wayName != nullptr ? wayName : "";
    Presenter p;
    if (w == "ours") p.way = Way::Ours;
    else if (w == "blit") p.way = Way::Blit;
    else if (w == "renderer") p.way = Way::Renderer;
    else if (w == "software") p.way = Way::Software;
    else {
        std::fputs("usage: present_bench --way=ours|blit|renderer|software [--scale=N|--fullscreen] "
                   "[--seconds=S] [--count [--frames=N]]\n", stderr);
        return 2;
    }
    const int scale = Arg(argc, argv, "--scale") != nullptr ? std::atoi(Arg(argc, argv, "--scale")) : 1;
    const bool fullscreen = Flag(argc, argv, "--fullscreen");
    const bool count = Flag(argc, argv, "--count");
    const double seconds = Arg(argc, argv, "--seconds") != nullptr ? std::atof(Arg(argc, argv, "--seconds")) : 10;
    const int frames = Arg(argc, argv, "--frames") != nullptr ? std::atoi(Arg(argc, argv, "--frames")) : 64;

    // As the game sets it: the window surface through X shared memory.
    if (p.way != Way::Renderer) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "present_bench: %s\n", SDL_GetError());
        return 1;
    }
    p.window = SDL_CreateWindow("present_bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                CANVAS_WIDTH * scale, CANVAS_HEIGHT * scale,
                                SDL_WINDOW_RESIZABLE | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (p.window == nullptr) {
        std::fprintf(stderr, "present_bench: %s\n", SDL_GetError());
        return 1;
    }
    OwnedCanvas owned;
    MakeCanvas(owned, CANVAS_WIDTH, CANVAS_HEIGHT);
    if (p.way == Way::Blit) {
        p.canvasSurface = SDL_CreateRGBSurfaceWithFormatFrom(owned.canvas.pixels, CANVAS_WIDTH, CANVAS_HEIGHT, 32,
                                                             CANVAS_WIDTH * 4, SDL_PIXELFORMAT_RGB888);
    }
    if (p.way == Way::Renderer || p.way == Way::Software) {
        p.renderer = SDL_CreateRenderer(p.window, -1, p.way == Way::Software ? SDL_RENDERER_SOFTWARE : 0);
        if (p.renderer == nullptr) {
            std::fprintf(stderr, "present_bench: %s\n", SDL_GetError());
            return 1;
        }
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(p.renderer, &info);
        std::fprintf(stderr, "present_bench: renderer %s\n", info.name);
        p.texture = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, CANVAS_WIDTH,
                                      CANVAS_HEIGHT);
    }
    // Let the window settle (a window manager maps and resizes it).
    for (int i = 0; i < 30; i++) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {}
        Draw(owned.canvas, i);
        Present(p, owned.canvas);
        SDL_Delay(16);
    }
    int ww = 0, wh = 0;
    SDL_GetWindowSize(p.window, &ww, &wh);
    const FramePlace place = Letterbox(ww, wh);
    std::fprintf(stderr, "present_bench: window %dx%d, frame at %dx\n", ww, wh, place.scale);

    if (count) {
        for (int i = 0; i < frames; i++) {
            Draw(owned.canvas, i);
            CALLGRIND_TOGGLE_COLLECT;
            Present(p, owned.canvas);
            CALLGRIND_TOGGLE_COLLECT;
        }
        SDL_Quit();
        return 0;
    }

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const double cpu0 = CpuSeconds();
    auto next = start;
    int shown = 0;
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
        next += std::chrono::microseconds(15625);
        std::this_thread::sleep_until(next);
        SDL_Event e;
        while (SDL_PollEvent(&e)) {}
        // The drawing is the game's cost, not the present's: leave it out.
        owned.canvas.pixels[shown % (CANVAS_WIDTH * CANVAS_HEIGHT)] ^= 0xFFFFFF;
        Present(p, owned.canvas);
        shown++;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%s %dx%d scale %d: %.1f%% of a core, %d frames in %.1f s\n", w.c_str(), ww, wh, place.scale,
                100.0 * (CpuSeconds() - cpu0) / wall, shown, wall);
    SDL_Quit();
    return 0;
}
