// SPDX-License-Identifier: MIT
#include "overlays.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "canvas.h"
#include "draw.h"
#include "platform.h"
#include "text.h"

namespace {

// ---- the pause band ----
constexpr uint32_t RULE = 0x505A64;  // as the notice box's border
constexpr int PADDING = 12;
constexpr int LINE_GAP = 4;

// ---- the help band ----
constexpr int HELP_COLUMN_GAP = 28;
// HELP_HINT_Y is placed for eight key rows, so the row count must stay eight and the hint's text
// cell must end inside the band.
static_assert(HELP_ROWS == 8 && HELP_HINT_Y + TEXT_CELL_HEIGHT <= HELP_BAND_Y + HELP_BAND_HEIGHT);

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

// Writes a whole row with no clipping, so y must already be a row of the canvas.
void Row(Canvas* c, int y, uint32_t colour) {
    uint32_t* row = c->pixels + static_cast<size_t>(y) * static_cast<size_t>(c->width);
    for (int x = 0; x < c->width; x++) row[x] = colour;
}

// A text wider than the canvas gets a negative x, which is left to DrawTextAt's clipping.
void Centred(Canvas* c, int y, const char* text) {
    DrawTextAt(c, (c->width - TextWidth(text)) / 2, y, text);
}

// Trims r to the canvas and never leaves a negative size. For x = -5, w = 20 it gives x = 0, w =
// 15, and an area wholly outside ends with a w or h of 0, so loops over it do nothing.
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
        // The shift moves each channel's low bit into the channel below, and the mask clears it:
        // 0xFF8040 becomes 0x7F4020.
        for (int x = r.x; x < r.x + r.w; x++) row[x] = (row[x] >> 1) & 0x7F7F7F;
    }
}

// Four strips along the inside of r's edges; they overlap at the corners, which are only painted
// twice.
void Frame(Canvas* c, const Rect& r, int thickness, uint32_t colour) {
    Fill(c, Rect{r.x, r.y, r.w, thickness}, colour);
    Fill(c, Rect{r.x, r.y + r.h - thickness, r.w, thickness}, colour);
    Fill(c, Rect{r.x, r.y, thickness, r.h}, colour);
    Fill(c, Rect{r.x + r.w - thickness, r.y, thickness, r.h}, colour);
}

// Takes rows [top, bottom) `shift` halvings toward white, between two rules.
void Lighten(Canvas* c, int top, int bottom, int shift) {
    // keep masks what is left of each channel after the shift, and white adds back its top bits.
    // With shift 1, keep is 0x7F7F7F and white 0x808080, so black becomes 0x808080 and white stays
    // 0xFFFFFF. With shift 5 they are 0x070707 and 0xF8F8F8.
    const uint32_t keep = (0xFFu >> shift) * 0x010101u;
    const uint32_t white = 0xFFFFFF - keep;
    // Rows are not clipped, so callers check first that bottom is within the canvas.
    for (int y = top; y < bottom; y++) {
        uint32_t* row = c->pixels + static_cast<size_t>(y) * static_cast<size_t>(c->width);
        for (int x = 0; x < c->width; x++) row[x] = ((row[x] >> shift) & keep) + white;
    }
    Row(c, top, RULE);
    Row(c, bottom - 1, RULE);
}

// The frame with an overlay on it, from zeroed pages: resident only once an
// overlay is first drawn, not from the start.
struct {
    Canvas canvas{0, 0, nullptr};
} copy;

// Keeps the buffer while the size stays the same, so repeated calls allocate nothing. On a new
// size it frees the buffer and allocates again. On failure it leaves an empty canvas and returns
// false.
bool EnsureCopy(int width, int height) {
    if (copy.canvas.pixels != nullptr && copy.canvas.width == width && copy.canvas.height == height) return true;
    std::free(copy.canvas.pixels);
    auto* pixels = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(width) * static_cast<size_t>(height), sizeof(uint32_t)));
    copy.canvas = pixels != nullptr ? Canvas{width, height, pixels} : Canvas{0, 0, nullptr};
    return pixels != nullptr;
}

// The copy of the frame, to draw overlays on; nullptr when there is no
// memory for it (the frame is then shown without them).
Canvas* CopyOf(const Canvas* frame) {
    if (!EnsureCopy(frame->width, frame->height)) return nullptr;
    // The whole frame is copied on every call, and the same buffer is returned each time, so the
    // previous overlaid picture is overwritten.
    std::memcpy(copy.canvas.pixels, frame->pixels,
                static_cast<size_t>(frame->width) * static_cast<size_t>(frame->height) * sizeof(uint32_t));
    return &copy.canvas;
}

}  // namespace

