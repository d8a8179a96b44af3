// SPDX-License-Identifier: MIT
// The frame reaches the window through the window surface (X shared memory):
// our own nearest-neighbour copy enlarges it to the largest whole-number
// scale the window holds, and of a frame already shown only what changed
// since is copied and sent. The black around it is drawn once per new
// surface (a resize, full screen). Measured against SDL's renderer and
// SDL_BlitScaled (tests/bench/present_bench.cpp), this costs the least, at
// every scale.
#include <SDL.h>

#include <cstdio>

#include "canvas.h"
#include "desktop.h"
#include "frame_copy.h"
#include "scaling.h"

namespace {

SDL_Window* window = nullptr;
const Canvas* shown = nullptr;  // the last picture shown, for PresentAgain()
SDL_Surface* lastSurface = nullptr;
int lastW = 0, lastH = 0;
bool wholeWindow = true;  // the next present sends the whole surface, black included
FramePlace place{1, 0, 0, CANVAS_WIDTH, CANVAS_HEIGHT};

}  // namespace

bool PresentInit(SDL_Window* w) {
    window = w;
    if (SDL_GetWindowSurface(window) == nullptr) {
        std::fprintf(stderr, "tolvenar: cannot draw into the window: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

void PresentFrame(const Canvas* frame) {
    shown = frame;
    // SDL's buffer for a larger window overflows its size arithmetic.
    if (!WindowFitsBuffer()) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return;
    if (surface != lastSurface || surface->w != lastW || surface->h != lastH) wholeWindow = true;
    lastSurface = surface;
    lastW = surface->w;
    lastH = surface->h;
    place = Letterbox(surface->w, surface->h);
    if (wholeWindow) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        surface->userdata = nullptr;
    }
    SDL_Rect rects[CANVAS_MAX_CHANGES];
    int count = 0;
    CopyFrameToSurface(frame, surface, place, rects, count);
    if (wholeWindow) {
        SDL_UpdateWindowSurface(window);
        wholeWindow = false;
    } else if (count > 0) {
        SDL_UpdateWindowSurfaceRects(window, rects, count);
    }
}

void PresentAgain() {
    wholeWindow = true;
    if (shown != nullptr) PresentFrame(shown);
}

bool WindowToCanvas(int x, int y, int* canvasX, int* canvasY) {
    // Window units to the surface's pixels: they differ on a dense display.
    int unitsW = 0, unitsH = 0;
    SDL_GetWindowSize(window, &unitsW, &unitsH);
    if (unitsW <= 0 || unitsH <= 0 || lastW <= 0 || lastH <= 0) return false;
    AreaToCanvas(place, x * lastW / unitsW, y * lastH / unitsH, canvasX, canvasY);
    return true;
}
