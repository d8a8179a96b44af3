// How a frame reaches a surface of the window's size and pixel format: the
// window surface in the program, a stand-in for it in the benchmarks.
#pragma once

#include "canvas.h"

struct SDL_Rect;
struct SDL_Surface;

// Copies `frame` into `surface`, converting its pixels to the surface's
// format. A surface that still holds this canvas's last frame (the back
// buffer's, canvas.h) gets only what changed since; the surface's userdata
// says which canvas it holds, so anything else that writes into it sets
// that to nullptr. Fills rects[0..count) with the areas copied and returns
// true, or returns false when the whole frame was copied (clipped to the
// smaller of the two).
bool CopyFrameToSurface(const Canvas* frame, SDL_Surface* surface, SDL_Rect rects[CANVAS_MAX_CHANGES], int& count);
