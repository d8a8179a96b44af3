// SPDX-License-Identifier: MIT
#include "pause_band.h"

#include <cstddef>
#include <cstdint>

#include "canvas.h"
#include "platform.h"
#include "text.h"

const char* const TEXT_PAUSED = "일시 정지";
const char* const TEXT_PAUSE_HINT = "P를 누르시면 게임을 계속합니다.";

namespace {

constexpr uint32_t RULE = 0x505A64;  // as the notice box's border
constexpr int PADDING = 12;
constexpr int LINE_GAP = 4;

void Row(Canvas* c, int y, uint32_t colour) {
    uint32_t* row = c->pixels + static_cast<size_t>(y) * static_cast<size_t>(c->width);
    for (int x = 0; x < c->width; x++) row[x] = colour;
}

void Centred(Canvas* c, int y, const char* text) {
    DrawTextAt(c, (c->width - TextWidth(text)) / 2, y, text);
}

}  // namespace

void DrawPauseBand(Canvas* c) {
    const int top = PAUSE_BAND_Y;
    const int bottom = PAUSE_BAND_Y + PAUSE_BAND_HEIGHT;  // one past the band
    if (c->height < bottom) return;
    // Half way to white: the scene shows through, the black text stands out.
    for (int y = top; y < bottom; y++) {
        uint32_t* row = c->pixels + static_cast<size_t>(y) * static_cast<size_t>(c->width);
        for (int x = 0; x < c->width; x++) row[x] = ((row[x] >> 1) & 0x7F7F7F) + 0x808080;
    }
    Row(c, top, RULE);
    Row(c, bottom - 1, RULE);
    Centred(c, top + PADDING, TEXT_PAUSED);
    Centred(c, top + PADDING + TEXT_CELL_HEIGHT + LINE_GAP, TEXT_PAUSE_HINT);
}
