// SPDX-License-Identifier: MIT
#include "glyph_atlas.h"

#include <algorithm>

namespace {

// Every atlas starts with these four bytes; anything else is rejected before any further reading.
constexpr uint8_t kMagic[4] = {'T', 'V', 'G', 'A'};
constexpr uint32_t kVersion = 1;
// The header is 20 bytes: the magic, then version, cell height, ascent and glyph count at offsets
// 4, 8, 12 and 16. Each glyph entry is six words, 24 bytes.
constexpr size_t kHeaderWords = 4;  // after the magic
constexpr size_t kGlyphWords = 6;
// A glyph side above this counts as damage. It also keeps one glyph's coverage to at most 1024 ×
// 1024 bytes.
constexpr int32_t kMaxSide = 1024;

// Appends v least significant byte first, so 1 becomes 01 00 00 00; Get reads it back in the same
// order.
void Put(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t Get(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

std::vector<uint8_t> EncodeGlyphAtlas(const GlyphAtlas& atlas) {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    Put(out, kVersion);
    Put(out, static_cast<uint32_t>(atlas.cellHeight));
    Put(out, static_cast<uint32_t>(atlas.ascent));
    Put(out, static_cast<uint32_t>(atlas.glyphs.size()));
    for (const AtlasGlyph& g : atlas.glyphs) {
        Put(out, g.codePoint);
        // Negative left or top values keep their two's-complement bits through the unsigned cast,
        // and the decoder's cast back to int32_t restores them.
        for (int32_t v : {g.image.left, g.image.top, g.image.width, g.image.height, g.image.advance}) {
            Put(out, static_cast<uint32_t>(v));
        }
    }
    // Each glyph's coverage is copied from its own offset, so the file holds it in glyph order
    // whatever the layout of atlas.coverage. The decoder rebuilds the offsets as running sums.
    for (const AtlasGlyph& g : atlas.glyphs) {
        const auto from = atlas.coverage.begin() + static_cast<std::ptrdiff_t>(g.offset);
        out.insert(out.end(), from, from + static_cast<std::ptrdiff_t>(g.image.width) * g.image.height);
    }
    return out;
}

bool DecodeGlyphAtlas(const uint8_t* data, size_t size, GlyphAtlas* atlas, std::string* error) {
    *atlas = GlyphAtlas{};
    if (size < 4 + 4 * kHeaderWords || !std::equal(kMagic, kMagic + 4, data)) {
        *error = "not a glyph atlas";
        return false;
    }
    if (Get(data + 4) != kVersion) {
        *error = "glyph atlas version " + std::to_string(Get(data + 4)) + " is not " + std::to_string(kVersion);
        return false;
    }
    atlas->cellHeight = static_cast<int32_t>(Get(data + 8));
    atlas->ascent = static_cast<int32_t>(Get(data + 12));
    const uint32_t count = Get(data + 16);
    const uint8_t* p = data + 20;
    // The count check makes sure the glyph table alone fits in what follows the 20-byte header
    // before any entry is read.
    if (atlas->cellHeight <= 0 || atlas->ascent < 0 || atlas->ascent > atlas->cellHeight ||
        count > (size - 20) / (4 * kGlyphWords)) {
        *error = "glyph atlas header is damaged";
        return false;
    }
    size_t offset = 0;
    atlas->glyphs.reserve(count);
    for (uint32_t i = 0; i < count; i++, p += 4 * kGlyphWords) {
        AtlasGlyph g{};
        g.codePoint = Get(p);
        g.image = GlyphImage{static_cast<int32_t>(Get(p + 4)), static_cast<int32_t>(Get(p + 8)),
                             static_cast<int32_t>(Get(p + 12)), static_cast<int32_t>(Get(p + 16)),
                             static_cast<int32_t>(Get(p + 20))};
        g.offset = offset;
        // Requiring strictly ascending code points also rejects repeats, and keeps the order that
        // FindAtlasGlyph's binary search depends on.
        const bool ordered = atlas->glyphs.empty() || atlas->glyphs.back().codePoint < g.codePoint;
        if (!ordered || g.image.width < 0 || g.image.height < 0 || g.image.width > kMaxSide ||
            g.image.height > kMaxSide) {
            *error = "glyph atlas entry " + std::to_string(i) + " is damaged";
            return false;
        }
        offset += static_cast<size_t>(g.image.width) * static_cast<size_t>(g.image.height);
        atlas->glyphs.push_back(g);
    }
    const size_t rest = size - static_cast<size_t>(p - data);
    // The coverage must match the entries' total exactly, so both trailing and missing bytes fail.
    if (rest != offset) {
        *error = "glyph atlas holds " + std::to_string(rest) + " coverage bytes, not " + std::to_string(offset);
        return false;
    }
    atlas->coverage.assign(p, p + rest);
    return true;
}

const AtlasGlyph* FindAtlasGlyph(const GlyphAtlas& atlas, uint32_t codePoint) {
    // Binary search over the ascending glyphs: the first glyph not below codePoint is a hit only
    // if it is equal, otherwise the result is nullptr.
    const auto it = std::lower_bound(atlas.glyphs.begin(), atlas.glyphs.end(), codePoint,
                                     [](const AtlasGlyph& g, uint32_t cp) { return g.codePoint < cp; });
    return it != atlas.glyphs.end() && it->codePoint == codePoint ? &*it : nullptr;
}

void AddCodePoints(const char* utf8, std::vector<uint32_t>& out) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p != '\0';) {
        uint32_t cp = *p;
        // The lead byte gives the count of continuation bytes, and its masked low bits start the
        // value. For C3 A9, extra is 1 and cp becomes 0x03, then 0x03 << 6 | 0x29 = 0xE9.
        int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
        if (extra > 0) cp &= 0x3F >> extra;
        p++;
        for (; extra > 0 && (*p & 0xC0) == 0x80; extra--, p++) cp = cp << 6 | (*p & 0x3F);
        // Inserting at the lower bound keeps out sorted, and a value already present is skipped.
        const auto at = std::lower_bound(out.begin(), out.end(), cp);
        if (at == out.end() || *at != cp) out.insert(at, cp);
    }
}
