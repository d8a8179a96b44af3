// SPDX-License-Identifier: MIT
// The committed icons as a desktop or Windows will read them: every PNG is
// RGBA of the size in its name with a see-through corner, and the .ico holds
// the same pixels in the layout Windows expects.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Slurp(const std::string& name) {
    std::ifstream in(std::string(ICON_DIR) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Rgba {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    uint8_t at(int x, int y, int k) const { return px[(size_t(y) * w + x) * 4 + k]; }
};

// Decodes only 8-bit RGBA files: any other colour type fails, as a PNG
// without alpha would.
bool DecodeRgba(const std::string& bytes, Rgba& out) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return false;
    const bool rgba = img.format == PNG_FORMAT_RGBA;
    img.format = PNG_FORMAT_RGBA;
    out.w = int(img.width);
    out.h = int(img.height);
    out.px.assign(PNG_IMAGE_SIZE(img), 0);
    return png_image_finish_read(&img, nullptr, out.px.data(), 0, nullptr) && rgba;
}

uint32_t U16(const std::string& s, size_t at) { return uint8_t(s[at]) | uint32_t(uint8_t(s[at + 1])) << 8; }
uint32_t U32(const std::string& s, size_t at) { return U16(s, at) | U16(s, at + 2) << 16; }

TEST(Icons, EveryPngIsRgbaOfItsSizeWithClearCornersAndASolidMiddle) {
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        Rgba img;
        ASSERT_TRUE(DecodeRgba(Slurp("tolvenar-" + std::to_string(size) + ".png"), img));
        EXPECT_EQ(img.w, size);
        EXPECT_EQ(img.h, size);
        EXPECT_EQ(img.at(0, 0, 3), 0);
        EXPECT_EQ(img.at(size - 1, size - 1, 3), 0);
        EXPECT_EQ(img.at(size / 2, size / 2, 3), 255);
    }
}

TEST(Icons, IcoHoldsTheSmallSizesAsBitmapsAnd256AsItsPng) {
    const std::string ico = Slurp("tolvenar.ico");
    ASSERT_GE(ico.size(), 6u);
    EXPECT_EQ(U16(ico, 0), 0u);
    EXPECT_EQ(U16(ico, 2), 1u);  // icon
    const int sizes[] = {16, 24, 32, 48, 64, 256};
    ASSERT_EQ(U16(ico, 4), 6u);
    size_t expectedOffset = 6 + 16 * 6;
    for (int i = 0; i < 6; i++) {
        const int size = sizes[i];
        SCOPED_TRACE(size);
        const size_t e = 6 + 16 * size_t(i);
        EXPECT_EQ(uint8_t(ico[e]), size & 255);  // 0 stands for 256
        EXPECT_EQ(uint8_t(ico[e + 1]), size & 255);
        EXPECT_EQ(U16(ico, e + 6), 32u);
        const size_t length = U32(ico, e + 8), offset = U32(ico, e + 12);
        EXPECT_EQ(offset, expectedOffset);
        ASSERT_LE(offset + length, ico.size());
        expectedOffset = offset + length;
        const std::string entry = ico.substr(offset, length);
        const std::string png = Slurp("tolvenar-" + std::to_string(size) + ".png");
        if (size == 256) {
            EXPECT_EQ(entry, png);
            continue;
        }
        Rgba img;
        ASSERT_TRUE(DecodeRgba(png, img));
        // BITMAPINFOHEADER with the height doubled for the mask, 32-bit, then
        // BGRA rows bottom-up and a 1-bit mask padded to 32-bit rows.
        ASSERT_EQ(U32(entry, 0), 40u);
        EXPECT_EQ(U32(entry, 4), uint32_t(size));
        EXPECT_EQ(U32(entry, 8), uint32_t(2 * size));
        EXPECT_EQ(U16(entry, 14), 32u);
        const size_t maskStride = (size_t(size) + 31) / 32 * 4;
        ASSERT_EQ(entry.size(), 40 + size_t(size) * size * 4 + maskStride * size);
        int wrong = 0;
        for (int y = 0; y < size; y++) {
            for (int x = 0; x < size; x++) {
                const size_t p = 40 + (size_t(size - 1 - y) * size + x) * 4;
                const uint8_t bgra[4] = {img.at(x, y, 2), img.at(x, y, 1), img.at(x, y, 0), img.at(x, y, 3)};
                for (int k = 0; k < 4; k++) wrong += uint8_t(entry[p + k]) != bgra[k];
                const size_t m = 40 + size_t(size) * size * 4 + size_t(size - 1 - y) * maskStride + size_t(x / 8);
                const bool clear = (uint8_t(entry[m]) >> (7 - x % 8) & 1) != 0;
                wrong += clear != (img.at(x, y, 3) < 128);
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_EQ(expectedOffset, ico.size());
}

}  // namespace
