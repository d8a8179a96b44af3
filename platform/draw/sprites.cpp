// SPDX-License-Identifier: MIT
// Pictures come from the bitmaps built into the program (the browser build
// carries them as PNG), checked when loaded and decoded once, when first drawn.
#include <cstdio>

#include "canvas.h"
#include "draw.h"
#include "png_read.h"
#include "resources.h"

namespace {
Sprite loaded[SPRITE_COUNT];
bool ready[SPRITE_COUNT];
bool oneByOne = false;

void DecodePicture(Sprite& s) {
    if (s.bitmap == nullptr) return;
    const unsigned char* data = s.bitmap;
    s.bitmap = nullptr;
    // Checked when loaded, so this holds; if not, the picture draws nothing.
    const bool decoded = IsPng(data, s.bitmapSize) ? DecodePng(data, s.bitmapSize, s) : DecodeBmp24(data, s.bitmapSize, s);
    if (!decoded) s = Sprite{};
}
}  // namespace

const Sprite* LoadSprite(int resourceId) {
    const int slot = resourceId - FIRST_BITMAP_ID;
    if (slot < 0 || slot >= SPRITE_COUNT) return nullptr;
    if (ready[slot]) return &loaded[slot];
    ResourceData res;
    if (!ResourceBytes(resourceId, res)) {
        std::fprintf(stderr, "tolvenar: picture %d is missing from the program\n", resourceId);
        return nullptr;
    }
    Sprite& s = loaded[slot];
    const bool checked = IsPng(res.data, res.size) ? CheckPng(res.data, res.size, &s.width, &s.height)
                                                   : CheckBmp24(res.data, res.size, &s.width, &s.height);
    if (!checked) {
        std::fprintf(stderr, "tolvenar: picture %d is neither a 24-bit bitmap nor a PNG\n", resourceId);
        return nullptr;
    }
    // Decoded when first drawn: a run that draws nothing decodes nothing.
    s.bitmap = res.data;
    s.bitmapSize = res.size;
    ready[slot] = true;
    return &loaded[slot];
}

void DecodeLoadedPictures() {
    for (Sprite& s : loaded) DecodePicture(s);
}

void DecodePicturesOneByOne(bool on) {
    oneByOne = on;
}

const Sprite* Decoded(const Sprite* sprite) {
    if (sprite == nullptr || sprite->bitmap == nullptr) return sprite;
    // Only the loaded pictures wait to be decoded, and they are our own.
    if (oneByOne) {
        DecodePicture(const_cast<Sprite&>(*sprite));
    } else {
        DecodeLoadedPictures();
    }
    return sprite;
}
