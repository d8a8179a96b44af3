// SPDX-License-Identifier: MIT
// What a front end may show over the game's frame, drawn on a copy of it,
// never into the back buffer: the band that says the game is paused, the
// help band that lists the keys, and the game-over notice as a box with its
// caption, text and OK button. ComposeView() puts together what the view
// says to show; a backend calls it and shows what it returns.
#pragma once

struct Canvas;
struct GameView;
struct GameTexts;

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

// The help band: the whole canvas, the scene faint behind it; its title, a
// row per key with what it does, and how to close it, one under another.
constexpr int HELP_BAND_Y = 0;
constexpr int HELP_BAND_HEIGHT = 390;
constexpr int HELP_TITLE_Y = 29;
constexpr int HELP_ROW_Y = HELP_TITLE_Y + 38;  // the first key's row
constexpr int HELP_ROW_HEIGHT = 32;
constexpr int HELP_HINT_Y = HELP_ROW_Y + 8 * HELP_ROW_HEIGHT + 8;
void DrawHelpBand(Canvas* canvas, const GameTexts& texts);

// Centres a box for a text, a caption and a button label of the given pixel
// widths (text cells `cellHeight` high) on a canvas; it never leaves the canvas.
NoticeLayout LayoutNotice(int canvasW, int canvasH, int textW, int captionW, int labelW, int cellHeight);
// Draws the box, with its shadow, over the canvas; returns where it is.
NoticeLayout DrawNoticeBox(Canvas* canvas, const char* text, const char* caption,
                           const char* okLabel = NOTICE_OK_LABEL);

// The picture to show for the view: `frame` itself, or a copy of it with the
// help band (or else the pause band, while paused) and, if `noticeBox` (a
// backend that draws the notice in the picture rather than in a box of its
// system's), the notice while it is open. `notice` (may be null) gets the
// box's layout when it is drawn, for the backend's clicks on OK. The copy is
// kept until the next call.
const Canvas* ComposeView(const Canvas* frame, const GameView& view, bool noticeBox, NoticeLayout* notice);

// Rasterises every overlay text of a language and makes the copy ahead of
// time, so that showing the overlays does no font work and allocates
// nothing: at start, and when the language changes.
void PrepareOverlays(const GameTexts& texts);

// The picture to show: `frame` itself, or, when a band or a notice is given
// (non-null texts), a copy of it with them drawn over; `notice` then gets the
// box's layout. The copy is kept for the next call.
const Canvas* Overlaid(const Canvas* frame, const char* bandTitle, const char* bandHint, const char* noticeText,
                       const char* noticeCaption, NoticeLayout* notice);

// Rasterises the overlays' texts and makes the copy ahead of time, so that
// showing them does no font work and allocates nothing.
void PrepareOverlayTexts(const char* bandTitle, const char* bandHint, const char* noticeText, const char* noticeCaption);
