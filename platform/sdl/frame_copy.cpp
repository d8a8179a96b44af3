// SPDX-License-Identifier: MIT
#include "frame_copy.h"

#include <SDL.h>

namespace {

// Surfaces other than 32-bit XRGB (a 16-bit display) go through SDL's own
// converting stretch; slower, and rare.
void ConvertingCopy(const Canvas* frame, SDL_Surface* surface, const FramePlace& place) {
    // Wraps the canvas's pixels in a surface without copying them; SDL_BlitScaled then converts
    // the format and scales into the target.
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(frame->pixels, frame->width, frame->height, 32,
                                                           frame->width * 4, SDL_PIXELFORMAT_RGB888);
    if (from == nullptr) return;
    SDL_Rect to{place.x, place.y, place.w, place.h};
    SDL_BlitScaled(from, nullptr, surface, &to);
    SDL_FreeSurface(from);
}

// Keeps a rectangle inside the surface, never with a negative size: x -3, w 10 gives x 0, w 7; x
// 95, w 10 on a 100-wide surface gives w 5.
SDL_Rect Clipped(int x, int y, int w, int h, const SDL_Surface* surface) {
    if (x < 0) { w += x; x = 0; }
    if (y < 0) { h += y; y = 0; }
    if (x + w > surface->w) w = surface->w - x;
    if (y + h > surface->h) h = surface->h - y;
    return SDL_Rect{x, y, w < 0 ? 0 : w, h < 0 ? 0 : h};
}

}  // namespace

bool CopyFrameToSurface(const Canvas* frame, SDL_Surface* surface, const FramePlace& place,
                        SDL_Rect rects[CANVAS_MAX_CHANGES], int& count) {
    count = 0;
    CanvasChanges changes;
    TakeCanvasChanges(frame, changes);
    // Only 32-bit XRGB surfaces take the direct scaling copies and the partial path.
    const bool ours = surface->format->format == SDL_PIXELFORMAT_RGB888;
    // A lock that fails forgets what the surface holds, so the next frame is copied whole.
    if (ours && SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        surface->userdata = nullptr;
        return false;
    }
    auto* pixels = static_cast<uint32_t*>(surface->pixels);
    // Partial needs this canvas's last frame already in the surface and a change list that does
    // not cover everything.
    const bool partial = ours && !changes.all && surface->userdata == frame;
    if (partial) {
        const int k = place.scale;
        for (int i = 0; i < changes.count; i++) {
            const CanvasRect& r = changes.rects[i];
            ScaleCopyArea(*frame, r.x, r.y, r.w, r.h, place, pixels, surface->w, surface->h, surface->pitch);
            // Canvas rectangle to surface rectangle: with scale 3 and place.x 10, a change at x 2
            // with width 4 becomes x 16 with width 12.
            const SDL_Rect out = Clipped(place.x + r.x * k, place.y + r.y * k, r.w * k, r.h * k, surface);
            if (out.w > 0 && out.h > 0) rects[count++] = out;
        }
    } else {
        if (ours) {
            ScaleCopy(*frame, place, pixels, surface->w, surface->h, surface->pitch);
        } else {
            ConvertingCopy(frame, surface, place);
        }
        // The converting path leaves no mark, so each of its frames is copied whole.
        surface->userdata = ours ? const_cast<Canvas*>(frame) : nullptr;
        rects[0] = Clipped(place.x, place.y, place.w, place.h, surface);
        count = 1;
    }
    if (ours && SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return partial;
}
