// The copy of a frame into the window's surface, without a display: after
// every copy the surface shows the frame, whether only the changes were
// copied or, when the surface holds something else, everything.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>

#include "canvas.h"
#include "frame_copy.h"
#include "platform.h"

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

bool ShowsFrame(SDL_Surface* s, const Canvas* c) {
    for (int y = 0; y < c->height; y++) {
        for (int x = 0; x < c->width; x++) {
            if (Shown(s, x, y) != c->pixels[static_cast<size_t>(y) * c->width + x]) return false;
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
    // The window surface on a 24-bit X display, and one of another format.
    for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_BGR24}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, CANVAS_WIDTH, CANVAS_HEIGHT, 32, format);
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        SDL_Rect rects[CANVAS_MAX_CHANGES];
        int count = 0;
        int partial = 0;
        for (int frame = 0; frame < 12; frame++) {
            BlitOpaque(back, &background, 0);
            DrawSprite(back, 30 * frame, 100 + frame, &ball);
            if (frame == 5) {
                // The notice's picture is shown, then the game's frames again.
                for (uint32_t& p : notice.storage) p = 0x00505A64;
                EXPECT_FALSE(CopyFrameToSurface(&notice.canvas, surface, rects, count));
                EXPECT_TRUE(ShowsFrame(surface, &notice.canvas));
            }
            if (frame == 8) {
                // Something else drew there, and said so.
                SDL_FillRect(surface, nullptr, 0);
                surface->userdata = nullptr;
            }
            const bool onlyChanges = CopyFrameToSurface(back, surface, rects, count);
            partial += onlyChanges;
            ASSERT_TRUE(ShowsFrame(surface, back)) << "frame " << frame;
            if (onlyChanges) {
                // The rects cover the ball's old and new places, not the whole frame.
                int64_t area = 0;
                for (int i = 0; i < count; i++) area += int64_t{rects[i].w} * rects[i].h;
                EXPECT_GT(count, 0);
                EXPECT_LT(area, 4 * 39 * 39) << "frame " << frame;
            }
        }
        // All but the first, the one after the notice and the one after the foreign drawing.
        EXPECT_EQ(partial, 9);
        SDL_FreeSurface(surface);
    }
}

}  // namespace
