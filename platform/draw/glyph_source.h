// SPDX-License-Identifier: MIT
// Where the display font's glyphs come from: FreeType with fontconfig on
// Linux, GDI on Windows, a prepared atlas in the browser. The shared text code
// (text.cpp) caches what it gets and does all the drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GlyphImage {
    int32_t left;     // from the pen to the image's first column
    int32_t top;      // from the image's first row up to the baseline
    int32_t width;
    int32_t height;
    int32_t advance;  // pen advance in whole pixels
};

// What OpenGlyphSource found to draw with.
enum class GlyphFaces {
    None,     // no font at all
    Display,  // the display font: the serif UnGungseo, else another face with Hangul
    NoHangul, // no face with Hangul; the system's default face draws the rest
};

// Finds and opens the display font sized so that a line fits a cell of
// `cellHeight` pixels; without one, the system's default face. `*ascent`
// gets the pixels from the cell's top to the baseline, `*family` the name of
// the face opened (for messages).
GlyphFaces OpenGlyphSource(int cellHeight, int* ascent, std::string* family);

// Rasterises one code point: its measures, and its coverage (0 to 255, rows
// top to bottom, width × height bytes) appended to `coverage`. A code point
// the opened face lacks comes from another face of the system that has it,
// sized for the same cell and on the same baseline. False when no face can
// draw it; the caller then keeps an empty glyph.
bool RenderGlyph(uint32_t codePoint, GlyphImage* glyph, std::vector<uint8_t>& coverage);
