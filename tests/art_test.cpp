// SPDX-License-Identifier: MIT
// The pictures as the game loads them: sizes, the red key, mirror pairs, and
// where each picture sits in its box (the draw offsets and hit spans rely on it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "canvas.h"
#include "resources.h"

namespace {

// Pixels are read as 0x00RRGGBB (see R, G and B below), so this is pure blue with no red or green.
constexpr uint32_t BLUE = 0x000000FF;

// Looks up resource id FIRST_BITMAP_ID + slot and decodes it as a 24-bit BMP. A missing or
// undecodable picture records a test failure but still returns a default Sprite, so callers that
// index pixels assert on its size first.
Sprite Load(int slot) {
    Sprite s;
    ResourceData res{};
    EXPECT_TRUE(ResourceBytes(FIRST_BITMAP_ID + slot, res)) << "slot " << slot;
    // With no bytes there is nothing to decode, and the empty Sprite is returned as it is.
    if (res.data != nullptr) {
        EXPECT_TRUE(DecodeBmp24(res.data, res.size, s)) << "slot " << slot;
    }
    return s;
}

// Pixels are stored row by row, so (x, y) is at y * width + x. There is no range check, so callers
// must stay inside the picture.
uint32_t At(const Sprite& s, int x, int y) { return s.pixels[size_t(y) * s.width + x]; }
// Red is bits 16 to 23, green bits 8 to 15 and blue bits 0 to 7, matching the 0x00RRGGBB layout.
int R(uint32_t c) { return int(c >> 16 & 255); }
int G(uint32_t c) { return int(c >> 8 & 255); }
int B(uint32_t c) { return int(c & 255); }

// Starts inverted, with huge minimums and maximums of -1, so the first matching pixel sets all
// four edges. If nothing matches, x1 stays -1. The centres are midpoints of inclusive spans: x0 =
// 10 and x1 = 28 give cx 19.
struct Bounds {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    double cx() const { return (x0 + x1) / 2.0; }
    double cy() const { return (y0 + y1) / 2.0; }
};

// Scans every pixel and keeps the smallest inclusive box around those for which pred holds.
template <typename Pred>
Bounds BoundsOf(const Sprite& s, Pred pred) {
    Bounds b;
    for (int y = 0; y < s.height; y++) {
        for (int x = 0; x < s.width; x++) {
            if (!pred(At(s, x, y))) continue;
            b.x0 = std::min(b.x0, x);
            b.y0 = std::min(b.y0, y);
            b.x1 = std::max(b.x1, x);
            b.y1 = std::max(b.y1, y);
        }
    }
    return b;
}

// Any colour except the exact key counts as drawn, including colours that are merely close to it.
bool Opaque(uint32_t c) { return c != KEY_COLOUR; }

// Slots 2, 3 and 35 are the pictures drawn without the red key; every other slot stands on it.
bool IsKeyed(int slot) { return slot != 2 && slot != 3 && slot != 35; }

TEST(ArtPictures, EveryPictureHasTheSizeTheGameExpects) {
    // One width and height pair per slot, in slot order. A surplus entry will not compile, and a
    // missing one leaves a {0, 0} row that fails.
    const int sizes[SPRITE_COUNT][2] = {
        {34, 31}, {34, 31}, {953, 90}, {953, 300}, {39, 39}, {39, 39}, {39, 39}, {39, 39}, {88, 100},
        {88, 100}, {88, 100}, {61, 58}, {61, 58},  {36, 30},  {35, 31}, {33, 24}, {34, 25}, {31, 29},
        {35, 26}, {33, 33}, {35, 31}, {35, 21},   {32, 31},  {39, 29}, {36, 30}, {35, 31}, {33, 24},
        {34, 25}, {31, 29}, {35, 26}, {33, 33},   {35, 31},  {35, 21}, {32, 31}, {39, 29}, {130, 130},
    };
    for (int slot = 0; slot < SPRITE_COUNT; slot++) {
        const Sprite s = Load(slot);
        EXPECT_EQ(s.width, sizes[slot][0]) << "slot " << slot;
        EXPECT_EQ(s.height, sizes[slot][1]) << "slot " << slot;
    }
}

// Corners are key, something is drawn, and no drawn pixel is so close to the
// key that it would show as a red fringe (a colour blended with the key).
TEST(ArtPictures, SpritesStandOnTheKeyWithCleanEdges) {
    for (int slot = 0; slot < SPRITE_COUNT; slot++) {
        // The opaque pictures are checked separately, in OpaquePicturesHoldNoKeyColour.
        if (!IsKeyed(slot)) continue;
        const Sprite s = Load(slot);
        // Stops this test before At indexes the empty pixels of a picture that failed to load.
        ASSERT_GT(s.width, 0) << "slot " << slot;
        EXPECT_EQ(At(s, 0, 0), KEY_COLOUR) << "slot " << slot;
        EXPECT_EQ(At(s, s.width - 1, 0), KEY_COLOUR) << "slot " << slot;
        int opaque = 0;
        for (uint32_t c : s.pixels) {
            if (c == KEY_COLOUR) continue;
            opaque++;
            // A fringe is strong red with little green or blue. Exact key pixels were already
            // skipped above, so only blends get here.
            EXPECT_FALSE(R(c) >= 230 && G(c) <= 40 && B(c) <= 40)
                << "slot " << slot << " has a near-key pixel " << std::hex << c;
        }
        // At least an eighth of the box must be drawn: a 34 by 31 picture has 1054 pixels, so it
        // needs more than 131.
        EXPECT_GT(opaque, s.width * s.height / 8) << "slot " << slot;
    }
}

TEST(ArtPictures, OpaquePicturesHoldNoKeyColour) {
    for (int slot : {2, 3, 35}) {
        const Sprite s = Load(slot);
        ASSERT_GT(s.width, 0);
        EXPECT_EQ(std::count(s.pixels.begin(), s.pixels.end(), KEY_COLOUR), 0) << "slot " << slot;
    }
}

TEST(ArtPictures, LifeIsARedSquareWithWhiteLettersOnBlue) {
    const Sprite s = Load(35);
    ASSERT_EQ(s.width, 130);
    // The four corners, a point by the left edge and a point by the bottom edge must all be the
    // blue background.
    for (auto [x, y] : {std::pair{0, 0}, {129, 0}, {0, 129}, {129, 129}, {3, 65}, {65, 126}}) {
        EXPECT_EQ(At(s, x, y), BLUE) << x << "," << y;
    }
    // This point is sampled inside the red square, so it must be mainly red.
    const uint32_t red = At(s, 65, 25);
    EXPECT_GT(R(red), 150);
    EXPECT_LT(G(red), 100);
    EXPECT_LT(B(red), 100);
    int white = 0;
    // Each comparison adds 0 or 1, so this counts near-white pixels.
    for (uint32_t c : s.pixels) white += R(c) > 230 && G(c) > 230 && B(c) > 230;
    EXPECT_GT(white, 800);  // four letters of bold strokes
}

TEST(ArtPictures, RightFacingSpritesMirrorTheLeftOnes) {
    std::vector<std::pair<int, int>> pairs = {{0, 1}};
    // Besides the cannon pair, slots 13 to 23 mirror 24 to 34: i = 0 pairs 13 with 24, and i = 10
    // pairs 23 with 34.
    for (int i = 0; i < 11; i++) pairs.push_back({13 + i, 24 + i});
    for (auto [left, right] : pairs) {
        const Sprite l = Load(left), r = Load(right);
        // Equal sizes are asserted first, so the mirrored index below stays inside r.
        ASSERT_EQ(l.width, r.width);
        ASSERT_EQ(l.height, r.height);
        for (int y = 0; y < l.height; y++) {
            for (int x = 0; x < l.width; x++) {
                // Column x of the left picture must equal column width - 1 - x of the right one;
                // at width 36, x = 0 meets 35. The ASSERT stops at the first mismatch instead of
                // reporting thousands.
                ASSERT_EQ(At(l, x, y), At(r, l.width - 1 - x, y)) << left << "/" << right << " at " << x << "," << y;
            }
        }
    }
}

TEST(ArtPlacement, CannonAndVehiclesTouchTheBottomRow) {
    std::vector<int> slots = {0, 1};
    for (int slot = 13; slot <= 34; slot++) slots.push_back(slot);
    for (int slot : slots) {
        const Sprite s = Load(slot);
        // The lowest drawn row must be the picture's last row, so the sprite stands on whatever
        // line it is drawn at.
        EXPECT_EQ(BoundsOf(s, Opaque).y1, s.height - 1) << "slot " << slot;
    }
}

// The game draws the barrel as a line from (1, 7) facing left, (31, 7) facing
// right: the gun's mouth must be there, with metal round it.
TEST(ArtPlacement, CannonMuzzleIsAtTheBarrelPivot) {
    const Sprite left = Load(0), right = Load(1);
    for (auto [s, x] : {std::pair{&left, 1}, {&right, 31}}) {
        // Rows 5 to 9 at the muzzle column must all be drawn, two either side of the pivot row.
        for (int dy = -2; dy <= 2; dy++) EXPECT_TRUE(Opaque(At(*s, x, 7 + dy))) << x << "," << 7 + dy;
        const uint32_t c = At(*s, x, 4);
        // Three rows above the pivot the barrel's colour must be grey, meaning red and blue within
        // 40 of each other.
        EXPECT_LT(std::abs(R(c) - B(c)), 40) << "the gun is grey";
    }
    // The top corner above the left muzzle must be key, so the gun does not fill its whole box
    // there.
    EXPECT_FALSE(Opaque(At(left, 1, 1)));
}

// The dark body is 19 pixels across and centred on (19, 19) in every frame;
// only the spark moves: bottom, left, top, right.
TEST(ArtPlacement, BallBodyIsCentredAndTheSparkGoesRound) {
    // Unit steps in picture coordinates, where y grows downward, so {0, 1} points to the bottom.
    const int dirs[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
    for (int frame = 0; frame < 4; frame++) {
        const Sprite s = Load(4 + frame);
        // The body is every drawn pixel whose brightest channel is below 110.
        const Bounds body = BoundsOf(s, [](uint32_t c) { return Opaque(c) && std::max({R(c), G(c), B(c)}) < 110; });
        EXPECT_NEAR(body.cx(), 19, 1.0) << "frame " << frame;
        EXPECT_NEAR(body.cy(), 19, 1.0) << "frame " << frame;
        EXPECT_NEAR(body.x1 - body.x0 + 1, 19, 2) << "frame " << frame;
        EXPECT_NEAR(body.y1 - body.y0 + 1, 19, 2) << "frame " << frame;
        // The spark is strongly red with blue below 150, which is how it is told apart from the
        // dark body.
        const Bounds spark = BoundsOf(s, [](uint32_t c) { return Opaque(c) && R(c) > 200 && B(c) < 150; });
        // BoundsOf leaves x1 at -1 when no pixel matched.
        ASSERT_GE(spark.x1, 0) << "frame " << frame << " has no spark";
        // Projects the spark's offset from (19, 19) onto the frame's direction. In frame 0 a spark
        // centred at y 31 gives 12, which passes the limit of 10.
        EXPECT_GT((spark.cx() - 19) * dirs[frame][0] + (spark.cy() - 19) * dirs[frame][1], 10) << "frame " << frame;
        // Swapping the direction's components gives the offset across that direction, up to sign.
        // For {0, 1} it is the x offset, and it must stay under 2.
        EXPECT_LT(std::abs((spark.cx() - 19) * dirs[frame][1] + (spark.cy() - 19) * dirs[frame][0]), 2) << "frame " << frame;
    }
}

TEST(ArtPlacement, FireballsStandCentredOnTheBottomAndGrow) {
    // Spans are x1 - x0, without the + 1, and each of slots 8 to 10 must exceed the one before in
    // both width and height.
    int lastWidth = 0, lastHeight = 0;
    for (int slot = 8; slot <= 10; slot++) {
        const Sprite s = Load(slot);
        const Bounds b = BoundsOf(s, Opaque);
        EXPECT_EQ(b.y1, s.height - 1) << "slot " << slot;
        // The midpoint of the drawn span must sit at the box's centre column, 43.5 for an 88-wide
        // box.
        EXPECT_NEAR(b.cx(), (s.width - 1) / 2.0, 1.0) << "slot " << slot;
        EXPECT_GT(b.x1 - b.x0, lastWidth) << "slot " << slot;
        EXPECT_GT(b.y1 - b.y0, lastHeight) << "slot " << slot;
        lastWidth = b.x1 - b.x0;
        lastHeight = b.y1 - b.y0;
        // Sums channels over drawn pixels only. With none drawn, n is 0, the averages become NaN,
        // and the check below fails.
        double r = 0, g = 0, bl = 0, n = 0;
        for (uint32_t c : s.pixels) {
            if (!Opaque(c)) continue;
            r += R(c), g += G(c), bl += B(c), n++;
        }
        r /= n, g /= n, bl /= n;
        // The average must be warm: strong red, middling green and low blue.
        EXPECT_TRUE(r > 200 && g > 100 && g < 220 && bl < 120) << "slot " << slot << " averages " << r << "," << g << "," << bl;
    }
    // After the loop this is the height span of slot 10, the largest flame, in a 100-row box.
    EXPECT_GT(lastHeight, 85);
}

TEST(ArtPlacement, BurstsAreCentredWithAWhiteHeart) {
    int lastSpread = 0;
    for (int slot = 11; slot <= 12; slot++) {
        const Sprite s = Load(slot);
        const Bounds b = BoundsOf(s, Opaque);
        // In a 61 by 58 box the centre is ((61 - 1) / 2, (58 - 1) / 2) = (30, 28.5).
        EXPECT_NEAR(b.cx(), 30, 1.0) << "slot " << slot;
        EXPECT_NEAR(b.cy(), 28.5, 1.0) << "slot " << slot;
        const uint32_t heart = At(s, 30, 28);
        EXPECT_GT(std::min({R(heart), G(heart), B(heart)}), 220) << "slot " << slot;
        // Adds each drawn pixel's rounded distance from the centre, so this grows with both the
        // amount of smoke and how far it reaches.
        long spread = 0;  // how far the smoke reaches, summed over its pixels
        for (int y = 0; y < s.height; y++)
            for (int x = 0; x < s.width; x++)
                if (Opaque(At(s, x, y))) spread += std::lround(std::hypot(x - 30, y - 28.5));
        EXPECT_GT(spread, lastSpread) << "slot " << slot << " should spread out";
        lastSpread = int(spread);
    }
}

// Black text is written over the sky at y 10 to 90: nothing dark may reach up there.
TEST(ArtScenery, SkyBehindTheTextStaysLight) {
    const Sprite s = Load(3);
    ASSERT_EQ(s.width, 953);
    for (int y = 10; y < 90; y++) {
        for (int x = 0; x < s.width; x++) {
            const uint32_t c = At(s, x, y);
            // The weights 3, 6 and 1 sum to 10, so this requires a weighted brightness above 175;
            // grey 180 gives 1800 and passes.
            ASSERT_GT(R(c) * 3 + G(c) * 6 + B(c), 10 * 175) << x << "," << y;
        }
    }
}

}  // namespace
