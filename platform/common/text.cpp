// The display text, drawn by our own code on every platform: glyphs come
// from the system's font once each (glyph_source.h) and are kept as coverage
// bytes, so drawing a known text does no font work and allocates nothing.
#include "text.h"

#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "canvas.h"
#include "glyph_source.h"
#include "platform.h"

namespace {

struct Glyph {
    GlyphImage image;
    size_t offset;  // of its coverage
};

struct Font {
    bool tried = false;
    bool ok = false;
    int ascent = 0;
    std::vector<uint8_t> coverage;
    std::vector<Glyph> glyphs;
    int32_t ascii[128];
    std::unordered_map<uint32_t, int32_t> others;
};

Font font;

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
    }
    return Store(codePoint, g);
}

// Loads the font on first use; the game calls PrepareText at start-up, so this
// happens before the first tick.
bool EnsureFont() {
    if (font.tried) return font.ok;
    font.tried = true;
    for (int32_t& id : font.ascii) id = -1;
    font.ok = OpenGlyphSource(TEXT_CELL_HEIGHT, &font.ascent);
    if (!font.ok) {
        std::fprintf(stderr, "tolvenar: no display font (UnGungseo or another font with Korean) was found; texts are not drawn\n");
        return false;
    }
    font.coverage.reserve(64 * 1024);
    font.glyphs.reserve(512);
    for (uint32_t c = 0x20; c < 0x7F; c++) Rasterise(c);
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
    return &font.glyphs[static_cast<size_t>(id)];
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

// Glyph ink stays inside the cell rows [top, top + 30), as Windows clips to
// the font's win ascent and descent.
void BlendGlyph(Canvas* canvas, const Glyph& glyph, int x, int y, int cellTop) {
    const GlyphImage& g = glyph.image;
    int rowFrom = 0;
    int rowTo = g.height;
    const int clipTop = cellTop > 0 ? cellTop : 0;
    const int cellBottom = cellTop + TEXT_CELL_HEIGHT;
    const int clipBottom = cellBottom < canvas->height ? cellBottom : canvas->height;
    if (y + rowFrom < clipTop) rowFrom = clipTop - y;
    if (y + rowTo > clipBottom) rowTo = clipBottom - y;
    const int colFrom = x < 0 ? -x : 0;
    const int colTo = x + g.width > canvas->width ? canvas->width - x : g.width;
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

}  // namespace

bool TextFontAvailable() {
    return EnsureFont();
}

int TextAscent() {
    return EnsureFont() ? font.ascent : 0;
}

int TextWidth(const char* text) {
    if (text == nullptr || !EnsureFont()) return 0;
    int width = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != '\0';) {
        width += FindGlyph(NextCodePoint(p))->image.advance;
    }
    return width;
}

void PrepareText(const char* text) {
    TextWidth(text);
}

void DrawTextAt(Canvas* canvas, int x, int y, const char* text) {
    if (canvas == nullptr || text == nullptr || !EnsureFont()) return;
    const int baseline = y + font.ascent;
    int pen = x;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != '\0';) {
        const Glyph* g = FindGlyph(NextCodePoint(p));
        if (g->image.width > 0) BlendGlyph(canvas, *g, pen + g->image.left, baseline - g->image.top, y);
        pen += g->image.advance;
    }
}
