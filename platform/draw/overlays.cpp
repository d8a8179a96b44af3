// SPDX-License-Identifier: MIT
#include "overlays.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "canvas.h"
#include "draw.h"
#include "text.h"

namespace {

// ---- the pause band ----
constexpr uint32_t RULE = 0x505A64;  // as the notice box's border
constexpr int PADDING = 12;
constexpr int LINE_GAP = 4;

// ---- the notice box ----
constexpr uint32_t BOX_FACE = 0xF0F0F0;
constexpr uint32_t BOX_BORDER = 0x505A64;
constexpr uint32_t CAPTION_FACE = 0xD5E1EE;
constexpr uint32_t CAPTION_RULE = 0xA9BBD0;
constexpr uint32_t BUTTON_FACE = 0xE5E5E5;
constexpr uint32_t BUTTON_BORDER = 0x0078D7;  // the default button's focus ring
constexpr int SHADOW = 5;
constexpr int MIN_BOX_WIDTH = 280;
constexpr int SIDE_MARGIN = 40;
constexpr int CAPTION_HEIGHT = 36;
constexpr int GAP = 20;
constexpr int BUTTON_WIDTH = 96;
constexpr int BUTTON_HEIGHT = 36;
constexpr int BOTTOM_MARGIN = 16;

int Max(int a, int b) {
    return a > b ? a : b;
}

int Min(int a, int b) {
    return a < b ? a : b;
}

void Row(Canvas* c, int y, uint32_t colour) {
    uint32_t* row = c->pixels + static_cast<size_t>(y) * static_cast<size_t>(c->width);
    for (int x = 0; x < c->width; x++) row[x] = colour;
}

void Centred(Canvas* c, int y, const char* text) {
    DrawTextAt(c, (c->width - TextWidth(text)) / 2, y, text);
}

Rect Clip(const Canvas* c, Rect r) {
    if (r.x < 0) { r.w += r.x; r.x = 0; }
    if (r.y < 0) { r.h += r.y; r.y = 0; }
    if (r.x + r.w > c->width) r.w = c->width - r.x;
    if (r.y + r.h > c->height) r.h = c->height - r.y;
    if (r.w < 0) r.w = 0;
    if (r.h < 0) r.h = 0;
    return r;
}

void Fill(Canvas* c, Rect r, uint32_t colour) {
    r = Clip(c, r);
    for (int y = r.y; y < r.y + r.h; y++) {
        uint32_t* row = c->pixels + static_cast<size_t>(y) * static_cast<size_t>(c->width);
        for (int x = r.x; x < r.x + r.w; x++) row[x] = colour;
    }
}

// Halves the brightness under the box's shadow.
void Darken(Canvas* c, Rect r) {
    r = Clip(c, r);
    for (int y = r.y; y < r.y + r.h; y++) {
        uint32_t* row = c->pixels + static_cast<size_t>(y) * static_cast<size_t>(c->width);
        for (int x = r.x; x < r.x + r.w; x++) row[x] = (row[x] >> 1) & 0x7F7F7F;
    }
}

void Frame(Canvas* c, const Rect& r, int thickness, uint32_t colour) {
    Fill(c, Rect{r.x, r.y, r.w, thickness}, colour);
    Fill(c, Rect{r.x, r.y + r.h - thickness, r.w, thickness}, colour);
    Fill(c, Rect{r.x, r.y, thickness, r.h}, colour);
    Fill(c, Rect{r.x + r.w - thickness, r.y, thickness, r.h}, colour);
}

// The frame with an overlay on it, from zeroed pages: resident only once an
// overlay is first drawn, not from the start.
struct {
    Canvas canvas{0, 0, nullptr};
} copy;

bool EnsureCopy(int width, int height) {
    if (copy.canvas.pixels != nullptr && copy.canvas.width == width && copy.canvas.height == height) return true;
    std::free(copy.canvas.pixels);
    auto* pixels = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(width) * static_cast<size_t>(height), sizeof(uint32_t)));
    copy.canvas = pixels != nullptr ? Canvas{width, height, pixels} : Canvas{0, 0, nullptr};
    return pixels != nullptr;
}

}  // namespace

