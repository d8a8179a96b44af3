// SPDX-License-Identifier: MIT
// Our own blitter. Sprites are split once, at load, into runs of opaque
// pixels, indexed by row, so drawing one copies only what shows and never
// looks at a key pixel. The back buffer keeps track of what was drawn on it
// (canvas.h), so that a frame copies back and shows only what moved.
#include "canvas.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "draw.h"

namespace {

OwnedCanvas backBuffer;
bool backBufferMade = false;
bool drawing = true;
uint32_t lastSerial = 0;

// Clips the horizontal span [x, x + n) to [0, width); returns false if nothing is left.
inline bool ClipSpan(int width, int& x, int& skip, int& n) {
    skip = 0;
    if (x < 0) {
        skip = -x;
        n -= skip;
        x = 0;
    }
    if (x + n > width) n = width - x;
    return n > 0;
}

// ---- what the back buffer remembers ----
// Past this many areas drawn over the laid pictures, copying them back one
// by one stops paying: the next pictures are copied whole.
constexpr int MAX_DRAWN = 96;

struct Tracking {
    // The picture laid on each row (its serial, 0 for none, and its row):
    // every pixel of such a row outside `drawn` is that picture's.
    uint32_t baseSerial[CANVAS_HEIGHT];
    int baseRow[CANVAS_HEIGHT];
    bool anyBase;
    CanvasRect drawn[MAX_DRAWN];
    int drawnCount;
    CanvasChanges changes;  // since the last TakeCanvasChanges
};
Tracking track;
CanvasRect scratch[2 * MAX_DRAWN];

inline bool Tracked(const Canvas* canvas) {
    return canvas == &backBuffer.canvas && backBufferMade;
}

void ForgetPictures() {
    for (uint32_t& serial : track.baseSerial) serial = 0;
    track.anyBase = false;
    track.drawnCount = 0;
}

void ChangedAll() {
    track.changes.all = true;
    track.changes.count = 0;
}

void StartTracking() {
    ForgetPictures();
    ChangedAll();
}

inline bool Contains(const CanvasRect& outer, const CanvasRect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// The smallest area holding both.
inline CanvasRect Box(const CanvasRect& a, const CanvasRect& b) {
    const int x0 = a.x < b.x ? a.x : b.x;
    const int y0 = a.y < b.y ? a.y : b.y;
    const int x1 = a.x + a.w > b.x + b.w ? a.x + a.w : b.x + b.w;
    const int y1 = a.y + a.h > b.y + b.h ? a.y + a.h : b.y + b.h;
    return CanvasRect{x0, y0, x1 - x0, y1 - y0};
}

inline int64_t BoxArea(const CanvasRect& a, const CanvasRect& b) {
    const CanvasRect box = Box(a, b);
    return int64_t{box.w} * box.h;
}

// Joins two areas whose box costs no more than both apart and `cost` more
// (overlapping ones usually), and again until no pair does.
void JoinChanges(CanvasChanges& changes, int64_t cost) {
    CanvasRect* r = changes.rects;
    for (int i = 0; i < changes.count; i++) {
        for (int j = i + 1; j < changes.count; j++) {
            if (BoxArea(r[i], r[j]) > int64_t{r[i].w} * r[i].h + int64_t{r[j].w} * r[j].h + cost) continue;
            r[i] = Box(r[i], r[j]);
            r[j] = r[--changes.count];
            j = i;  // the grown area may now take in one passed over
        }
    }
}
constexpr int64_t FULL_JOIN_COST_PIXELS = 4096;

// A text is copied back and drawn again in the same box, a sprite drawn
// where it was: an area inside one already listed adds nothing.
void AddChange(const CanvasRect& r) {
    CanvasChanges& c = track.changes;
    if (c.all) return;
    for (int i = 0; i < c.count; i++) {
        if (Contains(c.rects[i], r)) return;
        if (Contains(r, c.rects[i])) {
            c.rects[i] = r;
            return;
        }
    }
    if (c.count == CANVAS_MAX_CHANGES) {
        // Full: the areas close together are joined, more loosely than for
        // the present; when that leaves little room, it is all.
        JoinChanges(c, FULL_JOIN_COST_PIXELS);
        if (c.count > CANVAS_MAX_CHANGES * 3 / 4) {
            ChangedAll();
            return;
        }
    }
    c.rects[c.count++] = r;
}

bool ClipRect(const Canvas* canvas, int64_t x, int64_t y, int64_t w, int64_t h, CanvasRect& out) {
    if (w <= 0 || h <= 0) return false;
    const int64_t x0 = x > 0 ? x : 0;
    const int64_t y0 = y > 0 ? y : 0;
    const int64_t x1 = x + w < canvas->width ? x + w : canvas->width;
    const int64_t y1 = y + h < canvas->height ? y + h : canvas->height;
    if (x1 <= x0 || y1 <= y0) return false;
    out = CanvasRect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
    return true;
}

// An area of the tracked back buffer was written.
void Drawn(const Canvas* canvas, int64_t x, int64_t y, int64_t w, int64_t h) {
    CanvasRect r;
    if (!ClipRect(canvas, x, y, w, h, r)) return;
    AddChange(r);
    if (!track.anyBase) return;
    if (track.drawnCount == MAX_DRAWN) {
        ForgetPictures();
        return;
    }
    track.drawn[track.drawnCount++] = r;
}

// Rows [top, bottom) hold their picture again: what was drawn there is gone.
void TrimDrawn(int top, int bottom) {
    int n = 0;
    for (int i = 0; i < track.drawnCount; i++) {
        const CanvasRect& r = track.drawn[i];
        if (r.y >= bottom || r.y + r.h <= top) {
            scratch[n++] = r;
            continue;
        }
        if (r.y < top) scratch[n++] = CanvasRect{r.x, r.y, r.w, top - r.y};
        if (r.y + r.h > bottom) scratch[n++] = CanvasRect{r.x, bottom, r.w, r.y + r.h - bottom};
    }
    if (n > MAX_DRAWN) {
        ForgetPictures();
        return;
    }
    std::memcpy(track.drawn, scratch, static_cast<size_t>(n) * sizeof(CanvasRect));
    track.drawnCount = n;
}

// Lays a full-width picture again on rows [top, bottom) of the back buffer
// by copying back only what was drawn over it; false when the rows do not
// hold it, or when that would copy more than the rows themselves.
bool LayAgain(Canvas* canvas, const Sprite* picture, int y, int top, int bottom) {
    for (int r = top; r < bottom; r++) {
        if (track.baseSerial[r] != picture->serial || track.baseRow[r] != r - y) return false;
    }
    int64_t area = 0;
    for (int i = 0; i < track.drawnCount; i++) {
        const CanvasRect& d = track.drawn[i];
        const int from = d.y > top ? d.y : top;
        const int to = d.y + d.h < bottom ? d.y + d.h : bottom;
        if (from < to) area += int64_t{to - from} * d.w;
    }
    if (area >= int64_t{bottom - top} * canvas->width) return false;
    const size_t stride = static_cast<size_t>(canvas->width);
    for (int i = 0; i < track.drawnCount; i++) {
        const CanvasRect& d = track.drawn[i];
        const int from = d.y > top ? d.y : top;
        const int to = d.y + d.h < bottom ? d.y + d.h : bottom;
        if (from >= to) continue;
        for (int r = from; r < to; r++) {
            std::memcpy(canvas->pixels + static_cast<size_t>(r) * stride + d.x,
                        picture->pixels.data() + static_cast<size_t>(r - y) * picture->width + d.x,
                        static_cast<size_t>(d.w) * sizeof(uint32_t));
        }
        AddChange(CanvasRect{d.x, from, d.w, to - from});
    }
    TrimDrawn(top, bottom);
    return true;
}

}  // namespace

void MakeCanvas(OwnedCanvas& owned, int width, int height) {
    owned.storage.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    owned.canvas = Canvas{width, height, owned.storage.data()};
}

void MakeSprite(Sprite& sprite, int width, int height, const uint32_t* pixels) {
    sprite.width = width;
    sprite.height = height;
    sprite.serial = ++lastSerial;
    sprite.bitmap = nullptr;
    sprite.pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
    sprite.runs.clear();
    sprite.rowRuns.assign(1, 0);
    for (int y = 0; y < height; y++) {
        const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        int x = 0;
        while (x < width) {
            while (x < width && row[x] == KEY_COLOUR) x++;
            const int start = x;
            while (x < width && row[x] != KEY_COLOUR) x++;
            if (x > start) {
                sprite.runs.push_back(SpriteRun{static_cast<uint16_t>(y), static_cast<uint16_t>(start),
                                                static_cast<uint16_t>(x - start),
                                                static_cast<uint32_t>(y * width + start)});
            }
        }
        sprite.rowRuns.push_back(static_cast<uint32_t>(sprite.runs.size()));
    }
}

Canvas* BackBuffer() {
    if (!backBufferMade) {
        // Zeroed pages from the system: black, and resident only once drawn on.
        auto* pixels = static_cast<uint32_t*>(std::calloc(size_t{CANVAS_WIDTH} * CANVAS_HEIGHT, sizeof(uint32_t)));
        if (pixels != nullptr) {
            backBuffer.canvas = Canvas{CANVAS_WIDTH, CANVAS_HEIGHT, pixels};
        } else {
            MakeCanvas(backBuffer, CANVAS_WIDTH, CANVAS_HEIGHT);
        }
        StartTracking();
        backBufferMade = true;
    }
    return &backBuffer.canvas;
}

void ClearBackBuffer() {
    if (!backBufferMade) {
        BackBuffer();  // made black
        return;
    }
    Canvas* canvas = BackBuffer();
    std::memset(canvas->pixels, 0, static_cast<size_t>(canvas->width) * static_cast<size_t>(canvas->height) * sizeof(uint32_t));
    StartTracking();
}

int PictureWidth(const Sprite* picture) {
    return picture != nullptr ? picture->width : 0;
}

int PictureHeight(const Sprite* picture) {
    return picture != nullptr ? picture->height : 0;
}

void TakeCanvasChanges(const Canvas* canvas, CanvasChanges& out) {
    if (!Tracked(canvas)) {
        out.all = true;
        out.count = 0;
        return;
    }
    out.all = track.changes.all;
    out.count = track.changes.count;
    std::memcpy(out.rects, track.changes.rects, static_cast<size_t>(out.count) * sizeof(CanvasRect));
    track.changes.all = false;
    track.changes.count = 0;
    MergeChanges(out, canvas->width, canvas->height);
}

void MergeChanges(CanvasChanges& changes, int width, int height) {
    if (changes.all) return;
    JoinChanges(changes, CHANGE_COST_PIXELS);
    const CanvasRect* r = changes.rects;
    // Copying it all at once is no dearer than areas that add up to most of it.
    int64_t area = 0;
    for (int i = 0; i < changes.count; i++) area += int64_t{r[i].w} * r[i].h + CHANGE_COST_PIXELS;
    if (area * 4 >= int64_t{width} * height * 3) {
        changes.all = true;
        changes.count = 0;
    }
}

void NoteDrawn(const Canvas* canvas, int64_t x, int64_t y, int64_t w, int64_t h) {
    if (Tracked(canvas)) Drawn(canvas, x, y, w, h);
}

bool CanvasTracked(const Canvas* canvas) {
    return Tracked(canvas);
}

void SetBackBufferDrawing(bool on) {
    if (on == drawing) return;
    drawing = on;
    StartTracking();
}

bool CanvasDrawing(const Canvas* canvas) {
    return drawing || canvas != &backBuffer.canvas;
}

// One row by hand, the others copied from it: memcpy's wide stores beat a
// pixel loop, and this runs every frame.
void FillWindowColour(Canvas* canvas) {
    if (canvas->height <= 0 || !CanvasDrawing(canvas)) return;
    if (Tracked(canvas)) {
        ForgetPictures();
        ChangedAll();
    }
    uint32_t* first = canvas->pixels;
    for (int x = 0; x < canvas->width; x++) first[x] = WINDOW_COLOUR;
    const size_t rowBytes = static_cast<size_t>(canvas->width) * sizeof(uint32_t);
    for (int y = 1; y < canvas->height; y++) {
        std::memcpy(canvas->pixels + static_cast<size_t>(y) * canvas->width, first, rowBytes);
    }
}

// A picture as wide as the back buffer is laid on its rows: the next time
// it is blitted there, only what was drawn over it since is copied back.
void BlitOpaque(Canvas* canvas, const Sprite* picture, int y) {
    picture = Decoded(picture);
    if (picture == nullptr || !CanvasDrawing(canvas)) return;
    int x = 0;
    int skip;
    int n = picture->width;
    if (!ClipSpan(canvas->width, x, skip, n)) return;
    const int64_t top64 = y > 0 ? y : 0;
    const int64_t bottom64 = int64_t{y} + picture->height < canvas->height ? int64_t{y} + picture->height : canvas->height;
    if (top64 >= bottom64) return;
    const int top = static_cast<int>(top64);
    const int bottom = static_cast<int>(bottom64);
    const bool tracked = Tracked(canvas);
    const bool laid = tracked && n == canvas->width && picture->serial != 0;  // 0: not made by MakeSprite
    if (laid && LayAgain(canvas, picture, y, top, bottom)) return;
    for (int cy = top; cy < bottom; cy++) {
        std::memcpy(canvas->pixels + static_cast<size_t>(cy) * canvas->width + x,
                    picture->pixels.data() + static_cast<size_t>(cy - y) * picture->width + skip,
                    static_cast<size_t>(n) * sizeof(uint32_t));
    }
    if (laid) {
        for (int cy = top; cy < bottom; cy++) {
            track.baseSerial[cy] = picture->serial;
            track.baseRow[cy] = cy - y;
        }
        track.anyBase = true;
        AddChange(CanvasRect{0, top, canvas->width, bottom - top});
        TrimDrawn(top, bottom);
    } else if (tracked) {
        Drawn(canvas, x, top, n, bottom - top);
    }
}

void RestoreArea(Canvas* canvas, const Sprite* picture, int x, int y, int w, int h) {
    picture = Decoded(picture);
    if (picture == nullptr || !CanvasDrawing(canvas)) return;
    if (Tracked(canvas)) Drawn(canvas, x, y, w, h);
    for (int row = y; row < y + h; row++) {
        if (row < 0 || row >= canvas->height || row >= picture->height) continue;
        int cx = x;
        int skip;
        int n = w;
        if (!ClipSpan(canvas->width < picture->width ? canvas->width : picture->width, cx, skip, n)) return;
        std::memcpy(canvas->pixels + static_cast<size_t>(row) * canvas->width + cx,
                    picture->pixels.data() + static_cast<size_t>(row) * picture->width + cx,
                    static_cast<size_t>(n) * sizeof(uint32_t));
    }
}

// A sprite wholly inside the canvas (the usual case) copies its runs with no
// clipping; one across an edge clips each run of its visible rows.
void DrawSprite(Canvas* canvas, int x, int y, const Sprite* sprite) {
    sprite = Decoded(sprite);
    if (sprite == nullptr || !CanvasDrawing(canvas)) return;
    const int w = sprite->width;
    const int h = sprite->height;
    if (x >= canvas->width || y >= canvas->height || x <= -w || y <= -h) return;
    if (Tracked(canvas)) Drawn(canvas, x, y, w, h);
    const size_t stride = static_cast<size_t>(canvas->width);
    const uint32_t* src = sprite->pixels.data();
    const SpriteRun* runs = sprite->runs.data();
    const uint32_t* rowRuns = sprite->rowRuns.data();
    if (x >= 0 && y >= 0 && x <= canvas->width - w && y <= canvas->height - h) {
        uint32_t* dst = canvas->pixels + static_cast<size_t>(y) * stride + x;
        for (const SpriteRun& run : sprite->runs) {
            std::memcpy(dst + run.row * stride + run.x, src + run.offset, run.length * sizeof(uint32_t));
        }
        return;
    }
    // Visible sprite columns [left, right) and rows [top, bottom).
    const int left = x < 0 ? -x : 0;
    const int right = canvas->width - x < w ? canvas->width - x : w;
    const int top = y < 0 ? -y : 0;
    const int bottom = canvas->height - y < h ? canvas->height - y : h;
    for (int r = top; r < bottom; r++) {
        uint32_t* row = canvas->pixels + static_cast<size_t>(y + r) * stride;
        for (uint32_t i = rowRuns[r]; i < rowRuns[r + 1]; i++) {
            const int from = runs[i].x > left ? runs[i].x : left;
            const int end = runs[i].x + runs[i].length;
            const int to = end < right ? end : right;
            if (from < to) {
                std::memcpy(row + (x + from), src + runs[i].offset + (from - runs[i].x),
                            static_cast<size_t>(to - from) * sizeof(uint32_t));
            }
        }
    }
}

// Bresenham from (x0, y0) towards (x1, y1), the end point left out, one
// black pixel wide, clipped to the canvas. Each step moves one pixel along
// the longer axis, and where the line stands after m steps has a closed form,
// so the stepping starts at the canvas edge: a line from far outside costs no
// more than one across the canvas, and no coordinate can make it loop long.
void DrawLine(Canvas* canvas, int x0, int y0, int x1, int y1) {
    if (!CanvasDrawing(canvas)) return;
    const int64_t dx = x1 > x0 ? int64_t{x1} - x0 : int64_t{x0} - x1;
    const int64_t dy = y1 > y0 ? int64_t{y1} - y0 : int64_t{y0} - y1;
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    const bool xMajor = dx >= dy;
    const int64_t steps = xMajor ? dx : dy;
    if (steps == 0) return;
    // The steps m (0 <= m < steps) that keep the longer axis on the canvas.
    const int64_t start = xMajor ? x0 : y0;
    const int64_t dir = xMajor ? sx : sy;
    const int64_t size = xMajor ? canvas->width : canvas->height;
    int64_t first = dir > 0 ? -start : start - (size - 1);
    int64_t last = dir > 0 ? size - 1 - start : start;
    if (first < 0) first = 0;
    if (last > steps - 1) last = steps - 1;
    if (first > last) return;
    if (Tracked(canvas)) {
        // The whole segment's box: enough, and cheaper than finding the clipped ends.
        const int64_t left = x0 < x1 ? x0 : x1;
        const int64_t up = y0 < y1 ? y0 : y1;
        Drawn(canvas, left, up, dx + 1, dy + 1);
    }
    // After m steps the shorter axis has moved n = floor((2·minor·m + steps - 1) / (2·steps)),
    // and the error term is dx·(v + 1) - dy·(u + 1) for offsets u, v along x, y.
    // With minor·m = q·steps + r that is n = q + c, c = (2r >= steps + 1), all in 64 bits.
    const uint64_t minor = static_cast<uint64_t>(xMajor ? dy : dx);
    const uint64_t product = minor * static_cast<uint64_t>(first);
    const int64_t q = static_cast<int64_t>(product / static_cast<uint64_t>(steps));
    const int64_t r = static_cast<int64_t>(product % static_cast<uint64_t>(steps));
    const int64_t c = 2 * r >= steps + 1 ? 1 : 0;
    const int64_t n = q + c;
    int64_t x = int64_t{x0} + sx * (xMajor ? first : n);
    int64_t y = int64_t{y0} + sy * (xMajor ? n : first);
    int64_t err = xMajor ? dx - dy + steps * c - r : dx - dy + r - steps * c;
    for (int64_t m = first; m <= last; m++) {
        if (x >= 0 && x < canvas->width && y >= 0 && y < canvas->height) {
            canvas->pixels[static_cast<size_t>(y) * canvas->width + static_cast<size_t>(x)] = 0;
        }
        const int64_t e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
}

namespace {

struct BmpLayout {
    int32_t width;
    int32_t height;
    bool topDown;
    uint32_t offset;
    size_t stride;
};

bool ReadBmp24(const unsigned char* data, size_t size, BmpLayout& b) {
    auto u16 = [&](size_t at) { return static_cast<uint32_t>(data[at] | data[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (data == nullptr || size < 54 || data[0] != 'B' || data[1] != 'M') return false;
    b.offset = u32(10);
    const uint32_t header = u32(14);
    if (header < 40) return false;
    b.width = static_cast<int32_t>(u32(18));
    b.height = static_cast<int32_t>(u32(22));
    if (u16(26) != 1 || u16(28) != 24 || u32(30) != 0) return false;
    b.topDown = b.height < 0;
    if (b.topDown) b.height = -b.height;
    if (b.width <= 0 || b.height <= 0 || b.width > 8192 || b.height > 8192) return false;
    b.stride = (static_cast<size_t>(b.width) * 3 + 3) & ~size_t{3};
    return b.offset <= size && size - b.offset >= b.stride * static_cast<size_t>(b.height);
}

}  // namespace

bool CheckBmp24(const unsigned char* data, size_t size, int* width, int* height) {
    BmpLayout b;
    if (!ReadBmp24(data, size, b)) return false;
    *width = b.width;
    *height = b.height;
    return true;
}

bool DecodeBmp24(const unsigned char* data, size_t size, Sprite& sprite) {
    BmpLayout b;
    if (!ReadBmp24(data, size, b)) return false;
    const int32_t width = b.width;
    const int32_t height = b.height;
    const bool topDown = b.topDown;
    const uint32_t offset = b.offset;
    const size_t stride = b.stride;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; y++) {
        const unsigned char* row = data + offset + stride * static_cast<size_t>(topDown ? y : height - 1 - y);
        for (int32_t x = 0; x < width; x++) {
            const unsigned char* p = row + 3 * x;
            pixels[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
        }
    }
    MakeSprite(sprite, width, height, pixels.data());
    return true;
}
