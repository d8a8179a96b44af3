// The frame reaches the window through the window surface (X shared memory):
// our own nearest-neighbour copy enlarges it to the largest whole-number
// scale the window holds, then only the frame's rectangle is sent. The black
// around it is drawn once per new surface (a resize, full screen). Measured
// against SDL's renderer and SDL_BlitScaled (tests/bench/present_bench.cpp),
// this costs the least, at every scale.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "canvas.h"
#include "desktop.h"
#include "pause_band.h"
#include "scaling.h"

namespace {

SDL_Window* window = nullptr;
const Canvas* shown = nullptr;  // the last picture shown, for PresentAgain()
SDL_Surface* lastSurface = nullptr;
int lastW = 0, lastH = 0;
bool wholeWindow = true;  // the next present sends the whole surface, black included
FramePlace place{1, 0, 0, CANVAS_WIDTH, CANVAS_HEIGHT};
OwnedCanvas pausedPicture;

// Formats other than 32-bit XRGB (a 16-bit display) go through SDL's own
// converting stretch; slower, and rare.
void ConvertingCopy(const Canvas* frame, SDL_Surface* surface) {
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(frame->pixels, frame->width, frame->height, 32,
                                                           frame->width * 4, SDL_PIXELFORMAT_RGB888);
    if (from == nullptr) return;
    SDL_Rect to{place.x, place.y, place.w, place.h};
    SDL_BlitScaled(from, nullptr, surface, &to);
    SDL_FreeSurface(from);
}

}  // namespace

bool PresentInit(SDL_Window* w) {
    window = w;
    if (SDL_GetWindowSurface(window) == nullptr) {
        std::fprintf(stderr, "tolvenar: cannot draw into the window: %s\n", SDL_GetError());
        return false;
    }
    MakeCanvas(pausedPicture, CANVAS_WIDTH, CANVAS_HEIGHT);
    return true;
}

void PresentFrame(const Canvas* frame) {
    shown = frame;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return;
    if (surface != lastSurface || surface->w != lastW || surface->h != lastH) wholeWindow = true;
    lastSurface = surface;
    lastW = surface->w;
    lastH = surface->h;
    place = Letterbox(surface->w, surface->h);
    if (wholeWindow) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (surface->format->format == SDL_PIXELFORMAT_RGB888) {
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        ScaleCopy(*frame, place, static_cast<uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    } else {
        ConvertingCopy(frame, surface);
    }
    if (wholeWindow) {
        SDL_UpdateWindowSurface(window);
        wholeWindow = false;
        return;
    }
    SDL_Rect r{place.x, place.y, place.w, place.h};
    if (r.x < 0) { r.w += r.x; r.x = 0; }
    if (r.y < 0) { r.h += r.y; r.y = 0; }
    if (r.x + r.w > surface->w) r.w = surface->w - r.x;
    if (r.y + r.h > surface->h) r.h = surface->h - r.y;
    SDL_UpdateWindowSurfaceRects(window, &r, 1);
}

void PresentAgain() {
    wholeWindow = true;
    if (shown != nullptr) PresentFrame(shown);
}

void PresentPaused(const Canvas* frame) {
    std::memcpy(pausedPicture.canvas.pixels, frame->pixels,
                static_cast<size_t>(frame->width) * static_cast<size_t>(frame->height) * 4);
    DrawPauseBand(&pausedPicture.canvas);
    PresentFrame(&pausedPicture.canvas);
}

bool WindowToCanvas(int x, int y, int* canvasX, int* canvasY) {
    // Window units to the surface's pixels: they differ on a dense display.
    int unitsW = 0, unitsH = 0;
    SDL_GetWindowSize(window, &unitsW, &unitsH);
    if (unitsW <= 0 || unitsH <= 0 || lastW <= 0 || lastH <= 0) return false;
    AreaToCanvas(place, x * lastW / unitsW, y * lastH / unitsH, canvasX, canvasY);
    return true;
}
