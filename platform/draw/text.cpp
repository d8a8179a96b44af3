// SPDX-License-Identifier: MIT
// The display text, drawn by our own code on every platform: glyphs come
// from the system's font once each (glyph_source.h) and are kept as coverage
// bytes, so drawing a known text does no font work and allocates nothing.
// A text drawn again at its place over the same pixels is copied, not blended.
// A character no font has is left out, and each text that lacks one is named
// once on standard error.
#include "text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "canvas.h"
#include "glyph_source.h"
#include "draw.h"

namespace {

struct Glyph {
    GlyphImage image;
    size_t offset;  // of its coverage
    bool missing;   // no font has it: an empty glyph
};

struct Font {
    bool tried = false;
    bool ok = false;
    bool hangul = false;
    int ascent = 0;
    std::vector<uint8_t> coverage;
    std::vector<Glyph> glyphs;
    int32_t ascii[128];
    std::unordered_map<uint32_t, int32_t> others;
};

Font font;
std::vector<std::string> pendingTexts;  // to prepare once the font is open

#ifdef _WIN32
constexpr const char* KOREAN_FONT_HINT = "install UnGungseo or another Korean font";
#else
constexpr const char* KOREAN_FONT_HINT = "UnGungseo: sudo apt install fonts-unfonts-core";
#endif

// The texts named as lacking characters, each once; past this many, one line
// says that more do and the rest go unnamed.
constexpr size_t MAX_NAMED_TEXTS = 16;
std::vector<std::string> namedTexts;
bool moreTextsLack = false;
bool textLacks = false;  // set by FindGlyph for a character no font has

// The game draws the same few texts at the same places of the back buffer
// every frame, over the same background. Blending depends only on the pixels
// under the text, so the last result at each place is kept with the pixels it
// was drawn over, and copied back while those are the same.
constexpr int MEMO_SLOTS = 12;
constexpr size_t MEMO_TEXT = 128;                                    // bytes, with the terminating zero
constexpr size_t MEMO_AREA = size_t{CANVAS_WIDTH} * TEXT_CELL_HEIGHT;  // pixels: a line across the canvas

struct Memo {
    const Canvas* canvas;
    int x;
    int y;
    bool valid;
    char text[MEMO_TEXT];
    CanvasRect box;
    uint32_t* before;  // the box's pixels before the text was drawn
    uint32_t* after;   // and after
};

Memo memos[MEMO_SLOTS];
std::unique_ptr<uint32_t[]> memoPixels;  // only the pages used become resident
int nextMemo = 0;

int32_t Store(uint32_t codePoint, const Glyph& g) {
    font.glyphs.push_back(g);
    const int32_t id = static_cast<int32_t>(font.glyphs.size() - 1);
    if (codePoint < 128) {
        font.ascii[codePoint] = id;
    } else {
        font.others.emplace(codePoint, id);
    }
    return id;
}

// Rasterises one code point into the cache. A glyph the font cannot draw is
// kept as an empty one, so that it is not tried again every frame.
int32_t Rasterise(uint32_t codePoint) {
    Glyph g{};
    g.offset = font.coverage.size();
    if (!RenderGlyph(codePoint, &g.image, font.coverage)) {
        font.coverage.resize(g.offset);
        g.image = GlyphImage{};
        g.missing = true;
    }
    return Store(codePoint, g);
}

// Loads the font on first use: the first text drawn or measured, in the
// game's first frame (texts prepared before then are prepared here).
bool EnsureFont() {
    if (font.tried) return font.ok;
    font.tried = true;
    for (int32_t& id : font.ascii) id = -1;
    std::string family;
    const GlyphFaces faces = OpenGlyphSource(TEXT_CELL_HEIGHT, &font.ascent, &family);
    font.ok = faces != GlyphFaces::None;
    font.hangul = faces == GlyphFaces::Display;
    if (!font.ok) {
        std::fprintf(stderr, "tolvenar: no font was found (%s); texts are not drawn\n", KOREAN_FONT_HINT);
        return false;
    }
    if (!font.hangul) {
        std::fprintf(stderr,
                     "tolvenar: no font with Korean was found (%s); texts are drawn in %s, without the letters it "
                     "lacks\n",
                     KOREAN_FONT_HINT, family.c_str());
    }
    font.coverage.reserve(64 * 1024);
    font.glyphs.reserve(512);
    memoPixels.reset(new uint32_t[2 * MEMO_SLOTS * MEMO_AREA]);
    for (int i = 0; i < MEMO_SLOTS; i++) {
        memos[i] = Memo{};
        memos[i].before = memoPixels.get() + 2 * i * MEMO_AREA;
        memos[i].after = memos[i].before + MEMO_AREA;
    }
    for (uint32_t c = 0x20; c < 0x7F; c++) Rasterise(c);
    for (const std::string& text : pendingTexts) TextWidth(text.c_str());
    pendingTexts.clear();
    pendingTexts.shrink_to_fit();
    return true;
}

const Glyph* FindGlyph(uint32_t codePoint) {
    int32_t id;
    if (codePoint < 128) {
        id = font.ascii[codePoint];
    } else {
        const auto it = font.others.find(codePoint);
        id = it == font.others.end() ? -1 : it->second;
    }
    if (id < 0) id = Rasterise(codePoint);
    const Glyph* g = &font.glyphs[static_cast<size_t>(id)];
    if (g->missing) textLacks = true;
    return g;
}

// At most `limit` bytes of the text, cut between characters.
std::string Quoted(const char* text, size_t limit) {
    size_t n = std::strlen(text);
    const bool cut = n > limit;
    if (cut) {
        n = limit;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) n--;
    }
    std::string quoted(1, '"');
    quoted.append(text, n);
    quoted.append(cut ? "...\"" : "\"");
    return quoted;
}

