// SPDX-License-Identifier: MIT
// Pictures carried as PNG (the browser build's compact form of the bitmaps):
// read into the same pixels as the bitmap they were made from.
#pragma once

#include <cstddef>

#include "canvas.h"

// True when the bytes start as a PNG file does.
bool IsPng(const unsigned char* data, size_t size);
// Checks a PNG without decoding it: its size, or false if it cannot be read.
bool CheckPng(const unsigned char* data, size_t size, int* width, int* height);
// Decodes a PNG into the sprite (alpha, if any, is dropped); false if it cannot be read.
bool DecodePng(const unsigned char* data, size_t size, Sprite& sprite);
