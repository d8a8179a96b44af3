// SPDX-License-Identifier: MIT
// The glyph atlas that carries the desktop's text into the browser build.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "glyph_atlas.h"
#include "glyph_source.h"
#include "text.h"
#include "platform.h"

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector, which the
// decoder refuses.
std::vector<uint8_t> ReadBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// EXPECT rather than ASSERT because gtest's ASSERT macros need a void function; on failure the
// decoder's error text is printed and whatever atlas it left is still returned.
GlyphAtlas Decode(const std::vector<uint8_t>& bytes) {
    GlyphAtlas atlas;
    std::string error;
    EXPECT_TRUE(DecodeGlyphAtlas(bytes.data(), bytes.size(), &atlas, &error)) << error;
    return atlas;
}

}  // namespace

// The built atlas holds, for every character of every text the game draws,
// exactly what this system's glyph source draws.
TEST(GlyphAtlas, TheBuiltAtlasIsTheDesktopsGlyphs) {
    const GlyphAtlas atlas = Decode(ReadBytes(TOLVENAR_GLYPH_ATLAS_FILE));
    int ascent = 0;
    // The comparison only means something against the Display face, so any other face stops the
    // test here; the ascent it reports must match the one stored in the atlas.
    ASSERT_EQ(OpenGlyphSource(TEXT_CELL_HEIGHT, &ascent, nullptr), GlyphFaces::Display);
    EXPECT_EQ(atlas.cellHeight, TEXT_CELL_HEIGHT);
    EXPECT_EQ(atlas.ascent, ascent);

    // Gathers the code points of every game text plus the fixed labels and digits, so each
    // character the game can draw is checked against the atlas.
    std::vector<uint32_t> wanted;
    const char* texts[GAME_TEXT_COUNT];
    const int count = GameTextList(texts, GAME_TEXT_COUNT);
    for (int i = 0; i < count; i++) AddCodePoints(texts[i], wanted);
    AddCodePoints("Score: 0123456789 HighScore: Life: Stage: Angle: OK", wanted);
    // Guards against an empty or nearly empty text list, which would let the loop below pass
    // without checking anything.
    ASSERT_GT(wanted.size(), 40u);
    for (uint32_t cp : wanted) {
        const AtlasGlyph* g = FindAtlasGlyph(atlas, cp);
        ASSERT_NE(g, nullptr) << "U+" << std::hex << cp;
        GlyphImage image;
        std::vector<uint8_t> coverage;
        ASSERT_TRUE(RenderGlyph(cp, &image, coverage));
        EXPECT_EQ(g->image.left, image.left);
        EXPECT_EQ(g->image.top, image.top);
        EXPECT_EQ(g->image.width, image.width);
        EXPECT_EQ(g->image.height, image.height);
        EXPECT_EQ(g->image.advance, image.advance);
        // Checked before std::equal so that a bad offset fails the test instead of reading past
        // the end of the atlas's coverage.
        ASSERT_LE(g->offset + coverage.size(), atlas.coverage.size());
        EXPECT_TRUE(std::equal(coverage.begin(), coverage.end(), atlas.coverage.begin() + g->offset))
            << "U+" << std::hex << cp;
    }
    EXPECT_EQ(FindAtlasGlyph(atlas, 0x4E00), nullptr);  // no text of ours has it
}

TEST(GlyphAtlas, DamagedFilesAreRefused) {
    GlyphAtlas atlas;
    atlas.cellHeight = 30;
    atlas.ascent = 24;
    atlas.coverage = {1, 2, 3, 4, 5, 6};
    atlas.glyphs = {{'A', GlyphImage{0, 2, 1, 2, 5}, 0}, {0xAC00, GlyphImage{1, 1, 2, 2, 9}, 2}};
    // Round trip: what the encoder writes must decode to the same coverage and to glyphs findable
    // by code point.
    const std::vector<uint8_t> good = EncodeGlyphAtlas(atlas);
    const GlyphAtlas back = Decode(good);
    EXPECT_EQ(back.coverage, atlas.coverage);
    ASSERT_EQ(back.glyphs.size(), 2u);
    EXPECT_EQ(FindAtlasGlyph(back, 0xAC00)->offset, 2u);
    EXPECT_EQ(FindAtlasGlyph(back, 0xAC00)->image.advance, 9);

    // Refusal means both a false return and a non-empty error message.
    auto refused = [](std::vector<uint8_t> bytes) {
        GlyphAtlas out;
        std::string error;
        const bool ok = DecodeGlyphAtlas(bytes.data(), bytes.size(), &out, &error);
        return !ok && !error.empty();
    };
    std::vector<uint8_t> bad = good;
    bad[0] = 'X';
    EXPECT_TRUE(refused(bad));                                        // not an atlas
    EXPECT_TRUE(refused(std::vector<uint8_t>(good.begin(), good.end() - 1)));  // cut short
    bad = good;
    bad.push_back(0);
    EXPECT_TRUE(refused(bad));                                        // trailing bytes
    bad = good;
    bad[16] = 200;                                                    // more glyphs than the file holds
    EXPECT_TRUE(refused(bad));
    bad = good;
    // Writing 0x01, 0xAC into the first record's leading bytes makes its code point 0xAC01 (low
    // byte first), above the 0xAC00 that follows, breaking the ascending order the decoder
    // requires.
    bad[20] = 0x01, bad[21] = 0xAC;                                   // code points out of order
    EXPECT_TRUE(refused(bad));
    bad = good;
    bad[20 + 12 + 3] = 0x80;                                          // negative width
    EXPECT_TRUE(refused(bad));
    EXPECT_TRUE(refused({}));
}