bool Inside(const Rect& r, int x, int y) {
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

void DrawPauseBand(Canvas* c, const char* title, const char* hint) {
    const int top = PAUSE_BAND_Y;
    const int bottom = PAUSE_BAND_Y + PAUSE_BAND_HEIGHT;  // one past the band
    // A canvas too short for the band gets nothing drawn, since Lighten does not clip.
    if (c->height < bottom) return;
    // Half way to white: the scene shows through, the black text stands out.
    Lighten(c, top, bottom, 1);
    Centred(c, top + PADDING, title);
    Centred(c, top + PADDING + TEXT_CELL_HEIGHT + LINE_GAP, hint);
}

void DrawHelpBand(Canvas* c, const GameTexts& t) {
    const int top = HELP_BAND_Y;
    const int bottom = HELP_BAND_Y + HELP_BAND_HEIGHT;
    if (c->height < bottom) return;
    // All but a trace of the scene: many lines of text, and the frame's own
    // texts under them must not read through.
    Lighten(c, top, bottom, 5);
    int keysW = 0;
    int actionW = 0;
    for (const HelpRow& r : t.helpRows) {
        keysW = Max(keysW, TextWidth(r.keys));
        actionW = Max(actionW, TextWidth(r.action));
    }
    // The two columns centred together, the keys' column left-aligned.
    const int keysX = Max(0, (c->width - (keysW + HELP_COLUMN_GAP + actionW)) / 2);
    const int actionX = keysX + keysW + HELP_COLUMN_GAP;
    Centred(c, HELP_TITLE_Y, t.helpTitle);
    int y = HELP_ROW_Y;
    for (const HelpRow& r : t.helpRows) {
        DrawTextAt(c, keysX, y, r.keys);
        DrawTextAt(c, actionX, y, r.action);
        y += HELP_ROW_HEIGHT;
    }
    Centred(c, HELP_HINT_Y, t.helpHint);
}

NoticeLayout LayoutNotice(int canvasW, int canvasH, int textW, int captionW, int labelW, int cellHeight) {
    NoticeLayout l{};
    // For textW 300 and captionW 100: the larger of 300 and 196, plus 80 for the margins, is 380,
    // which is above the 280 minimum.
    const int wanted = Max(MIN_BOX_WIDTH, Max(textW, captionW + BUTTON_WIDTH) + 2 * SIDE_MARGIN);
    l.box.w = Min(wanted, canvasW);
    // The height is 128 plus one text cell (148 for a 20-pixel cell). Both sides are clamped to
    // the canvas, so the centring below never goes negative.
    l.box.h = Min(CAPTION_HEIGHT + GAP + cellHeight + GAP + BUTTON_HEIGHT + BOTTOM_MARGIN, canvasH);
    l.box.x = (canvasW - l.box.w) / 2;
    l.box.y = (canvasH - l.box.h) / 2;

    // Inset one pixel inside the border and one pixel short of CAPTION_HEIGHT, which leaves the
    // row at box.y + 36 for the caption rule.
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

NoticeLayout DrawNoticeBox(Canvas* c, const char* text, const char* caption, const char* okLabel) {
    const NoticeLayout l = LayoutNotice(c->width, c->height, TextWidth(text), TextWidth(caption),
                                        TextWidth(okLabel), TEXT_CELL_HEIGHT);
    const Rect& b = l.box;
    // The shadow is two darkened strips just outside the bottom and right edges, offset by SHADOW.
    // They lie outside the box, so the fills below do not cover them.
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
    DrawTextAt(c, l.labelX, l.labelY, okLabel);
    return l;
}

const Canvas* Overlaid(const Canvas* frame, const char* bandTitle, const char* bandHint, const char* noticeText,
                       const char* noticeCaption, NoticeLayout* notice) {
    const bool band = bandTitle != nullptr && bandHint != nullptr;
    const bool box = noticeText != nullptr && noticeCaption != nullptr;
    // With neither overlay, or with no memory for the copy, the frame itself is returned and
    // nothing is written.
    if (!band && !box) return frame;
    Canvas* c = CopyOf(frame);
    if (c == nullptr) return frame;
    if (band) DrawPauseBand(c, bandTitle, bandHint);
    if (box) {
        // Drawn after the band so the box sits over it, with the default NOTICE_OK_LABEL as its
        // label.
        const NoticeLayout l = DrawNoticeBox(c, noticeText, noticeCaption);
        if (notice != nullptr) *notice = l;
    }
    return c;
}

const Canvas* ComposeView(const Canvas* frame, const GameView& v, bool noticeBox, NoticeLayout* notice) {
    const bool box = noticeBox && v.noticeOpen;
    if (frame == nullptr || v.texts == nullptr || (!v.helpShown && !v.paused && !box)) return frame;
    Canvas* c = CopyOf(frame);
    if (c == nullptr) return frame;
    // The help band covers the whole canvas, so the pause band is skipped while help is shown. The
    // notice is drawn over either.
    if (v.helpShown) {
        DrawHelpBand(c, *v.texts);
    } else if (v.paused) {
        DrawPauseBand(c, v.texts->paused, v.texts->pauseHint);
    }
    if (box) {
        const NoticeLayout l = DrawNoticeBox(c, v.texts->defeat, v.texts->noticeCaption, v.texts->okLabel);
        if (notice != nullptr) *notice = l;
    }
    return c;
}

void PrepareOverlays(const GameTexts& t) {
    // This also makes the copy ahead of time and prepares NOTICE_OK_LABEL.
    PrepareOverlayTexts(t.paused, t.pauseHint, t.defeat, t.noticeCaption);
    for (const char* text : {t.okLabel, t.helpTitle, t.helpHint}) PrepareText(text);
    for (const HelpRow& r : t.helpRows) {
        PrepareText(r.keys);
        PrepareText(r.action);
    }
}

void PrepareOverlayTexts(const char* bandTitle, const char* bandHint, const char* noticeText, const char* noticeCaption) {
    // Allocates the copy at the back buffer's size now, so the first CopyOf for a frame of that
    // size allocates nothing.
    EnsureCopy(CANVAS_WIDTH, CANVAS_HEIGHT);
    // NOTICE_OK_LABEL is always prepared because it is the label Overlaid draws; null texts are
    // skipped.
    for (const char* text : {bandTitle, bandHint, noticeText, noticeCaption, NOTICE_OK_LABEL}) {
        if (text != nullptr) PrepareText(text);
    }
}
