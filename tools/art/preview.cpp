// SPDX-License-Identifier: MIT
#include "preview.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "image_files.h"
#include "pictures.h"

namespace art {

namespace {

// Draws every picture once, indexed by slot, so the sheet, the scene and the scenery all use the
// same pixels.
struct Pictures {
    std::vector<Picture> all;
    Pictures() {
        for (int i = 0; i < PICTURE_COUNT; i++) all.push_back(MakePicture(i));
    }
};

// Nearest-neighbour magnification: destination offset (sx, sy) reads source pixel (sx/scale,
// sy/scale). When keyed, key-red pixels are skipped so the canvas shows through. Destination
// pixels outside dst are clipped.
void Paste(Picture& dst, const Picture& src, int x, int y, int scale, bool keyed) {
    for (int sy = 0; sy < src.h * scale; sy++) {
        for (int sx = 0; sx < src.w * scale; sx++) {
            const uint32_t c = src.at(sx / scale, sy / scale);
            const int dx = x + sx, dy = y + sy;
            if (keyed && c == KEY) continue;
            if (dx >= 0 && dy >= 0 && dx < dst.w && dy < dst.h) dst.at(dx, dy) = c;
        }
    }
}

// The game's own line: black, end point left out.
void Line(Picture& p, int x0, int y0, int x1, int y1) {
    // Bresenham's line: err carries the combined error, and each step moves x, y or both by one.
    // The loop stops on reaching (x1, y1) before plotting it, so a zero-length line draws nothing.
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx - dy;
    while (x0 != x1 || y0 != y1) {
        if (x0 >= 0 && y0 >= 0 && x0 < p.w && y0 < p.h) p.at(x0, y0) = 0;
        const int e2 = 2 * err;
        if (e2 > -dy) err -= dy, x0 += sx;
        if (e2 < dx) err += dx, y0 += sy;
    }
}

// Slot numbers on the contact sheet, in a 3x5 pixel font.
void Number(Picture& p, int x, int y, int value, int scale) {
    // Each string is one glyph of 15 characters, read as five rows of three: index i is column
    // i%3, row i/3, and '1' marks ink. The writes are not clipped, so the caller must keep the
    // digits inside p.
    static const char* const kDigits[10] = {"111101101101111", "010110010010111", "111001111100111",
                                            "111001111001111", "101101111001001", "111100111001111",
                                            "111100111101111", "111001001001001", "111101111101111",
                                            "111101111001111"};
    const std::string text = std::to_string(value);
    for (char ch : text) {
        const char* g = kDigits[ch - '0'];
        for (int i = 0; i < 15; i++) {
            if (g[i] != '1') continue;
            for (int v = 0; v < scale; v++)
                for (int u = 0; u < scale; u++) p.at(x + (i % 3) * scale + u, y + (i / 3) * scale + v) = 0x202020;
        }
        // Three glyph columns plus one blank column per digit.
        x += 4 * scale;
    }
}

Picture Sheet(const Pictures& pics) {
    const int scale = 4, margin = 14, label = 20, width = 1960;
    // Slots listed here come first in this order; slots 13 to 34 follow in sequence.
    std::vector<int> order = {0, 1, 4, 5, 6, 7, 11, 12, 8, 9, 10, 35};
    for (int i = 13; i <= 34; i++) order.push_back(i);
    // First pass finds the height, second draws.
    Picture sheet{width, 1, {}};
    // Pass 0 only runs the layout to learn the final y. The sheet is then allocated at that
    // height, and pass 1 repeats the same layout to draw. The writes in pass 1 are unclipped, so
    // both passes must make identical row decisions.
    for (int pass = 0; pass < 2; pass++) {
        int x = margin, y = margin, rowH = 0;
        for (int slot : order) {
            const Picture& p = pics.all[slot];
            const int w = p.w * scale, h = p.h * scale;
            // A new row starts on overflow, and also at slots 13 and 24. These are the first slots
            // of the two vehicle runs that Scene indexes as 13 + type and 24 + type.
            if (x + w + margin > width || slot == 13 || slot == 24) {
                x = margin;
                y += rowH + margin;
                rowH = 0;
            }
            if (pass == 1) {
                Number(sheet, x, y, slot, 3);
                // A checkerboard of 16-pixel squares goes behind each picture. Keyed pixels are
                // skipped by Paste, so transparency shows as the pattern.
                for (int v = 0; v < h; v++)
                    for (int u = 0; u < w; u++)
                        sheet.at(x + u, y + label + v) = ((u / 16 + v / 16) & 1) ? 0xD8CDB4 : 0xC2B69C;
                Paste(sheet, p, x, y + label, scale, Info(slot).keyed);
            }
            x += w + margin;
            // rowH includes the 20-pixel label strip above each picture.
            rowH = std::max(rowH, h + label);
        }
        // After pass 0, y is the top of the last row, so the height is y + rowH + margin.
        if (pass == 0) sheet = Picture{width, y + rowH + margin, std::vector<uint32_t>(size_t(width) * (y + rowH + margin), 0xF0F0F0)};
    }
    return sheet;
}

Picture Scene(const Pictures& pics) {
    // A white canvas with the background (slot 3) at the top and the ground (slot 2) from y = 300.
    Picture s{953, 390, std::vector<uint32_t>(953 * 390, 0xFFFFFF)};
    Paste(s, pics.all[3], 0, 0, 1, false);
    Paste(s, pics.all[2], 0, 300, 1, false);
    // A per-type downward nudge from the shared baseline 269. For example, type 8 is drawn at y =
    // 279.
    const int offset[10] = {1, 0, 8, 0, 2, 5, 0, 0, 10, 0};
    for (int type = 0; type < 10; type++) {
        const bool right = type < 5;  // the left five drive right, towards the cannon
        // Types 0–4 sit at x = 20, 100, …, 340; types 5–9 at 500, 590, …, 860.
        const int x = right ? 20 + type * 80 : 500 + (type - 5) * 90;
        Paste(s, pics.all[(right ? 24 : 13) + type], x, 269 + offset[type], 1, true);
    }
    // The cannon at its start: facing right, barrel at 30 degrees.
    const int cx = 420, cy = 269;
    Paste(s, pics.all[1], cx, cy, 1, true);
    const double a = 30 * 3.141592653589793 / 180;
    // The pivot is (451, 276). The 30° line ends at 451 + 43.3 and 276 − 25, truncated by int to
    // (494, 251).
    const int px = cx + 31, py = cy + 7;
    Line(s, px, py, cx + 61, py);
    Line(s, px, py, px, cy - 25);
    Line(s, px, py, int(std::cos(a) * 50 + px), int(py - std::sin(a) * 50));
    // Two balls in flight, a fireball where a vehicle was hit, a burst where a ball landed.
    Paste(s, pics.all[4], 600 - 14, 170 - 20, 1, true);
    Paste(s, pics.all[6], 700 - 14, 220 - 20, 1, true);
    Paste(s, pics.all[10], 860 - 20, 270 - 30 - 30, 1, true);
    Paste(s, pics.all[11], 470 - 20, 301 - 30, 1, true);
    return s;
}

// Each source pixel becomes a 2×2 block, drawn unkeyed so every pixel is copied.
Picture Doubled(const Picture& p) {
    Picture d{p.w * 2, p.h * 2, std::vector<uint32_t>(size_t(p.w) * p.h * 4)};
    Paste(d, p, 0, 0, 2, false);
    return d;
}

}  // namespace

// The same background and ground as Scene, without sprites. The && chain stops at the first failed
// write and returns false.
bool WritePreviews(const std::string& dir) {
    const Pictures pics;
    Picture scenery{953, 390, std::vector<uint32_t>(953 * 390)};
    Paste(scenery, pics.all[3], 0, 0, 1, false);
    Paste(scenery, pics.all[2], 0, 300, 1, false);
    const Picture scene = Scene(pics);
    return WritePng(dir + "/sheet.png", Sheet(pics)) && WritePng(dir + "/scenery.png", scenery) &&
           WritePng(dir + "/scene-1x.png", scene) && WritePng(dir + "/scene-2x.png", Doubled(scene));
}

}  // namespace art
