// SPDX-License-Identifier: MIT
// How a frame reaches a surface of the window's size and pixel format: the
// window surface in the program, a stand-in for it in the tests and
// benchmarks.
#pragma once

#include "canvas.h"
#include "scaling.h"

struct SDL_Rect;
struct SDL_Surface;

// Copies `frame` into `surface` at `place` (enlarged to its scale). A
// surface that still holds this canvas's last frame at this place (the back
// buffer's, canvas.h) gets only what changed since: the surface's userdata
// says which canvas it holds, so anything else that writes into it, or moves
// the frame in it, sets that to nullptr first. Fills rects[0..count) with
// the areas of the surface written (the frame's rectangle, clipped, when it
// was copied whole); returns false when the whole frame was copied.
bool CopyFrameToSurface(const Canvas* frame, SDL_Surface* surface, const FramePlace& place,
                        SDL_Rect rects[CANVAS_MAX_CHANGES], int& count);
