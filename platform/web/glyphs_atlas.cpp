// SPDX-License-Identifier: MIT
// The display font in the browser: the desktop's glyphs, rasterised at build
// time into an atlas that is built into the program (tools/glyphs).
#include <cstdio>
#include <string>

#include "glyph_atlas.h"
#include "glyph_source.h"

extern const unsigned char tolvenar_res_glyph_atlas[];
extern const size_t tolvenar_res_glyph_atlas_size;

namespace {
GlyphAtlas atlas;
}  // namespace

GlyphFaces OpenGlyphSource(int cellHeight, int* ascent, std::string* family) {
    std::string error;
    if (!DecodeGlyphAtlas(tolvenar_res_glyph_atlas, tolvenar_res_glyph_atlas_size, &atlas, &error)) {
        std::fprintf(stderr, "tolvenar: the built-in glyphs cannot be read: %s\n", error.c_str());
        return GlyphFaces::None;
    }
    if (atlas.cellHeight != cellHeight) {
        std::fprintf(stderr, "tolvenar: the built-in glyphs are for %d-pixel lines, not %d\n", atlas.cellHeight,
                     cellHeight);
        return GlyphFaces::None;
    }
    *ascent = atlas.ascent;
    if (family != nullptr) *family = "the built-in glyphs";
    // The atlas is only written from a display font.
    return GlyphFaces::Display;
}

bool RenderGlyph(uint32_t codePoint, GlyphImage* glyph, std::vector<uint8_t>& coverage) {
    const AtlasGlyph* g = FindAtlasGlyph(atlas, codePoint);
    if (g == nullptr) {
        *glyph = GlyphImage{};
        return false;
    }
    *glyph = g->image;
    const auto from = atlas.coverage.begin() + static_cast<std::ptrdiff_t>(g->offset);
    coverage.insert(coverage.end(), from, from + static_cast<std::ptrdiff_t>(g->image.width) * g->image.height);
    return true;
}