bool Inside(const Rect& r, int x, int y) {
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

void DrawPauseBand(Canvas* c, const char* title, const char* hint) {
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
    Centred(c, top + PADDING, title);
    Centred(c, top + PADDING + TEXT_CELL_HEIGHT + LINE_GAP, hint);
}

NoticeLayout LayoutNotice(int canvasW, int canvasH, int textW, int captionW, int labelW, int cellHeight) {
    NoticeLayout l{};
    const int wanted = Max(MIN_BOX_WIDTH, Max(textW, captionW + BUTTON_WIDTH) + 2 * SIDE_MARGIN);
    l.box.w = Min(wanted, canvasW);
    l.box.h = Min(CAPTION_HEIGHT + GAP + cellHeight + GAP + BUTTON_HEIGHT + BOTTOM_MARGIN, canvasH);
    l.box.x = (canvasW - l.box.w) / 2;
    l.box.y = (canvasH - l.box.h) / 2;

    l.caption = Rect{l.box.x + 1, l.box.y + 1, l.box.w - 2, CAPTION_HEIGHT - 1};
    l.captionX = l.box.x + 12;
    l.captionY = l.box.y + (CAPTION_HEIGHT - cellHeight) / 2;

    l.textX = l.box.x + (l.box.w - textW) / 2;
    l.textY = l.box.y + CAPTION_HEIGHT + GAP;

    l.button = Rect{l.box.x + (l.box.w - BUTTON_WIDTH) / 2, l.textY + cellHeight + GAP, BUTTON_WIDTH, BUTTON_HEIGHT};
    l.labelX = l.button.x + (BUTTON_WIDTH - labelW) / 2;
    l.labelY = l.button.y + (BUTTON_HEIGHT - cellHeight) / 2;
    return l;
}

NoticeLayout DrawNoticeBox(Canvas* c, const char* text, const char* caption) {
    const NoticeLayout l = LayoutNotice(c->width, c->height, TextWidth(text), TextWidth(caption),
                                        TextWidth(NOTICE_OK_LABEL), TEXT_CELL_HEIGHT);
    const Rect& b = l.box;
    Darken(c, Rect{b.x + SHADOW, b.y + b.h, b.w, SHADOW});
    Darken(c, Rect{b.x + b.w, b.y + SHADOW, SHADOW, b.h - SHADOW});
    Fill(c, b, BOX_FACE);
    Fill(c, l.caption, CAPTION_FACE);
    Fill(c, Rect{l.caption.x, l.caption.y + l.caption.h, l.caption.w, 1}, CAPTION_RULE);
    Frame(c, b, 1, BOX_BORDER);
    DrawTextAt(c, l.captionX, l.captionY, caption);
    DrawTextAt(c, l.textX, l.textY, text);
    Fill(c, l.button, BUTTON_FACE);
    Frame(c, l.button, 2, BUTTON_BORDER);
    DrawTextAt(c, l.labelX, l.labelY, NOTICE_OK_LABEL);
    return l;
}

const Canvas* Overlaid(const Canvas* frame, const char* bandTitle, const char* bandHint, const char* noticeText,
                       const char* noticeCaption, NoticeLayout* notice) {
    const bool band = bandTitle != nullptr && bandHint != nullptr;
    const bool box = noticeText != nullptr && noticeCaption != nullptr;
    if (!band && !box) return frame;
    if (!EnsureCopy(frame->width, frame->height)) return frame;
    std::memcpy(copy.canvas.pixels, frame->pixels,
                static_cast<size_t>(frame->width) * static_cast<size_t>(frame->height) * sizeof(uint32_t));
    if (band) DrawPauseBand(&copy.canvas, bandTitle, bandHint);
    if (box) {
        const NoticeLayout l = DrawNoticeBox(&copy.canvas, noticeText, noticeCaption);
        if (notice != nullptr) *notice = l;
    }
    return &copy.canvas;
}

void PrepareOverlayTexts(const char* bandTitle, const char* bandHint, const char* noticeText, const char* noticeCaption) {
    EnsureCopy(CANVAS_WIDTH, CANVAS_HEIGHT);
    for (const char* text : {bandTitle, bandHint, noticeText, noticeCaption, NOTICE_OK_LABEL}) {
        if (text != nullptr) PrepareText(text);
    }
}
