// SPDX-License-Identifier: MIT
// The browser build's pictures: each PNG that bmp_to_png.py makes from a
// bitmap decodes to the very pixels (and opaque runs) of that bitmap.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "canvas.h"
#include "draw.h"
#include "png_read.h"
#include "resources.h"

namespace {

std::vector<unsigned char> ReadAll(const std::string& path) {
    std::vector<unsigned char> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        unsigned char buf[1 << 14];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
    }
    return bytes;
}

std::vector<unsigned char> PngOf(int slot) {
    return ReadAll(std::string(TOLVENAR_PNG_DIR) + "/" + std::to_string(PICTURES[slot].id) + ".png");
}

TEST(PicturePng, EveryPictureDecodesToTheBitmapsPixels) {
    bool palette = false, rgb = false;
    for (int slot = 0; slot < SPRITE_COUNT; slot++) {
        SCOPED_TRACE(PICTURES[slot].file);
        ResourceData res{};
        ASSERT_TRUE(ResourceBytes(PICTURES[slot].id, res));
        Sprite bmp, png;
        ASSERT_TRUE(DecodeBmp24(res.data, res.size, bmp));
        const std::vector<unsigned char> bytes = PngOf(slot);
        ASSERT_GT(bytes.size(), 33u) << "no PNG made";
        int w = 0, h = 0;
        ASSERT_TRUE(CheckPng(bytes.data(), bytes.size(), &w, &h));
        EXPECT_EQ(w, PICTURES[slot].width);
        EXPECT_EQ(h, PICTURES[slot].height);
        ASSERT_TRUE(DecodePng(bytes.data(), bytes.size(), png));
        ASSERT_EQ(png.width, bmp.width);
        ASSERT_EQ(png.height, bmp.height);
        EXPECT_TRUE(png.pixels == bmp.pixels);
        ASSERT_EQ(png.runs.size(), bmp.runs.size());
        EXPECT_TRUE(png.rowRuns == bmp.rowRuns);
        // The colour type in IHDR: both forms the packer writes are met.
        (bytes[25] == 3 ? palette : rgb) = true;
    }
    EXPECT_TRUE(palette && rgb) << "palette " << palette << ", RGB " << rgb;
}

TEST(PicturePng, BadBytesAreRefusedNotDecoded) {
    const std::vector<unsigned char> good = PngOf(0);
    ASSERT_FALSE(good.empty());
    ResourceData bmp{};
    ASSERT_TRUE(ResourceBytes(PICTURES[0].id, bmp));
    std::vector<unsigned char> cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<unsigned char> header(good.begin(), good.begin() + 8);
    struct Case {
        const char* what;
        const unsigned char* data;
        size_t size;
        bool isPng;
    } cases[] = {
        {"a bitmap", bmp.data, bmp.size, false},
        {"the signature alone", header.data(), header.size(), true},
        {"cut in half", cut.data(), cut.size(), true},
        {"nothing", nullptr, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsPng(c.data, c.size), c.isPng);
        Sprite s;
        EXPECT_FALSE(DecodePng(c.data, c.size, s));
        EXPECT_TRUE(s.pixels.empty());
    }
}

// The pictures the game loads wait to be decoded until drawn: all at once
// by default (so that only the first frame allocates), or one by one, the
// rest when the program asks (the browser, after its first picture). Each
// case needs a process with nothing decoded yet, as ctest runs it.
void DrawFirstAndCheck(bool oneByOne) {
    DecodePicturesOneByOne(oneByOne);
    const Sprite* drawn = LoadSprite(FIRST_BITMAP_ID);
    const Sprite* other = LoadSprite(FIRST_BITMAP_ID + SPRITE_COUNT - 1);
    ASSERT_TRUE(drawn != nullptr && other != nullptr);
    if (drawn->bitmap == nullptr) GTEST_SKIP() << "an earlier test in this process decoded the pictures";
    ASSERT_TRUE(other->bitmap != nullptr) << "decoded before being drawn";
    OwnedCanvas c;
    MakeCanvas(c, 40, 40);
    DrawSprite(&c.canvas, 0, 0, drawn);
    EXPECT_TRUE(drawn->bitmap == nullptr && !drawn->pixels.empty());
    EXPECT_EQ(other->bitmap == nullptr, !oneByOne);
    DecodeLoadedPictures();
    ResourceData res{};
    ASSERT_TRUE(ResourceBytes(FIRST_BITMAP_ID + SPRITE_COUNT - 1, res));
    Sprite direct;
    ASSERT_TRUE(IsPng(res.data, res.size) ? DecodePng(res.data, res.size, direct) : DecodeBmp24(res.data, res.size, direct));
    EXPECT_TRUE(other->bitmap == nullptr && other->pixels == direct.pixels);
    DecodePicturesOneByOne(false);
}

TEST(LoadedPictures, AllDecodeAtTheFirstDraw) {
    DrawFirstAndCheck(false);
}

TEST(LoadedPictures, OneByOneTheRestWaitForTheAsking) {
    DrawFirstAndCheck(true);
}

}  // namespace
