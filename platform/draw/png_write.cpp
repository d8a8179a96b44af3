// SPDX-License-Identifier: MIT
// PNG writing with stb_image_write, which builds for every target we have
// (libpng does not come for Windows or the browser here).
#include "png_write.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

// The stb_image_write output callback: each chunk it hands over is appended, in order, to the
// vector given as context.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool EncodePng(const Canvas& canvas, std::vector<unsigned char>& out, std::string* error) {
    // Cleared first, so on any failure `out` is left empty.
    out.clear();
    if (canvas.width <= 0 || canvas.height <= 0 || canvas.pixels == nullptr) {
        if (error != nullptr) *error = "the picture is empty";
        return false;
    }
    // Each 0x00RRGGBB pixel becomes three bytes R, G, B, and the top byte is dropped. For example,
    // 0x00123456 becomes 0x12, 0x34, 0x56.
    std::vector<unsigned char> rgb(static_cast<size_t>(canvas.width) * static_cast<size_t>(canvas.height) * 3);
    for (size_t i = 0; i < rgb.size() / 3; i++) {
        const uint32_t p = canvas.pixels[i];
        rgb[3 * i] = static_cast<unsigned char>(p >> 16);
        rgb[3 * i + 1] = static_cast<unsigned char>(p >> 8);
        rgb[3 * i + 2] = static_cast<unsigned char>(p);
    }
    // Three components a pixel, and a row stride of width * 3 bytes, since the rgb rows are
    // tightly packed.
    if (stbi_write_png_to_func(Append, &out, canvas.width, canvas.height, 3, rgb.data(), canvas.width * 3) == 0) {
        if (error != nullptr) *error = "PNG encoding failed";
        // The callback may already have appended part of the file.
        out.clear();
        return false;
    }
    return true;
}

bool WritePng(const Canvas& canvas, const char* path, std::string* error) {
    std::vector<unsigned char> bytes;
    // The file is opened only after encoding succeeds.
    return EncodePng(canvas, bytes, error) && WriteFileBytes(path, bytes.data(), bytes.size(), error);
}

bool WriteFileBytes(const char* path, const unsigned char* data, size_t size, std::string* error) {
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr) {
        if (error != nullptr) *error = std::string("cannot write '") + path + "': " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(data, 1, size, f) == size;
    // errno is saved before fclose, which may change it.
    const int err = errno;
    if (std::fclose(f) != 0 || !written) {
        // If fwrite wrote everything, the failure came from fclose and its errno is reported;
        // otherwise fwrite's saved errno is reported.
        if (error != nullptr) *error = std::string("cannot write '") + path + "': " + std::strerror(written ? errno : err);
        return false;
    }
    return true;
}
