// SPDX-License-Identifier: MIT
// The window's icon: the cannon drawn by our art tools (resources/icons),
// built into the program as PNG bytes and decoded once at start.
#include <SDL.h>

#include <cstddef>
#include <cstdio>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "desktop.h"

extern const unsigned char tolvenar_res_window_icon[];
extern const size_t tolvenar_res_window_icon_size;

void SetWindowIcon(SDL_Window* window) {
    int w = 0, h = 0, channels = 0;
    unsigned char* rgba = stbi_load_from_memory(tolvenar_res_window_icon, static_cast<int>(tolvenar_res_window_icon_size),
                                                &w, &h, &channels, 4);
    if (rgba == nullptr) {
        std::fprintf(stderr, "tolvenar: the window icon built into the program cannot be read\n");
        return;
    }
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(rgba, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon != nullptr) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
    stbi_image_free(rgba);
}
