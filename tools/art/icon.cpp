// SPDX-License-Identifier: MIT
// The icon's drawing. The full design lives on a 256-unit square: on a
// rounded tile of the game's hazy sky the cannon faces right with its barrel
// raised 30 degrees, its wheel on a strip of the steel ground, and a ball
// flies off along the barrel's line. The tile keeps the dark iron readable on
// dark taskbars; every part wears an ink outline, as the game's sprites do.
#include "icon.h"

#include <algorithm>
#include <cmath>

#include "noise.h"
#include "palette.h"

namespace art {

namespace {

constexpr Rgb SKY_TOP = RGB(246, 241, 228);
constexpr Rgb HAZE = RGB(226, 210, 182);
constexpr Rgb SKYLINE = RGB(204, 184, 152);
constexpr Rgb STEEL_GROUND = RGB(138, 134, 128);
constexpr Rgb STEEL_GROUND_DARK = RGB(86, 82, 78);
constexpr Rgb BALL = RGB(58, 60, 68);
constexpr Rgb BALL_DARK = RGB(20, 20, 26);
constexpr Rgb BALL_LIGHT = RGB(150, 156, 168);

IconPaint Flat(Rgb c, float alpha = 1) { return IconPaint{IconPaint::FLAT, c, c, {0, 0}, {0, 0}, alpha}; }
IconPaint Across(Pt p0, Rgb c0, Pt p1, Rgb c1) { return IconPaint{IconPaint::LINEAR, c0, c1, p0, p1, 1}; }
IconPaint Glow(Pt centre, float r, Rgb c0, Rgb c1) { return IconPaint{IconPaint::RADIAL, c0, c1, centre, {r, 0}, 1}; }

IconShape CircleAt(Pt c, float r) { return IconShape{IconShape::CIRCLE, {c}, r, 0, 0, 0}; }
IconShape EllipseAt(Pt c, float rx, float ry, float degrees) {
    return IconShape{IconShape::ELLIPSE, {c}, rx, ry, degrees, 0};
}
IconShape Rounded(float x0, float y0, float x1, float y1, float r) {
    return IconShape{IconShape::ROUND_BOX, {{x0, y0}, {x1, y1}}, r, 0, 0, 0};
}
IconShape Polygon(std::vector<Pt> pts) { return IconShape{IconShape::POLYGON, std::move(pts), 0, 0, 0, 0}; }
IconShape Stroke(std::vector<Pt> pts, float width) {
    return IconShape{IconShape::STROKE, std::move(pts), width, 0, 0, 0};
}

// Builds the layer list. Parts are drawn as groups: first every shape of the
// group widened in ink, then the shapes themselves, so the outline runs
// round the group and never between its own pieces.
struct Drawing {
    std::vector<IconLayer> layers;
    float ink = 1;  // outline width
    std::vector<IconLayer> group;

