#include "frame_copy.h"

#include <SDL.h>

#include "canvas.h"

// Under X11 with 24-bit colour the formats match and this is a plain row copy.
void CopyFrameToSurface(const Canvas* frame, SDL_Surface* surface) {
    const int w = frame->width < surface->w ? frame->width : surface->w;
    const int h = frame->height < surface->h ? frame->height : surface->h;
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, frame->pixels, frame->width * 4, surface->format->format,
                      surface->pixels, surface->pitch);
}
