// SPDX-License-Identifier: MIT
// Where the display font's glyphs come from: FreeType with fontconfig on
// Linux, GDI on Windows, a prepared atlas in the browser. The shared text code
// (text.cpp) caches what it gets and does all the drawing.
#pragma once

#include <cstdint>
#include <vector>

struct GlyphImage {
    int32_t left;     // from the pen to the image's first column
    int32_t top;      // from the image's first row up to the baseline
    int32_t width;
    int32_t height;
    int32_t advance;  // pen advance in whole pixels
};

// Finds and opens the display font (the serif UnGungseo, else another face
// with Hangul) sized so that a line fits a cell of `cellHeight` pixels; false
// when there is none. `*ascent` gets the pixels from the cell's top to the baseline.
bool OpenGlyphSource(int cellHeight, int* ascent);

// Rasterises one code point: its measures, and its coverage (0 to 255, rows
// top to bottom, width × height bytes) appended to `coverage`. False when the
// font cannot draw it; the caller then keeps an empty glyph.
bool RenderGlyph(uint32_t codePoint, GlyphImage* glyph, std::vector<uint8_t>& coverage);
