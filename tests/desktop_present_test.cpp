// SPDX-License-Identifier: MIT
// The copy of a frame into the window's surface, without a display: after
// every copy the surface shows the frame at its place and scale, whether only
// the changes were copied or, when the surface holds something else,
// everything.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"
#include "frame_copy.h"
#include "draw.h"

namespace {

// The surface's pixel at (x, y) as 0x00RRGGBB.
uint32_t Shown(SDL_Surface* s, int x, int y) {
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch + x * s->format->BytesPerPixel;
    uint32_t raw = 0;
    for (int i = 0; i < s->format->BytesPerPixel; i++) raw |= uint32_t{p[i]} << (8 * i);
    uint8_t r, g, b;
    SDL_GetRGB(raw, s->format, &r, &g, &b);
    return uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}

bool ShowsFrame(SDL_Surface* s, const FramePlace& place, const Canvas* c) {
    for (int y = 0; y < place.h; y++) {
        for (int x = 0; x < place.w; x++) {
            const uint32_t want = c->pixels[static_cast<size_t>(y / place.scale) * c->width + x / place.scale];
            if (Shown(s, place.x + x, place.y + y) != want) return false;
        }
    }
    return true;
}

Sprite Picture(int w, int h, uint32_t seed, bool keyed) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < px.size(); i++) {
        seed = seed * 1664525u + 1013904223u;
        px[i] = keyed && (seed >> 28) < 5 ? KEY_COLOUR : (seed >> 8) & 0xFFFFFF;
    }
    Sprite s;
    MakeSprite(s, w, h, px.data());
    return s;
}

TEST(FrameCopy, TheSurfaceShowsEveryFrameWhateverWroteIntoItBetween) {
    const Sprite background = Picture(CANVAS_WIDTH, CANVAS_HEIGHT, 1, false);
    const Sprite ball = Picture(39, 39, 2, true);
    Canvas* back = BackBuffer();
    OwnedCanvas notice;
    MakeCanvas(notice, CANVAS_WIDTH, CANVAS_HEIGHT);
    // The window surface on a 24-bit X display, at 1x and at 2x with black
    // around the frame, and one of another format, always copied whole.
    struct Case {
        Uint32 format;
        int w, h;
        int partial;  // frames copied as changes only
    };
    for (const Case& c : {Case{SDL_PIXELFORMAT_RGB888, CANVAS_WIDTH, CANVAS_HEIGHT, 9},
                          Case{SDL_PIXELFORMAT_RGB888, 2 * CANVAS_WIDTH + 31, 2 * CANVAS_HEIGHT + 8, 9},
                          Case{SDL_PIXELFORMAT_BGR24, CANVAS_WIDTH, CANVAS_HEIGHT, 0}}) {
        SCOPED_TRACE(std::string(SDL_GetPixelFormatName(c.format)) + " " + std::to_string(c.w));
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, c.format);
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        const FramePlace place = Letterbox(c.w, c.h);
        SDL_Rect rects[CANVAS_MAX_CHANGES];
        int count = 0;
        int partial = 0;
        for (int frame = 0; frame < 12; frame++) {
            BlitOpaque(back, &background, 0);
            DrawSprite(back, 30 * frame, 100 + frame, &ball);
            if (frame == 5) {
                // The notice's picture is shown, then the game's frames again.
                for (uint32_t& p : notice.storage) p = 0x00505A64;
                EXPECT_FALSE(CopyFrameToSurface(&notice.canvas, surface, place, rects, count));
                EXPECT_TRUE(ShowsFrame(surface, place, &notice.canvas));
            }
            if (frame == 8) {
                // Something else drew there, and said so.
                SDL_FillRect(surface, nullptr, 0);
                surface->userdata = nullptr;
            }
            const bool onlyChanges = CopyFrameToSurface(back, surface, place, rects, count);
            partial += onlyChanges;
            ASSERT_TRUE(ShowsFrame(surface, place, back)) << "frame " << frame;
            if (onlyChanges) {
                // The rects cover the ball's old and new places, not the whole frame.
                int64_t area = 0;
                for (int i = 0; i < count; i++) area += int64_t{rects[i].w} * rects[i].h;
                EXPECT_GT(count, 0);
                EXPECT_LT(area, 4 * 39 * 39 * place.scale * place.scale) << "frame " << frame;
            }
        }
        // All but the first, the one after the notice and the one after the foreign drawing.
        EXPECT_EQ(partial, c.partial);
        SDL_FreeSurface(surface);
    }
}

}  // namespace
