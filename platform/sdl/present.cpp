// The frame reaches the window through the window surface: the parts of the
// canvas that changed since the last frame are copied into it (the whole of
// it the first time), then those parts are updated.
#include <SDL.h>

#include <cstdio>

#include "canvas.h"
#include "desktop.h"
#include "frame_copy.h"

namespace {
SDL_Window* window = nullptr;
}

bool PresentInit(SDL_Window* w) {
    window = w;
    if (SDL_GetWindowSurface(window) == nullptr) {
        std::fprintf(stderr, "tolvenar: cannot draw into the window: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

void PresentFrame(const Canvas* frame) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return;
    SDL_Rect rects[CANVAS_MAX_CHANGES];
    int count = 0;
    if (!CopyFrameToSurface(frame, surface, rects, count)) {
        SDL_UpdateWindowSurface(window);
    } else if (count > 0) {
        SDL_UpdateWindowSurfaceRects(window, rects, count);
    }
}

void PresentAgain() {
    if (SDL_GetWindowSurface(window) != nullptr) SDL_UpdateWindowSurface(window);
}
