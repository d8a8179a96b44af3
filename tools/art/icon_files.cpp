// SPDX-License-Identifier: MIT
// The icon's file formats: RGBA PNG and the Windows .ico container.
#include <png.h>

#include <csetjmp>

#include "icon.h"
#include "image_files.h"

namespace art {

namespace {

void Append(png_structp png, png_bytep data, png_size_t n) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}

void NoFlush(png_structp) {}

// 32-bit BGRA rows bottom-up, then the 1-bit mask (set where transparent)
// that Windows uses where it cannot blend.
std::string EncodeIcoBitmap(const RgbaImage& img) {
    const uint32_t maskStride = (uint32_t(img.w) + 31) / 32 * 4;
    const uint32_t imageSize = uint32_t(img.w * img.h * 4) + maskStride * uint32_t(img.h);
    std::string s;
    Put32(s, 40);
    Put32(s, uint32_t(img.w));
    Put32(s, uint32_t(img.h * 2));  // colour rows and mask rows together
    Put16(s, 1);
    Put16(s, 32);
    Put32(s, 0);
    Put32(s, imageSize);
    Put32(s, 0);
    Put32(s, 0);
    Put32(s, 0);
    Put32(s, 0);
    for (int y = img.h - 1; y >= 0; y--) {
        for (int x = 0; x < img.w; x++) {
            const uint8_t* p = &img.px[(size_t(y) * img.w + x) * 4];
            s.push_back(char(p[2]));
            s.push_back(char(p[1]));
            s.push_back(char(p[0]));
            s.push_back(char(p[3]));
        }
    }
    for (int y = img.h - 1; y >= 0; y--) {
        std::string row(maskStride, '\0');
        for (int x = 0; x < img.w; x++) {
            if (img.px[(size_t(y) * img.w + x) * 4 + 3] < 128) row[size_t(x / 8)] |= char(0x80 >> (x % 8));
        }
        s += row;
    }
    return s;
}

}  // namespace

std::string EncodePngRgba(const RgbaImage& img) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    png_set_write_fn(png, &out, Append, NoFlush);
    // Fixed settings and no time or text chunks: the same pixels always give the same bytes.
    png_set_compression_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_IHDR(png, info, png_uint_32(img.w), png_uint_32(img.h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < img.h; y++) {
        png_write_row(png, const_cast<png_bytep>(&img.px[size_t(y) * img.w * 4]));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string EncodeIco(const std::vector<RgbaImage>& images, const std::vector<std::string>& pngs) {
    std::vector<std::string> entries;
    for (size_t i = 0; i < images.size(); i++) {
        // Bitmaps for the small sizes, which older Windows versions need;
        // PNG for 256, where a bitmap would be 256 KB.
        entries.push_back(images[i].w >= 256 ? pngs[i] : EncodeIcoBitmap(images[i]));
    }
    std::string s;
    Put16(s, 0);
    Put16(s, 1);  // an icon, not a cursor
    Put16(s, uint32_t(images.size()));
    uint32_t offset = 6 + 16 * uint32_t(images.size());
    for (size_t i = 0; i < images.size(); i++) {
        s.push_back(char(images[i].w >= 256 ? 0 : images[i].w));  // 0 stands for 256
        s.push_back(char(images[i].h >= 256 ? 0 : images[i].h));
        s.push_back(0);  // no palette
        s.push_back(0);
        Put16(s, 1);   // planes
        Put16(s, 32);  // bits per pixel
        Put32(s, uint32_t(entries[i].size()));
        Put32(s, offset);
        offset += uint32_t(entries[i].size());
    }
    for (const std::string& e : entries) s += e;
    return s;
}

}  // namespace art
