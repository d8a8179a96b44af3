// SPDX-License-Identifier: MIT
// Showing the frame larger: the window's opening size on real screen sizes
// and densities, where the frame sits in a window, and the stretching copy.
#include <gtest/gtest.h>

#include <vector>

#include "canvas.h"
#include "scaling.h"

namespace {

TEST(Scaling, OpensAtTheLargestMultipleThatFitsMostOfTheScreen) {
    const struct {
        int usableW, usableH;
        double density;  // screen pixels per window unit
        int wanted;      // --scale, 0 for the choice
        int scale, w, h;
    } cases[] = {
        {1280, 800, 1, 0, 1, 953, 390},
        {1366, 768, 1, 0, 1, 953, 390},
        {1920, 1050, 1, 0, 1, 953, 390},     // 2x would take 99 % of the width
        {2560, 1440, 1, 0, 2, 1906, 780},
        {2560, 1400, 1, 0, 2, 1906, 780},    // a panel takes 40 rows
        {3840, 2160, 1, 0, 3, 2859, 1170},
        {5120, 2880, 1, 0, 4, 3812, 1560},
        {800, 600, 1, 0, 1, 953, 390},       // smaller than the game: still 1x
        {1280, 720, 2, 0, 2, 953, 390},      // 2560 x 1440 at 200 %
        {1920, 1080, 2, 0, 3, 1430, 585},    // 3840 x 2160 at 200 %
        {2560, 1440, 1.5, 0, 3, 1906, 780},  // 3840 x 2160 at 150 %
        {1280, 720, 1.5, 0, 2, 1271, 520},   // 1920 x 1080 at 150 %: never under the game's size in units
        {1536, 864, 1.25, 0, 2, 1525, 624},  // 1920 x 1080 at 125 %
        {1280, 800, 1, 3, 3, 2859, 1170},    // asked for: kept, even larger than the screen
        {1280, 800, 1, 99, MAX_SCALE, 953 * MAX_SCALE, 390 * MAX_SCALE},
        {1280, 800, 0, 0, 1, 953, 390},      // density unknown: taken as 1
    };
    for (const auto& c : cases) {
        const WindowSize s = OpeningSize(c.usableW, c.usableH, c.density, c.wanted);
        EXPECT_EQ(s.scale, c.scale) << c.usableW << "x" << c.usableH << " at " << c.density << ", wanted " << c.wanted;
        EXPECT_EQ(s.w, c.w) << c.usableW << "x" << c.usableH << " at " << c.density;
        EXPECT_EQ(s.h, c.h) << c.usableW << "x" << c.usableH << " at " << c.density;
    }
}

TEST(Scaling, ARememberedSizeIsKeptOnlyWhileItFits) {
    const struct {
        int savedW, savedH, usableW, usableH;
        double density;
        int scale, w, h;
    } cases[] = {
        {1200, 500, 1920, 1050, 1, 1, 1200, 500},
        {2000, 900, 2560, 1400, 1, 2, 2000, 900},
        {2000, 900, 1920, 1050, 1, 1, 953, 390},  // the screen got smaller
        {500, 300, 1920, 1050, 1, 1, 953, 390},   // smaller than the game
        {0, 0, 2560, 1400, 1, 2, 1906, 780},      // none saved
        {953, 390, 1280, 720, 2, 2, 953, 390},    // in window units on a dense screen
        // Past MAX_WINDOW_SIDE pixels a window's buffer is not safe to ask for.
        {16384, 9000, 20000, 10000, 1, 17, 16384, 9000},
        {16385, 9000, 20000, 10000, 1, 8, 7624, 3120},
        {9000, 4000, 9000, 5000, 2, 8, 3812, 1560},
    };
    for (const auto& c : cases) {
        const WindowSize s = RememberedOrOpeningSize(c.savedW, c.savedH, c.usableW, c.usableH, c.density);
        EXPECT_EQ(s.scale, c.scale) << c.savedW << "x" << c.savedH << " on " << c.usableW << "x" << c.usableH;
        EXPECT_EQ(s.w, c.w) << c.savedW << "x" << c.savedH << " on " << c.usableW << "x" << c.usableH;
        EXPECT_EQ(s.h, c.h) << c.savedW << "x" << c.savedH << " on " << c.usableW << "x" << c.usableH;
    }
}

TEST(Scaling, TheFrameSitsCentredAtTheLargestWholeScale) {
    const struct {
        int areaW, areaH;
        FramePlace place;
    } cases[] = {
        {953, 390, {1, 0, 0, 953, 390}},
        {1906, 780, {2, 0, 0, 1906, 780}},
        {1905, 780, {1, 476, 195, 953, 390}},  // one column short of 2x
        {2560, 1440, {2, 327, 330, 1906, 780}},
        {1920, 1080, {2, 7, 150, 1906, 780}},
        {3840, 2160, {4, 14, 300, 3812, 1560}},
        {2000, 500, {1, 523, 55, 953, 390}},  // the height decides
        {800, 600, {1, -76, 105, 953, 390}},  // smaller than the game: cut at both sides
    };
    for (const auto& c : cases) {
        const FramePlace p = Letterbox(c.areaW, c.areaH);
        EXPECT_EQ(p.scale, c.place.scale) << c.areaW << "x" << c.areaH;
        EXPECT_EQ(p.x, c.place.x) << c.areaW << "x" << c.areaH;
        EXPECT_EQ(p.y, c.place.y) << c.areaW << "x" << c.areaH;
        EXPECT_EQ(p.w, c.place.w) << c.areaW << "x" << c.areaH;
        EXPECT_EQ(p.h, c.place.h) << c.areaW << "x" << c.areaH;
    }
}

TEST(Scaling, AClickFindsTheCanvasPixelUnderIt) {
    const FramePlace p{2, 327, 330, 1906, 780};
    const struct {
        int x, y, cx, cy;
    } cases[] = {
        {327, 330, 0, 0}, {328, 331, 0, 0}, {329, 330, 1, 0}, {326, 329, -1, -1},
        {327 + 1905, 330 + 779, 952, 389}, {327 + 1906, 330, 953, 0},
    };
    for (const auto& c : cases) {
        int cx = 0, cy = 0;
        AreaToCanvas(p, c.x, c.y, &cx, &cy);
        EXPECT_EQ(cx, c.cx) << c.x << "," << c.y;
        EXPECT_EQ(cy, c.cy) << c.x << "," << c.y;
    }
}

// Every destination pixel against the definition, on a small canvas whose
// pixels all differ, with a row pitch wider than the rows and a sentinel
// wherever the frame must not write.
TEST(Scaling, TheCopyRepeatsEachPixelScaleTimesAndClips) {
    constexpr uint32_t SENTINEL = 0xDEADBEEF;
    OwnedCanvas src;
    MakeCanvas(src, 5, 3);
    for (int i = 0; i < 15; i++) src.canvas.pixels[i] = 0x010203u * static_cast<uint32_t>(i + 1);
    const int dstW = 27, dstH = 16, pitchPixels = 30;
    const FramePlace places[] = {
        {1, 0, 0, 5, 3},  {1, 3, 2, 5, 3},  {2, 2, 1, 10, 6}, {3, 1, 1, 15, 9},
        {3, 12, 7, 15, 9},  // ending at the right edge
        {4, 1, 1, 20, 12},  {5, 1, 0, 25, 15},
        {3, -4, -2, 15, 9}, {4, 8, 5, 20, 12},  // cut at the left and top; at the right and bottom
    };
    for (const FramePlace& p : places) {
        std::vector<uint32_t> dst(static_cast<size_t>(pitchPixels) * dstH, SENTINEL);
        ScaleCopy(src.canvas, p, dst.data(), dstW, dstH, pitchPixels * 4);
        for (int y = 0; y < dstH; y++) {
            for (int x = 0; x < pitchPixels; x++) {
                const bool inFrame = x < dstW && x >= p.x && x < p.x + 5 * p.scale && y >= p.y && y < p.y + 3 * p.scale;
                const uint32_t want = inFrame ? src.canvas.pixels[(y - p.y) / p.scale * 5 + (x - p.x) / p.scale] : SENTINEL;
                ASSERT_EQ(dst[static_cast<size_t>(y) * pitchPixels + x], want)
                    << "scale " << p.scale << " at " << p.x << "," << p.y << ": pixel " << x << "," << y;
            }
        }
    }
}

}  // namespace
