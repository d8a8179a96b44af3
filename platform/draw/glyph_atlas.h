// SPDX-License-Identifier: MIT
// The display font's glyphs rasterised ahead of time into one small file, for
// a system that has no font to draw from (the browser). The desktop's own
// glyph source fills it at build time, so the pixels are the desktop's.
//
// The file, all numbers little-endian 32-bit: "TVGA", version 1, cell height,
// ascent, glyph count; then per glyph, in ascending code point: code point,
// left, top, width, height, advance; then every glyph's coverage bytes in the
// same order (width × height each, rows top to bottom).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "glyph_source.h"

struct AtlasGlyph {
    uint32_t codePoint;
    GlyphImage image;
    size_t offset;  // of its coverage
};

struct GlyphAtlas {
    int32_t cellHeight = 0;
    int32_t ascent = 0;
    std::vector<AtlasGlyph> glyphs;  // ascending code point, no repeats
    std::vector<uint8_t> coverage;
};

std::vector<uint8_t> EncodeGlyphAtlas(const GlyphAtlas& atlas);
// False, saying why, for anything that is not a whole, consistent atlas.
bool DecodeGlyphAtlas(const uint8_t* data, size_t size, GlyphAtlas* atlas, std::string* error);
const AtlasGlyph* FindAtlasGlyph(const GlyphAtlas& atlas, uint32_t codePoint);

// Adds the code points of a UTF-8 text to `out` (kept sorted, without repeats).
void AddCodePoints(const char* utf8, std::vector<uint32_t>& out);
