// SPDX-License-Identifier: MIT
// Turns the icon's shape list into pixels (through the art tools' Sketch) and
// into SVG elements. Each shape kind maps onto one SVG element with the same
// geometry, so the two agree up to antialiasing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "icon.h"

namespace art {

namespace {

// Widening by grow works the same way for every kind: radii and the box corner radius gain g, box
// corners move out by g, and strokes gain 2g of width. For example, a width-6 spoke with ink 4
// gets a 14-unit ink stroke under it.
Shape ToShape(const IconShape& s) {
    const float g = s.grow;
    const Pt c = s.pts.empty() ? Pt{0, 0} : s.pts[0];
    switch (s.kind) {
        case IconShape::CIRCLE: return Circle(c.x, c.y, s.a + g);
        case IconShape::ELLIPSE: return Ellipse(c.x, c.y, s.a + g, s.b + g, s.degrees);
        // A ring grows outward and its hole shrinks. Once the inner radius would reach zero or
        // below, the ring is drawn as a plain circle.
        case IconShape::RING: return s.b - g > 0 ? Ring(c.x, c.y, s.a + g, s.b - g) : Circle(c.x, c.y, s.a + g);
        // pts[0] and pts[1] are the two opposite corners of the box.
        case IconShape::ROUND_BOX: return RoundBox(c.x - g, c.y - g, s.pts[1].x + g, s.pts[1].y + g, s.a + g);
        case IconShape::POLYGON: {
            if (g <= 0) return Poly(s.pts);
            std::vector<Pt> closed = s.pts;
            closed.push_back(s.pts[0]);
            // Widening a polygon by g with round corners is what an SVG stroke
            // of width 2g with round joins does.
            return Union(Poly(s.pts), Polyline(closed, 2 * g));
        }
        case IconShape::STROKE: return Polyline(s.pts, s.a + 2 * g);
    }
    // Reached only for a kind missing from the switch, and returns an empty box.
    return Box(0, 0, 0, 0);
}

// The alpha of every paint kind is passed through. A radial paint takes its radius from p1.x.
Shader ToShader(const IconPaint& p) {
    switch (p.kind) {
        case IconPaint::FLAT: return Solid(p.c0, p.alpha);
        case IconPaint::LINEAR: return Linear(p.p0.x, p.p0.y, p.c0, p.p1.x, p.p1.y, p.c1, p.alpha);
        case IconPaint::RADIAL: return Radial(p.p0.x, p.p0.y, p.p1.x, p.c0, p.c1, p.alpha);
    }
    return Solid(p.c0, p.alpha);
}

// Finer subsampling for the small sizes, where every edge pixel counts.
int Subsamples(int size) { return size <= 32 ? 16 : size <= 64 ? 8 : 4; }

// Prints two decimals, then strips trailing zeros and the dot. For example, 12.50 becomes "12.5",
// 100.00 becomes "100", and -0.001 prints as "-0.00", is stripped to "-0", and is written as "0".
// The loop stops at the dot, so zeros before it are kept.
std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", double(v));
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string Hex(Rgb c) {
    // Each channel is clamped to 0..255 and rounded, so 255.4 gives ff and -3 gives 00.
    auto ch = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 255.0f))); };
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", ch(c.r), ch(c.g), ch(c.b));
    return buf;
}

// For example, 'g' and 3 give "g3".
std::string Id(char prefix, size_t n) {
    std::string s(1, prefix);
    s += std::to_string(n);
    return s;
}

// Points are written as "x,y" pairs separated by single spaces.
std::string Points(const std::vector<Pt>& pts) {
    std::string s;
    for (const Pt& p : pts) {
        if (!s.empty()) s += ' ';
        s += Num(p.x);
        s += ',';
        s += Num(p.y);
    }
    return s;
}

