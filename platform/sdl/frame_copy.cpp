#include "frame_copy.h"

#include <SDL.h>

#include <cstring>

// Under X11 with 24-bit colour the formats match and each copy is a plain
// row copy.
bool CopyFrameToSurface(const Canvas* frame, SDL_Surface* surface, SDL_Rect rects[CANVAS_MAX_CHANGES], int& count) {
    count = 0;
    CanvasChanges changes;
    TakeCanvasChanges(frame, changes);
    const bool sameSize = frame->width == surface->w && frame->height == surface->h;
    char* to = static_cast<char*>(surface->pixels);
    const int bytes = surface->format->BytesPerPixel;
    if (sameSize && !changes.all && surface->userdata == frame) {
        const bool same = surface->format->format == SDL_PIXELFORMAT_RGB888;
        for (int i = 0; i < changes.count; i++) {
            const CanvasRect& r = changes.rects[i];
            const uint32_t* from = frame->pixels + static_cast<size_t>(r.y) * frame->width + r.x;
            char* into = to + static_cast<size_t>(r.y) * surface->pitch + static_cast<size_t>(r.x) * bytes;
            if (same) {
                for (int y = 0; y < r.h; y++) {
                    std::memcpy(into + static_cast<size_t>(y) * surface->pitch, from + static_cast<size_t>(y) * frame->width,
                                static_cast<size_t>(r.w) * 4);
                }
            } else {
                SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGB888, from, frame->width * 4, surface->format->format, into,
                                  surface->pitch);
            }
            rects[count++] = SDL_Rect{r.x, r.y, r.w, r.h};
        }
        return true;
    }
    const int w = frame->width < surface->w ? frame->width : surface->w;
    const int h = frame->height < surface->h ? frame->height : surface->h;
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, frame->pixels, frame->width * 4, surface->format->format,
                      surface->pixels, surface->pitch);
    surface->userdata = sameSize ? const_cast<Canvas*>(frame) : nullptr;
    return false;
}
