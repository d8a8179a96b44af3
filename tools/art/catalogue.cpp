// SPDX-License-Identifier: MIT
#include "pictures.h"

#include <algorithm>

namespace art {

// Builds the table on the first call and reuses it afterwards; slot must lie in
// 0..PICTURE_COUNT-1.
const PictureInfo& Info(int slot) {
    // Sizes, names and the key come from the game's one list of pictures.
    static PictureInfo table[PICTURE_COUNT];
    static bool made = false;
    if (!made) {
        for (int i = 0; i < PICTURE_COUNT; i++) {
            const char* file = PICTURES[i].file;
            // Keeps only the text after the last '/', so a path like a/b/c.bmp gives c.bmp and a
            // name without '/' is kept whole.
            for (const char* p = file; *p != '\0'; p++) {
                if (*p == '/') file = p + 1;
            }
            table[i] = PictureInfo{file, PICTURES[i].width, PICTURES[i].height, PICTURES[i].keyed};
        }
        made = true;
    }
    return table[slot];
}

// Slots map by range: 4–7 balls 0–3, 8–10 fireballs 0–2, 11–12 bursts, 13–23 vehicles 0–10, 24–34
// the same vehicles mirrored (slot 30 gives Mirror(DrawVehicle(6))), and any slot above 34 draws
// the life picture.
Picture MakePicture(int slot) {
    if (slot == 0) return DrawCannon();
    if (slot == 1) return Mirror(DrawCannon());
    if (slot == 2) return DrawGround();
    if (slot == 3) return DrawBackground();
    if (slot <= 7) return DrawBall(slot - 4);
    if (slot <= 10) return DrawFireball(slot - 8);
    if (slot <= 12) return DrawBurst(slot - 11);
    if (slot <= 23) return DrawVehicle(slot - 13);
    if (slot <= 34) return Mirror(DrawVehicle(slot - 24));
    return DrawLife();
}

void CentreInBox(Picture& p, bool vertically) {
    int x0 = p.w, x1 = -1, y0 = p.h, y1 = -1;
    for (int y = 0; y < p.h; y++) {
        for (int x = 0; x < p.w; x++) {
            if (p.at(x, y) == KEY) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    // A picture that is all KEY has no bounds and is left as it is.
    if (x1 < 0) return;
    // (w - 1) - (x0 + x1) is twice the distance from the bounds' centre to the box's.
    const int dx = ((p.w - 1) - (x0 + x1)) / 2;
    // With w = 10 and opaque columns 2..5, dx = (9 - 7) / 2 = 1, moving them to 3..6; odd
    // differences truncate toward zero.
    const int dy = vertically ? ((p.h - 1) - (y0 + y1)) / 2 : 0;
    // A fresh buffer filled with KEY, so uncovered pixels come out transparent and shifting never
    // reads pixels already moved.
    Picture out{p.w, p.h, std::vector<uint32_t>(p.px.size(), KEY)};
    for (int y = 0; y < p.h; y++) {
        for (int x = 0; x < p.w; x++) {
            const int sx = x - dx, sy = y - dy;
            if (sx >= 0 && sy >= 0 && sx < p.w && sy < p.h) out.at(x, y) = p.at(sx, sy);
        }
    }
    p = out;
}

}  // namespace art
