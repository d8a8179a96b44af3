// SPDX-License-Identifier: MIT
// What a front end may show over the game's frame, drawn on a copy of it,
// never into the back buffer: the band that says the game is paused, and the
// game-over notice as a box with its caption, text and OK button.
#pragma once

struct Canvas;

struct Rect {
    int x;
    int y;
    int w;
    int h;
};
bool Inside(const Rect& r, int x, int y);

// Rows of the band; the cannon and the texts at the top stay clear of it.
constexpr int PAUSE_BAND_Y = 124;
constexpr int PAUSE_BAND_HEIGHT = 88;

// A lightened strip across the canvas with two lines of text, in the manner
// of the game's own prompts.
void DrawPauseBand(Canvas* canvas, const char* title, const char* hint);

struct NoticeLayout {
    Rect box;       // the whole box, border included
    Rect caption;   // the caption bar along its top
    Rect button;    // the OK button
    int captionX, captionY;
    int textX, textY;
    int labelX, labelY;
};
constexpr const char* NOTICE_OK_LABEL = "OK";

// Centres a box for a text, a caption and a button label of the given pixel
// widths (text cells `cellHeight` high) on a canvas; it never leaves the canvas.
NoticeLayout LayoutNotice(int canvasW, int canvasH, int textW, int captionW, int labelW, int cellHeight);
// Draws the box, with its shadow, over the canvas; returns where it is.
NoticeLayout DrawNoticeBox(Canvas* canvas, const char* text, const char* caption);

// The picture to show: `frame` itself, or, when a band or a notice is given
// (non-null texts), a copy of it with them drawn over; `notice` then gets the
// box's layout. The copy is kept for the next call.
const Canvas* Overlaid(const Canvas* frame, const char* bandTitle, const char* bandHint, const char* noticeText,
                       const char* noticeCaption, NoticeLayout* notice);

// Rasterises the overlays' texts and makes the copy ahead of time, so that
// showing them does no font work and allocates nothing.
void PrepareOverlayTexts(const char* bandTitle, const char* bandHint, const char* noticeText, const char* noticeCaption);
