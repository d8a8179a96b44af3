// SPDX-License-Identifier: MIT
#include "image_files.h"

#include <png.h>

#include <cstdio>

namespace art {

// Appends the low 16 bits of v, least significant byte first. Any higher bits are dropped.
void Put16(std::string& s, uint32_t v) {
    s.push_back(char(v & 255));
    s.push_back(char(v >> 8 & 255));
}

// The low half goes first, so the four bytes come out little-endian: 0x11223344 appends 44 33 22
// 11.
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

std::string EncodeBmp24(const Picture& p) {
    // Each row holds 3 bytes per pixel, rounded up to a multiple of four. For w = 5 that is 15
    // bytes, rounded to 16, so each row gets one pad byte.
    const uint32_t stride = (uint32_t(p.w) * 3 + 3) & ~3u;
    const uint32_t imageSize = stride * uint32_t(p.h);
    std::string s;
    s.reserve(54 + imageSize);
    s += "BM";
    Put32(s, 54 + imageSize);  // file size
    Put32(s, 0);               // reserved
    Put32(s, 54);              // offset of the pixels
    Put32(s, 40);              // info header size
    Put32(s, uint32_t(p.w));
    Put32(s, uint32_t(p.h));  // positive: bottom-up
    Put16(s, 1);              // planes
    Put16(s, 24);             // bits per pixel
    Put32(s, 0);              // no compression
    Put32(s, imageSize);
    Put32(s, 2835);  // 72 dpi
    Put32(s, 2835);
    Put32(s, 0);  // no palette
    Put32(s, 0);
    // Rows are written last to first to match the positive height. Within a pixel the bytes go
    // blue, green, red, starting from the low byte of 0x00RRGGBB.
    for (int y = p.h - 1; y >= 0; y--) {
        for (int x = 0; x < p.w; x++) {
            const uint32_t c = p.at(x, y);
            s.push_back(char(c & 255));
            s.push_back(char(c >> 8 & 255));
            s.push_back(char(c >> 16 & 255));
        }
        s.append(stride - uint32_t(p.w) * 3, '\0');
    }
    return s;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    // fclose runs even after a short write, because buffered data can still fail on close. The
    // result is true only if every byte was written and the close succeeded.
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

bool WritePng(const std::string& path, const Picture& p) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(p.w);
    image.height = png_uint_32(p.h);
    image.format = PNG_FORMAT_RGB;
    std::string rgb;
    rgb.reserve(size_t(p.w) * p.h * 3);
    // PNG_FORMAT_RGB wants red first, the reverse of the BMP order. The rows are already packed
    // top to bottom, so a row stride of 0 lets libpng work out the row length from the width.
    for (uint32_t c : p.px) {
        rgb.push_back(char(c >> 16 & 255));
        rgb.push_back(char(c >> 8 & 255));
        rgb.push_back(char(c & 255));
    }
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

}  // namespace art
