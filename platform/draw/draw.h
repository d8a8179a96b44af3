// SPDX-License-Identifier: MIT
// What the game draws with: its pictures and the back buffer it draws each
// frame into. All texts are UTF-8; positions are top-left corners; everything
// clips to the canvas. Write into the back buffer only through these
// functions: it remembers what was drawn on it, so that the next frame copies
// back only that (canvas.h).
#pragma once

struct Canvas;  // 0x00RRGGBB pixels (canvas.h)
struct Sprite;  // one loaded picture, ready to draw (canvas.h)

// Pictures by resource id, decoded once from ResourceBytes() (resources.h);
// nullptr when the picture could not be loaded (drawing it then does nothing).
const Sprite* LoadSprite(int resourceId);
// A picture's size in pixels; 0 for nullptr.
int PictureWidth(const Sprite* picture);
int PictureHeight(const Sprite* picture);

Canvas* BackBuffer();  // 953 x 390, created once, never resized
// Makes the back buffer what a program starts with: black, holding no
// picture, as each new game wants it in a process that plays several.
void ClearBackBuffer();
void FillWindowColour(Canvas* canvas);
void BlitOpaque(Canvas* canvas, const Sprite* picture, int y);
void DrawSprite(Canvas* canvas, int x, int y, const Sprite* sprite);  // pure red is transparent
void DrawLine(Canvas* canvas, int x0, int y0, int x1, int y1);        // black, end point left out
void DrawTextAt(Canvas* canvas, int x, int y, const char* text);      // black, transparent background
// Copies the area (x, y, w, h) of an opaque picture drawn at (0, 0) back into the canvas.
void RestoreArea(Canvas* canvas, const Sprite* picture, int x, int y, int w, int h);
// Rasterises a text's glyphs ahead of time so that drawing it later does no font work.
void PrepareText(const char* text);