// Names a text that lacks characters, the first time it is drawn or measured.
void NameIfLacking(const char* text) {
    if (!textLacks) return;
    textLacks = false;
    for (const std::string& named : namedTexts) {
        if (named == text) return;
    }
    if (namedTexts.size() >= MAX_NAMED_TEXTS) {
        if (!moreTextsLack) {
            moreTextsLack = true;
            std::fprintf(stderr, "tolvenar: more texts lack letters that no font here has; they are not named\n");
        }
        return;
    }
    namedTexts.emplace_back(text);
    std::fprintf(stderr, "tolvenar: no font here has every letter of %s; it is drawn without them\n",
                 Quoted(text, 120).c_str());
}

// Decodes one UTF-8 sequence at `p`; a malformed byte reads as U+FFFD and
// moves on by one byte.
uint32_t NextCodePoint(const unsigned char*& p) {
    const unsigned char b = *p;
    int extra;
    uint32_t cp;
    uint32_t min;
    if (b < 0x80) {
        p++;
        return b;
    } else if ((b & 0xE0) == 0xC0) {
        extra = 1, cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2, cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3, cp = b & 0x07, min = 0x10000;
    } else {
        p++;
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; i++) {
        if ((p[i] & 0xC0) != 0x80) {
            p++;
            return 0xFFFD;
        }
        cp = cp << 6 | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        p++;
        return 0xFFFD;
    }
    p += extra + 1;
    return cp;
}

// Darkens the canvas towards black by the coverage, rounded to nearest.
inline uint32_t Darken(uint32_t pixel, uint32_t keep) {
    auto scale = [keep](uint32_t c) {
        const uint32_t v = c * keep + 128;
        return (v + (v >> 8)) >> 8;  // v / 255, exact for these ranges
    };
    return scale(pixel >> 16 & 0xFF) << 16 | scale(pixel >> 8 & 0xFF) << 8 | scale(pixel & 0xFF);
}

// The part of a glyph at (x, y) that BlendGlyph writes, for a cell at
// cellTop: glyph ink stays inside the cell rows [top, top + 30), as Windows
// clips to the font's win ascent and descent.
void GlyphClip(const Canvas* canvas, const GlyphImage& g, int x, int y, int cellTop, int& rowFrom, int& rowTo,
               int& colFrom, int& colTo) {
    rowFrom = 0;
    rowTo = g.height;
    const int clipTop = cellTop > 0 ? cellTop : 0;
    const int cellBottom = cellTop + TEXT_CELL_HEIGHT;
    const int clipBottom = cellBottom < canvas->height ? cellBottom : canvas->height;
    if (y + rowFrom < clipTop) rowFrom = clipTop - y;
    if (y + rowTo > clipBottom) rowTo = clipBottom - y;
    colFrom = x < 0 ? -x : 0;
    colTo = x + g.width > canvas->width ? canvas->width - x : g.width;
}

void BlendGlyph(Canvas* canvas, const Glyph& glyph, int x, int y, int cellTop) {
    const GlyphImage& g = glyph.image;
    int rowFrom, rowTo, colFrom, colTo;
    GlyphClip(canvas, g, x, y, cellTop, rowFrom, rowTo, colFrom, colTo);
    for (int r = rowFrom; r < rowTo; r++) {
        const uint8_t* cov = font.coverage.data() + glyph.offset + static_cast<size_t>(r) * g.width;
        uint32_t* row = canvas->pixels + static_cast<size_t>(y + r) * canvas->width;
        for (int c = colFrom; c < colTo; c++) {
            const uint32_t a = cov[c];
            if (a == 0) continue;
            uint32_t& dst = row[x + c];
            dst = a == 255 ? 0 : Darken(dst, 255 - a);
        }
    }
}

// Calls draw(glyph, x, y) for each glyph of the text with ink, where DrawTextAt puts it.
template <typename Draw>
void LayOut(int x, int y, const char* text, Draw draw) {
    const int baseline = y + font.ascent;
    int pen = x;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != '\0';) {
        const Glyph* g = FindGlyph(NextCodePoint(p));
        if (g->image.width > 0) draw(*g, pen + g->image.left, baseline - g->image.top);
        pen += g->image.advance;
    }
}

