// SPDX-License-Identifier: MIT
// The application icon: the cannon with its barrel raised, a ball in flight
// and a strip of ground. The icon is kept as a list of simple shapes so that
// the same description gives every PNG size and the SVG.
#pragma once

#include <string>
#include <vector>

#include "raster.h"

namespace art {

// The sizes written as PNG, and the ones the Windows icon holds.
const std::vector<int>& IconSizes();
const std::vector<int>& IcoSizes();

// One shape of the icon, in the pixel units of the size it was made for.
struct IconShape {
    enum Kind { CIRCLE, ELLIPSE, RING, ROUND_BOX, POLYGON, STROKE };
    Kind kind = CIRCLE;
    std::vector<Pt> pts;  // centre; two corners; polygon corners; stroke path
    float a = 0, b = 0, degrees = 0;  // radius or rx / inner radius or ry; corner radius; stroke width
    float grow = 0;       // widened by this much on every side (outlines)
};

struct IconPaint {
    enum Kind { FLAT, LINEAR, RADIAL };
    Kind kind = FLAT;
    Rgb c0, c1;
    Pt p0{0, 0}, p1{0, 0};  // linear: from p0 to p1; radial: centre p0, radius p1.x
    float alpha = 1;
};

// A Fill makes its shape opaque; a Shade only tints what is already there,
// and may be held inside a clip shape.
struct IconLayer {
    IconShape shape;
    IconPaint paint;
    bool shade = false;
    bool clipped = false;
    IconShape clip;
};

// The icon at `size` pixels. Sizes from 32 up are the full design scaled;
// 16 and 24 have their own simplified, pixel-aligned drawings.
std::vector<IconLayer> DescribeIcon(int size);

// Straight (not premultiplied) RGBA, rows top to bottom.
struct RgbaImage {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
};
RgbaImage RenderIcon(int size);
// The full design as an SVG of 256 x 256 units.
std::string IconSvg();

std::string EncodePngRgba(const RgbaImage& img);  // empty on failure
// A Windows icon: BMP entries up to 64 px, the PNG itself for 256.
std::string EncodeIco(const std::vector<RgbaImage>& images, const std::vector<std::string>& pngs);

}  // namespace art
