// How a frame reaches a surface of the window's size and pixel format: the
// window surface in the program, a stand-in for it in the benchmarks.
#pragma once

struct Canvas;
struct SDL_Surface;

// Copies `frame` into `surface`, clipped to the smaller of the two,
// converting its pixels to the surface's format.
void CopyFrameToSurface(const Canvas* frame, SDL_Surface* surface);
