// SPDX-License-Identifier: MIT
// PNG reading with stb_image (PNG only), which builds for every target we have.
#include "png_read.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {
// The eight bytes every PNG file starts with; IsPng compares against them.
constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// CheckPng rejects a side above this, so at most 8192 x 8192 pixels are ever decoded.
constexpr int kMaxSide = 8192;  // as for bitmaps
}  // namespace

// False for a null pointer or fewer than eight bytes, so the comparison never reads past the
// buffer.
bool IsPng(const unsigned char* data, size_t size) {
    return data != nullptr && size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

bool CheckPng(const unsigned char* data, size_t size, int* width, int* height) {
    // stb_image takes the length as an int, so a larger buffer is refused before the casts below.
    if (!IsPng(data, size) || size > INT_MAX) return false;
    int w = 0, h = 0, channels = 0;
    // Reads only the header, without decoding the pixels.
    if (stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &channels) == 0) return false;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return false;
    *width = w;
    *height = h;
    return true;
}

bool DecodePng(const unsigned char* data, size_t size, Sprite& sprite) {
    int w = 0, h = 0;
    // Checked again here, so bytes that were never passed through CheckPng are still bounded.
    if (!CheckPng(data, size, &w, &h)) return false;
    int channels = 0;
    // Asking for 3 channels makes stb_image convert any grey, palette or alpha image to RGB; the
    // file's own channel count is not used.
    unsigned char* rgb = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 3);
    if (rgb == nullptr) return false;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < pixels.size(); i++) {
        const unsigned char* p = rgb + 3 * i;
        // Packs RGB bytes as 0x00RRGGBB, so the bytes 0x12, 0x34, 0x56 become 0x123456.
        pixels[i] = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    }
    stbi_image_free(rgb);
    MakeSprite(sprite, w, h, pixels.data());
    return true;
}