// One SVG element for a shape, painted with `paint` (a colour or url(#id)).
std::string Element(const IconShape& s, const std::string& paint, const std::string& extra) {
    // Applies grow in the same way ToShape does, so each SVG element covers the same area as its
    // raster shape.
    const float g = s.grow;
    const Pt c = s.pts.empty() ? Pt{0, 0} : s.pts[0];
    const std::string fill = " fill=\"" + paint + "\"";
    const std::string stroke = " fill=\"none\" stroke=\"" + paint + "\"";
    switch (s.kind) {
        case IconShape::CIRCLE:
            return "<circle cx=\"" + Num(c.x) + "\" cy=\"" + Num(c.y) + "\" r=\"" + Num(s.a + g) + "\"" + fill + extra + "/>";
        case IconShape::ELLIPSE:
            return "<ellipse cx=\"" + Num(c.x) + "\" cy=\"" + Num(c.y) + "\" rx=\"" + Num(s.a + g) + "\" ry=\"" +
                   Num(s.b + g) + "\" transform=\"rotate(" + Num(s.degrees) + " " + Num(c.x) + " " + Num(c.y) + ")\"" +
                   fill + extra + "/>";
        case IconShape::RING: {
            // A ring becomes a circle stroked at its mid radius. For example, outer 10 and inner 6
            // give r 8 and stroke-width 4. Clamping the inner radius to 0 mirrors ToShape's
            // fallback to a full circle.
            const float outer = s.a + g, inner = std::max(0.0f, s.b - g);
            return "<circle cx=\"" + Num(c.x) + "\" cy=\"" + Num(c.y) + "\" r=\"" + Num((outer + inner) / 2) + "\"" +
                   stroke + " stroke-width=\"" + Num(outer - inner) + "\"" + extra + "/>";
        }
        case IconShape::ROUND_BOX: {
            const float x0 = c.x - g, y0 = c.y - g, x1 = s.pts[1].x + g, y1 = s.pts[1].y + g;
            // The corner radius is limited to half the box's width and height.
            const float r = std::min({s.a + g, (x1 - x0) / 2, (y1 - y0) / 2});
            return "<rect x=\"" + Num(x0) + "\" y=\"" + Num(y0) + "\" width=\"" + Num(x1 - x0) + "\" height=\"" +
                   Num(y1 - y0) + "\" rx=\"" + Num(r) + "\" ry=\"" + Num(r) + "\"" + fill + extra + "/>";
        }
        case IconShape::POLYGON: {
            std::string e = "<polygon points=\"" + Points(s.pts) + "\" fill-rule=\"evenodd\"" + fill;
            // A stroke of width 2g with round joins reaches g beyond every edge, which matches
            // ToShape's union of the polygon with its closed outline.
            if (g > 0) e += " stroke=\"" + paint + "\" stroke-width=\"" + Num(2 * g) + "\" stroke-linejoin=\"round\"";
            return e + extra + "/>";
        }
        case IconShape::STROKE:
            return "<polyline points=\"" + Points(s.pts) + "\"" + stroke + " stroke-width=\"" + Num(s.a + 2 * g) +
                   "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"" + extra + "/>";
    }
    return "";
}

}  // namespace

RgbaImage RenderIcon(int size) {
    // Colour and coverage are painted on two sketches: the colour one,
    // averaged over all subsamples, gives colour times coverage, and the
    // coverage one (white wherever anything was filled) gives the alpha.
    const int ss = Subsamples(size);
    Sketch colour(size, size, ss);
    Sketch cover(size, size, ss);
    // Fills go to both sketches. Shades only tint the colour sketch, so they never add coverage to
    // the alpha.
    for (const IconLayer& l : DescribeIcon(size)) {
        Shape shape = ToShape(l.shape);
        // A clip is applied by intersecting the layer's shape with the clip shape before painting.
        if (l.clipped) shape = Intersect(shape, ToShape(l.clip));
        if (l.shade) {
            colour.Shade(shape, ToShader(l.paint));
        } else {
            colour.Fill(shape, ToShader(l.paint));
            cover.Fill(shape, RGB(255, 255, 255));
        }
    }
    const Picture premultiplied = colour.ResolveOpaque();
    const Picture alpha = cover.ResolveOpaque();
    RgbaImage img{size, size, std::vector<uint8_t>(size_t(size) * size * 4, 0)};
    for (size_t i = 0; i < alpha.px.size(); i++) {
        // The coverage sketch is painted white, so its red channel gives the alpha. Pixels with no
        // coverage are left as all zeros.
        const uint32_t a = alpha.px[i] >> 16 & 255;
        if (a == 0) continue;
        for (int k = 0; k < 3; k++) {
            const uint32_t v = premultiplied.px[i] >> (16 - 8 * k) & 255;
            // Un-premultiplies with rounding. For example, v 64 and a 128 give (16320 + 64) / 128
            // = 128. The result is capped at 255.
            img.px[i * 4 + k] = uint8_t(std::min<uint32_t>(255, (v * 255 + a / 2) / a));
        }
        img.px[i * 4 + 3] = uint8_t(a);
    }
    return img;
}