    void Fill(IconShape s, IconPaint p) { group.push_back(IconLayer{std::move(s), p, false, false, {}}); }
    void EndGroup() {
        for (const IconLayer& l : group) {
            IconLayer o{l.shape, Flat(INK), false, false, {}};
            o.shape.grow = ink;
            layers.push_back(o);
        }
        layers.insert(layers.end(), group.begin(), group.end());
        group.clear();
    }
    std::vector<IconLayer> Done() {
        EndGroup();
        return layers;
    }
    void Shade(IconShape s, IconPaint p) { layers.push_back(IconLayer{std::move(s), p, true, false, {}}); }
    void ShadeWithin(IconShape s, IconPaint p, IconShape clip) {
        layers.push_back(IconLayer{std::move(s), p, true, true, std::move(clip)});
    }
};

// Along the barrel: t units towards the muzzle, s units across (positive is below).
struct Barrel {
    Pt pivot;
    float dx, dy;  // unit direction of the bore
    Pt At(float t, float s) const { return {pivot.x + t * dx - s * dy, pivot.y + t * dy + s * dx}; }
    std::vector<Pt> Box(float t0, float t1, float s0, float s1) const {
        return {At(t0, s0), At(t1, s0), At(t1, s1), At(t0, s1)};
    }
};

Barrel RaisedBarrel(Pt pivot, float degrees) {
    const float a = degrees * 3.14159265f / 180;
    return Barrel{pivot, std::cos(a), -std::sin(a)};
}

void SpokedWheel(Drawing& d, Pt c, float r, int spokes, float spokeWidth) {
    d.Fill(CircleAt(c, r), Flat(IRON_DARK));
    d.EndGroup();
    d.Shade(CircleAt(c, r * 0.86f), Flat(WOOD_DARK));
    d.Shade(CircleAt(c, r * 0.70f), Flat(RGB(70, 48, 30)));
    for (int i = 0; i < spokes; i++) {
        const float a = 3.14159265f * float(i) / float(spokes) + 0.2f;
        const float ex = std::cos(a) * r * 0.74f, ey = std::sin(a) * r * 0.74f;
        d.Shade(Stroke({{c.x - ex, c.y - ey}, {c.x + ex, c.y + ey}}, spokeWidth), Flat(WOOD_LIGHT));
    }
    d.Shade(CircleAt(c, r * 0.24f), Flat(IRON));
    d.Shade(CircleAt({c.x - r * 0.06f, c.y - r * 0.06f}, r * 0.10f), Flat(STEEL_LIGHT));
}

// The tile: the game's hazy sky over a strip of its steel ground.
IconShape Tile(Drawing& d, float inset, float radius, float groundTop, float size) {
    const IconShape tile = Rounded(inset, inset, size - inset, size - inset, radius);
    d.Fill(tile, Across({0, inset}, SKY_TOP, {0, groundTop}, HAZE));
    d.EndGroup();
    d.ShadeWithin(Rounded(0, groundTop, size, size, 0), Across({0, groundTop}, STEEL_GROUND, {0, size}, STEEL_GROUND_DARK),
                  tile);
    return tile;
}

// The full design, 256 units square. `px` is the size of one output pixel in
// units: details thinner than a pixel or two are left out.
std::vector<IconLayer> FullDesign(float px) {
    Drawing d;
    d.ink = std::max(4.0f, px);
    auto snap = [px](float v) { return std::round(v / px) * px; };

    const float groundTop = snap(204);
    const IconShape tile = Tile(d, d.ink, 44, groundTop, 256);
    if (px <= 6) {
        // A pale sun and the city's skyline in the haze, as behind the game.
        d.Shade(CircleAt({62, 66}, 20), Flat(RGB(250, 244, 222), 0.8f));
        float x = 10;
        for (int i = 0; x < 246; i++) {
            const float w = 16 + 14 * Random01(i, 0, 911);
            const float h = 26 + 56 * Random01(i, 1, 911);
            d.ShadeWithin(Rounded(x, groundTop - h, x + w, groundTop, 0), Flat(SKYLINE, 0.8f), tile);
            x += w + 2;
        }
    }
    d.ShadeWithin(Rounded(0, groundTop, 256, groundTop + d.ink, 0), Flat(INK), tile);
    d.ShadeWithin(Rounded(0, groundTop + d.ink, 256, groundTop + d.ink + std::max(3.0f, px), 0),
                  Flat(RGB(214, 200, 184), 0.6f), tile);
    if (px <= 4) {
        for (float x : {150.0f, 186.0f, 222.0f}) {
            const float y = groundTop + 24;
            d.Shade(CircleAt({x, y}, 5), Glow({x - 2, y - 2}, 6, RGB(196, 188, 176), RGB(70, 62, 56)));
        }
    }

    const Pt hub{snap(92), groundTop - 52};
    const Barrel b = RaisedBarrel({106, 94}, 30);

    // Trail: the carriage's beam running back to the ground, with its spade.
    const IconShape trail = Polygon({{96, 104}, {118, 122}, {44, groundTop + 6}, {20, groundTop + 6}, {20, groundTop - 8}});
    d.Fill(trail, Flat(WOOD));
    d.Fill(Rounded(14, groundTop - 14, 34, groundTop + 8, 3), Flat(IRON));
    d.EndGroup();
    d.ShadeWithin(Polygon({{96, 104}, {104, 112}, {26, groundTop - 2}, {20, groundTop - 8}}), Flat(WOOD_LIGHT, 0.7f), trail);

    // Cheek: the bracket that carries the gun's trunnions above the axle.
    const IconShape cheek = Polygon({{76, 96}, {124, 80}, {128, 136}, {98, 170}, {72, 146}});
    d.Fill(cheek, Flat(WOOD));
    d.EndGroup();
    d.ShadeWithin(Polygon({{76, 96}, {124, 80}, {126, 92}, {78, 108}}), Flat(WOOD_LIGHT, 0.7f), cheek);

    SpokedWheel(d, hub, 52, px <= 4 ? 6 : 4, std::max(6.0f, px * 1.2f));

    // The gun: tapered barrel, rounded breech and knob, a band by the
    // trunnions and a swell at the muzzle.
    const float muzzle = 90;
    const IconPaint metal = Across(b.At(0, -20), STEEL_LIGHT, b.At(0, 20), IRON_DARK);
    d.Fill(Stroke({b.At(-60, 0), b.At(-44, 0)}, 15), metal);
    d.Fill(CircleAt(b.At(-60, 0), 10), metal);
    d.Fill(CircleAt(b.At(-38, 0), 21), metal);
    d.Fill(Polygon({b.At(-38, -21), b.At(muzzle - 10, -14), b.At(muzzle - 10, 14), b.At(-38, 21)}), metal);
    d.EndGroup();
    const IconShape swell = Polygon(b.Box(muzzle - 16, muzzle, -18, 18));
    d.Fill(Polygon(b.Box(6, 20, -22.5f, 22.5f)), Across(b.At(0, -20), STEEL, b.At(0, 20), IRON_DARK));
    d.Fill(swell, metal);
    d.EndGroup();
    // A long glint along the top of the barrel.
    d.Shade(Stroke({b.At(-40, -11), b.At(muzzle - 20, -7.5f)}, std::max(4.0f, px)), Flat(WHITE, 0.45f));
    // The mouth, seen nearly edge-on.
    d.ShadeWithin(EllipseAt(b.At(muzzle, 0), std::max(4.0f, px * 0.9f), 12, -30), Flat(INK, 0.9f), swell);
    // Trunnion on the cheek.
    d.Fill(CircleAt(b.At(-8, 2), 7), Flat(IRON));
    d.EndGroup();
    d.Shade(CircleAt(b.At(-10, 0), 2.5f), Flat(STEEL_LIGHT, 0.8f));

    // The ball, just out of the muzzle and starting to drop.
    const Pt ball = b.At(muzzle + 38, 8);
    d.Fill(CircleAt(ball, 14), Glow({ball.x - 5, ball.y - 5}, 20, BALL, BALL_DARK));
    d.EndGroup();
    d.Shade(CircleAt({ball.x - 5, ball.y - 5}, 4), Flat(BALL_LIGHT, 0.9f));
    return d.Done();
}

// The 16 and 24 pixel icons are drawn for their own pixel grids: the barrel
// on a 1:2 slope (crisp steps) and longer, a bigger wheel, outlines exactly
// one pixel wide, and no ball, skyline or rivets, which would only be noise.
struct SmallPlan {
    int size;
    float groundTop;
    Pt hub;
    float wheel;      // wood radius; the ink tyre is one pixel more
    int spokes;
    Pt breech, muzzle;
    float bore;       // barrel width
    float swell;      // muzzle swell width, 0 for none
    Pt trailTop, trailFoot;
    float trailWidth;
};

std::vector<IconLayer> SmallDesign(const SmallPlan& p) {
    Drawing d;
    d.ink = 1;
    const float n = float(p.size);
    Tile(d, 1, n / 6, p.groundTop, n);

    d.Fill(Stroke({p.trailTop, p.trailFoot}, p.trailWidth), Flat(WOOD));
    d.EndGroup();

    d.Fill(CircleAt(p.hub, p.wheel), Flat(WOOD));
    d.EndGroup();
    d.Shade(CircleAt(p.hub, p.wheel - 1), Flat(RGB(70, 48, 30)));
    for (int i = 0; i < p.spokes; i++) {
        const float a = 3.14159265f * float(i) / float(p.spokes);
        const float ex = std::cos(a) * (p.wheel - 0.5f), ey = std::sin(a) * (p.wheel - 0.5f);
        d.Shade(Stroke({{p.hub.x - ex, p.hub.y - ey}, {p.hub.x + ex, p.hub.y + ey}}, 1), Flat(WOOD_LIGHT));
    }
    d.Shade(CircleAt(p.hub, 0.6f), Flat(IRON));

    const float dx = p.muzzle.x - p.breech.x, dy = p.muzzle.y - p.breech.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    const Barrel b{p.breech, dx / len, dy / len};
    const IconPaint metal = Across(b.At(0, -p.bore / 2), STEEL_LIGHT, b.At(0, p.bore / 2), IRON_DARK);
    d.Fill(Stroke({p.breech, p.muzzle}, p.bore), metal);
    if (p.swell > 0) d.Fill(Polygon(b.Box(len - 1.5f, len + p.bore / 2, -p.swell / 2, p.swell / 2)), metal);
    return d.Done();
}

const SmallPlan SMALL_16{16, 13, {6.5f, 9.5f}, 2.5f, 2, {4.5f, 6.5f}, {11.5f, 3}, 2.2f, 0, {5.5f, 10.5f}, {2.5f, 12.5f}, 1.4f};
const SmallPlan SMALL_24{24, 19, {9.5f, 13.5f}, 4.5f, 4, {6.5f, 9.5f}, {18.5f, 3.5f}, 2.7f, 3.8f, {8, 14}, {3, 18.5f}, 2.4f};

void ScaleShape(IconShape& s, float k) {
    for (Pt& p : s.pts) p = {p.x * k, p.y * k};
    s.a *= k;
    s.b *= k;
    s.grow *= k;
}

std::vector<IconLayer> Scaled(std::vector<IconLayer> layers, float k) {
    for (IconLayer& l : layers) {
        ScaleShape(l.shape, k);
        ScaleShape(l.clip, k);
        l.paint.p0 = {l.paint.p0.x * k, l.paint.p0.y * k};
        l.paint.p1 = {l.paint.p1.x * k, l.paint.p1.y * k};
    }
    return layers;
}

}  // namespace

const std::vector<int>& IconSizes() {
    static const std::vector<int> sizes = {16, 24, 32, 48, 64, 128, 256};
    return sizes;
}

const std::vector<int>& IcoSizes() {
    static const std::vector<int> sizes = {16, 24, 32, 48, 64, 256};
    return sizes;
}

std::vector<IconLayer> DescribeIcon(int size) {
    if (size == 16) return SmallDesign(SMALL_16);
    if (size == 24) return SmallDesign(SMALL_24);
    if (size == 256) return FullDesign(1);
    return Scaled(FullDesign(256.0f / float(size)), float(size) / 256);
}

}  // namespace art
