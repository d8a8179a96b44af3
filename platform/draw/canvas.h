// SPDX-License-Identifier: MIT
// The software canvas shared by every backend: a 32-bit back buffer and
// pictures converted once at load into a form that draws quickly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int CANVAS_WIDTH = 953;
constexpr int CANVAS_HEIGHT = 390;

// Pixels are 0x00RRGGBB, rows top to bottom, no padding.
constexpr uint32_t KEY_COLOUR = 0x00FF0000;
constexpr uint32_t WINDOW_COLOUR = 0x00FFFFFF;

struct Canvas {
    int width;
    int height;
    uint32_t* pixels;
};

// A run of opaque pixels on one row of a sprite.
struct SpriteRun {
    uint16_t row;
    uint16_t x;
    uint16_t length;
    uint32_t offset;  // of its first pixel in `pixels`
};

struct Sprite {
    int width = 0;
    int height = 0;
    uint32_t serial = 0;            // set by MakeSprite, different for every picture made
    std::vector<uint32_t> pixels;   // every pixel, key colour included
    std::vector<SpriteRun> runs;    // the opaque runs, row by row
    std::vector<uint32_t> rowRuns;  // row r's runs are runs[rowRuns[r]] up to runs[rowRuns[r + 1]]
    // A picture loaded but not yet decoded (LoadSprite): its checked bitmap,
    // decoded when it is first drawn.
    const unsigned char* bitmap = nullptr;
    size_t bitmapSize = 0;
};

// The sprite ready to draw: decoded now, with every other picture loaded
// and not yet decoded, if it was not yet (or alone, while pictures are
// decoded one by one).
const Sprite* Decoded(const Sprite* sprite);
void DecodeLoadedPictures();  // sprites.cpp
// One by one: a picture is decoded when first drawn and the others wait for
// DecodeLoadedPictures(), so that a first frame decodes only what it shows
// (the browser, which decodes the rest after showing it). Off by default:
// all at once, so that only the first frame allocates.
void DecodePicturesOneByOne(bool on);  // sprites.cpp

// Builds a sprite from 0x00RRGGBB pixels (rows top to bottom). Its pixels
// do not change afterwards: the back buffer tells pictures apart by serial.
void MakeSprite(Sprite& sprite, int width, int height, const uint32_t* pixels);

// Reads an uncompressed 24-bit BMP file held in memory; false if it is not one.
bool DecodeBmp24(const unsigned char* data, size_t size, Sprite& sprite);
// Checks one without decoding it: its size, or false if it is not one.
bool CheckBmp24(const unsigned char* data, size_t size, int* width, int* height);

// A canvas of its own: an overlay's copy of the frame, a test's canvas.
struct OwnedCanvas {
    std::vector<uint32_t> storage;
    Canvas canvas;
};
void MakeCanvas(OwnedCanvas& owned, int width, int height);

// ---- What changed ------------------------------------------------------------
// The back buffer remembers what was drawn on it since its full-width
// pictures (the background, the ground) were laid, so that laying them again
// for the next frame copies back only that; and what changed since a backend
// last took its changes, so that showing it copies only that. Everything
// that writes into the back buffer goes through the drawing functions, or
// says where it wrote with NoteDrawn. Other canvases are not tracked.

struct CanvasRect {
    int x;
    int y;
    int w;
    int h;
};

constexpr int CANVAS_MAX_CHANGES = 48;

struct CanvasChanges {
    bool all;  // everything may have changed; rects is then empty
    int count;
    CanvasRect rects[CANVAS_MAX_CHANGES];  // within the canvas; they may overlap
};

// The areas of `canvas` changed since the last call, and a fresh start. The
// first call, and any call for a canvas other than the back buffer, gives all.
// They come merged (MergeChanges), so copying them never costs more than
// copying the whole canvas.
void TakeCanvasChanges(const Canvas* canvas, CanvasChanges& out);

// What copying one more area costs beyond its pixels (a call, a row loop, a
// request to the display), counted in pixels.
constexpr int64_t CHANGE_COST_PIXELS = 1024;
// Merges areas into their box wherever the box costs no more than they do
// apart, and says `all` when what is left would cost three quarters of a
// whole canvas of width x height or more.
void MergeChanges(CanvasChanges& changes, int width, int height);

// For drawing code outside canvas.cpp: the area (x, y, w, h) of `canvas`
// was written (clipped here; any canvas may be passed).
void NoteDrawn(const Canvas* canvas, int64_t x, int64_t y, int64_t w, int64_t h);

// True when `canvas` is the tracked back buffer.
bool CanvasTracked(const Canvas* canvas);

// With drawing off (it is on by default), the drawing functions leave the
// back buffer alone: checking a replay needs the game's state, which drawing
// never changes, and not its pictures. Turned on again, it starts afresh.
void SetBackBufferDrawing(bool on);
// False for the back buffer while its drawing is off.
bool CanvasDrawing(const Canvas* canvas);