std::string IconSvg() {
    std::string defs, body;
    std::map<std::string, std::string> gradients;  // definition -> id
    std::map<std::string, std::string> clips;      // clip shape -> id
    // The 256-pixel layer list is used, so SVG units equal the full design's units.
    for (const IconLayer& l : DescribeIcon(256)) {
        std::string paint = Hex(l.paint.c0);
        if (l.paint.kind != IconPaint::FLAT) {
            const IconPaint& p = l.paint;
            const std::string stops = "<stop offset=\"0\" stop-color=\"" + Hex(p.c0) + "\"/><stop offset=\"1\" stop-color=\"" +
                                      Hex(p.c1) + "\"/>";
            // The '@' stands in for the id. Keeping it in the map key lets identical gradients
            // match, and each new one is numbered g1, g2 and so on in the order layers first use
            // it.
            const std::string def =
                p.kind == IconPaint::LINEAR
                    ? "<linearGradient id=\"@\" gradientUnits=\"userSpaceOnUse\" x1=\"" + Num(p.p0.x) + "\" y1=\"" +
                          Num(p.p0.y) + "\" x2=\"" + Num(p.p1.x) + "\" y2=\"" + Num(p.p1.y) + "\">" + stops +
                          "</linearGradient>"
                    : "<radialGradient id=\"@\" gradientUnits=\"userSpaceOnUse\" cx=\"" + Num(p.p0.x) + "\" cy=\"" +
                          Num(p.p0.y) + "\" r=\"" + Num(p.p1.x) + "\">" + stops + "</radialGradient>";
            auto it = gradients.find(def);
            if (it == gradients.end()) {
                const std::string id = Id('g', gradients.size() + 1);
                it = gradients.emplace(def, id).first;
                std::string named = def;
                // Only the copy written into defs gets its real id.
                named.replace(named.find('@'), 1, id);
                defs += "    " + named + "\n";
            }
            paint = "url(#" + it->second + ")";
        }
        std::string extra;
        // An opacity attribute is added only when alpha is below 1.
        if (l.paint.alpha < 1) extra += " opacity=\"" + Num(l.paint.alpha) + "\"";
        if (l.clipped) {
            // A clip's key is its element with a black fill and no extras, so the same clip shape
            // shares one clipPath id.
            const std::string shape = Element(l.clip, "#000000", "");
            auto it = clips.find(shape);
            if (it == clips.end()) {
                it = clips.emplace(shape, Id('c', clips.size() + 1)).first;
                defs += "    <clipPath id=\"" + it->second + "\">" + shape + "</clipPath>\n";
            }
            // On a group, so that the clip is not turned with a rotated ellipse.
            body += "  <g clip-path=\"url(#" + it->second + ")\">" + Element(l.shape, paint, extra) + "</g>\n";
            continue;
        }
        // Unclipped layers are written directly, in layer order, so later layers paint over
        // earlier ones just as in the raster.
        body += "  " + Element(l.shape, paint, extra) + "\n";
    }
    // All definitions come before the body, which keeps every url(#id) reference pointing at an
    // element that is already defined.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
           "  <title>Tolvenar</title>\n"
           "  <defs>\n" + defs + "  </defs>\n" + body + "</svg>\n";
}

}  // namespace art
