// SPDX-License-Identifier: MIT
// Showing the 953 x 390 frame larger: only ever at whole-number multiples,
// centred on black, so every pixel of the game stays a crisp square. The
// canvas itself never changes size; the stretch happens once per shown frame.
#pragma once

#include <cstdint>

struct Canvas;

// Where the frame sits in an area: its scale and its rectangle, in pixels.
struct FramePlace {
    int scale;
    int x, y, w, h;
};

// The largest whole-number scale at which the canvas fits into areaW x areaH
// pixels (1 when even that does not fit), centred; the rectangle may then
// reach outside the area, and drawing clips it.
FramePlace Letterbox(int areaW, int areaH);

// The canvas pixel under a point of the area (a mouse click); outside the
// frame it lies outside the canvas.
void AreaToCanvas(const FramePlace& place, int areaX, int areaY, int* canvasX, int* canvasY);

// A window's size to open at, in the system's window units.
struct WindowSize {
    int scale;  // the frame's whole-number multiple on the screen's pixels
    int w, h;
};

// Share of the usable screen the opening window may take, in each direction.
constexpr double OPENING_SHARE = 0.85;
constexpr int MAX_SCALE = 8;
// No window side beyond it, kept or made from outside.
constexpr int MAX_WINDOW_SIDE = 16384;

// The window's opening size: the largest multiple of the canvas that fits
// OPENING_SHARE of the usable area (at least 1), or `wantedScale` when it is
// 1 or more. The area is in window units; `pixelsPerUnit` is how many screen
// pixels one unit has (2 on a high-density display scaled by 2, 1.5 at
// 150 %, 1 on X11), so that the frame is whole-number sharp on the pixels.
WindowSize OpeningSize(int usableW, int usableH, double pixelsPerUnit, int wantedScale);

// A remembered window size, unless it no longer fits the usable area, is
// smaller than the canvas or has a side over MAX_WINDOW_SIDE in
// pixels, beyond which a window's pixel buffer (four bytes a pixel, its size
// counted in an int) is not safe to ask for; then the opening size chosen as
// above.
WindowSize RememberedOrOpeningSize(int savedW, int savedH, int usableW, int usableH, double pixelsPerUnit);

// The copy that does the stretch: the canvas, `place.scale` times enlarged,
// into 32-bit pixels of the same layout (0x00RRGGBB), `pitch` bytes a row,
// at place.x, place.y; whatever falls outside dstW x dstH is left out.
void ScaleCopy(const Canvas& src, const FramePlace& place, uint32_t* dst, int dstW, int dstH, int pitch);

// The same for the area (ax, ay, aw, ah) of the canvas only, which lies
// within it: a frame of which only a few things moved.
void ScaleCopyArea(const Canvas& src, int ax, int ay, int aw, int ah, const FramePlace& place, uint32_t* dst, int dstW,
                   int dstH, int pitch);