// The part of the canvas a text's glyphs may write; false when none.
bool TextBox(const Canvas* canvas, int x, int y, const char* text, CanvasRect& box) {
    int left = canvas->width;
    int top = canvas->height;
    int right = 0;
    int bottom = 0;
    LayOut(x, y, text, [&](const Glyph& g, int gx, int gy) {
        int rowFrom, rowTo, colFrom, colTo;
        GlyphClip(canvas, g.image, gx, gy, y, rowFrom, rowTo, colFrom, colTo);
        if (rowFrom >= rowTo || colFrom >= colTo) return;
        if (gx + colFrom < left) left = gx + colFrom;
        if (gx + colTo > right) right = gx + colTo;
        if (gy + rowFrom < top) top = gy + rowFrom;
        if (gy + rowTo > bottom) bottom = gy + rowTo;
    });
    if (left >= right || top >= bottom) return false;
    box = CanvasRect{left, top, right - left, bottom - top};
    return true;
}

void Blend(Canvas* canvas, int x, int y, const char* text) {
    LayOut(x, y, text, [&](const Glyph& g, int gx, int gy) { BlendGlyph(canvas, g, gx, gy, y); });
}

// Copies the box's pixels out of the canvas, or into it.
void SaveBox(const Canvas* canvas, const CanvasRect& box, uint32_t* out) {
    for (int r = 0; r < box.h; r++) {
        std::memcpy(out + static_cast<size_t>(r) * box.w,
                    canvas->pixels + static_cast<size_t>(box.y + r) * canvas->width + box.x,
                    static_cast<size_t>(box.w) * sizeof(uint32_t));
    }
}

void LoadBox(Canvas* canvas, const CanvasRect& box, const uint32_t* in) {
    for (int r = 0; r < box.h; r++) {
        std::memcpy(canvas->pixels + static_cast<size_t>(box.y + r) * canvas->width + box.x,
                    in + static_cast<size_t>(r) * box.w, static_cast<size_t>(box.w) * sizeof(uint32_t));
    }
}

bool SameBox(const Canvas* canvas, const CanvasRect& box, const uint32_t* saved) {
    for (int r = 0; r < box.h; r++) {
        if (std::memcmp(saved + static_cast<size_t>(r) * box.w,
                        canvas->pixels + static_cast<size_t>(box.y + r) * canvas->width + box.x,
                        static_cast<size_t>(box.w) * sizeof(uint32_t)) != 0) {
            return false;
        }
    }
    return true;
}

bool SameRect(const CanvasRect& a, const CanvasRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

}  // namespace

bool TextFontAvailable() {
    return EnsureFont();
}

bool TextDrawsHangul() {
    return EnsureFont() && font.hangul;
}

int TextAscent() {
    return EnsureFont() ? font.ascent : 0;
}

int TextWidth(const char* text) {
    if (text == nullptr || !EnsureFont()) return 0;
    int width = 0;
    textLacks = false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != '\0';) {
        width += FindGlyph(NextCodePoint(p))->image.advance;
    }
    NameIfLacking(text);
    return width;
}

void PrepareText(const char* text) {
    if (text == nullptr) return;
    // Before the font is needed, only noted: a run that draws no text (the
    // headless driver's) never opens one.
    if (!font.tried) {
        pendingTexts.emplace_back(text);
        return;
    }
    TextWidth(text);
}

void DrawTextAt(Canvas* canvas, int x, int y, const char* text) {
    if (canvas == nullptr || text == nullptr || !CanvasDrawing(canvas) || !EnsureFont()) return;
    CanvasRect box;
    textLacks = false;
    const bool inked = TextBox(canvas, x, y, text, box);
    NameIfLacking(text);
    if (!inked) return;
    NoteDrawn(canvas, box.x, box.y, box.w, box.h);
    const size_t length = std::strlen(text);
    if (!CanvasTracked(canvas) || length >= MEMO_TEXT || static_cast<size_t>(box.w) * box.h > MEMO_AREA) {
        Blend(canvas, x, y, text);
        return;
    }
    Memo* memo = nullptr;
    for (Memo& m : memos) {
        if (m.canvas == canvas && m.x == x && m.y == y) memo = &m;
    }
    if (memo != nullptr && memo->valid && std::memcmp(memo->text, text, length + 1) == 0 && SameRect(memo->box, box) &&
        SameBox(canvas, box, memo->before)) {
        LoadBox(canvas, box, memo->after);
        return;
    }
    if (memo == nullptr) {
        memo = &memos[nextMemo];
        nextMemo = (nextMemo + 1) % MEMO_SLOTS;
    }
    memo->canvas = canvas;
    memo->x = x;
    memo->y = y;
    memo->box = box;
    std::memcpy(memo->text, text, length + 1);
    SaveBox(canvas, box, memo->before);
    Blend(canvas, x, y, text);
    SaveBox(canvas, box, memo->after);
    memo->valid = true;
}
