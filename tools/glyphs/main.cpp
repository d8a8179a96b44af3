// SPDX-License-Identifier: MIT
// tolvenar-glyph-atlas OUT: rasterises, with this system's own glyph source,
// every glyph the game can draw (the printable ASCII range, which covers the
// numbers, and every code point of the game's texts) into an atlas file for
// the browser build, where there is no font to draw from.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "glyph_atlas.h"
#include "glyph_source.h"
#include "overlays.h"
#include "png_write.h"
#include "text.h"
#include "platform.h"

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs("usage: tolvenar-glyph-atlas OUT\n"
                   "Writes the display font's glyphs for every text of the game to OUT.\n",
                   argc == 2 && std::strcmp(argv[1], "--help") == 0 ? stdout : stderr);
        return argc == 2 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
    }
    GlyphAtlas atlas;
    atlas.cellHeight = TEXT_CELL_HEIGHT;
    // The page has no fonts of its own: an atlas without Hangul would leave
    // its prompts blank, so none is written.
    std::string family;
    if (OpenGlyphSource(TEXT_CELL_HEIGHT, &atlas.ascent, &family) != GlyphFaces::Display) {
        std::fputs("tolvenar-glyph-atlas: no display font (UnGungseo or another font with Korean) was found\n", stderr);
        return 1;
    }
    std::vector<uint32_t> codePoints;
    for (char c = 0x20; c < 0x7F; c++) {
        const char one[2] = {c, '\0'};
        AddCodePoints(one, codePoints);
    }
    const char* texts[GAME_TEXT_COUNT];
    const int count = GameTextList(texts, GAME_TEXT_COUNT);
    for (int i = 0; i < count; i++) AddCodePoints(texts[i], codePoints);
    AddCodePoints(NOTICE_OK_LABEL, codePoints);
    for (uint32_t cp : codePoints) {
        AtlasGlyph g{cp, GlyphImage{}, atlas.coverage.size()};
        // A glyph the font cannot draw stays out; the desktop draws nothing for it either.
        if (RenderGlyph(cp, &g.image, atlas.coverage)) {
            atlas.glyphs.push_back(g);
        } else {
            atlas.coverage.resize(g.offset);
            std::fprintf(stderr, "tolvenar-glyph-atlas: the font cannot draw U+%04X\n", cp);
        }
    }
    const std::vector<uint8_t> bytes = EncodeGlyphAtlas(atlas);
    std::string error;
    if (!WriteFileBytes(argv[1], bytes.data(), bytes.size(), &error)) {
        std::fprintf(stderr, "tolvenar-glyph-atlas: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
