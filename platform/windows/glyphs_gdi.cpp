// SPDX-License-Identifier: MIT
// The display font on Windows: the serif face UnGungseo, else GungSuh, else
// another face with Hangul, rasterised by GDI into grey levels. GDI quietly
// substitutes a face it does not have, so what it selected is checked. A
// character the face lacks comes from the first of the others that has it;
// with no Korean face at all a common Latin face draws what it can.
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "glyph_source.h"

namespace {

constexpr wchar_t kHangulGa = 0xAC00;  // a syllable every Korean font has

// In order of preference: the game's face, the Windows serif it stands in
// for (under its Korean and its English name), then faces most Korean
// systems have, and the one Linux systems (and so Wine) often have.
const wchar_t* const kFaces[] = {
    L"UnGungseo", L"\uAD81\uC11C", L"GungSuh", L"Batang", L"Gulim", L"Malgun Gothic", L"NanumGothic",
};
// Without any of those: faces every Windows has, and Wine's own.
const wchar_t* const kLatinFaces[] = {L"Segoe UI", L"Tahoma", L"Arial", L"Microsoft Sans Serif", L"DejaVu Sans"};

struct Face {
    wchar_t name[LF_FACESIZE];
    bool tried;   // sized, or found missing
    HFONT font;   // at the cell's size
};
constexpr int kMaxFaces = 16;
Face faces[kMaxFaces];  // [0] draws; the rest stand in for what it lacks
int faceCount = 0;
int cell = 0;

HDC dc = nullptr;

HFONT MakeFont(const wchar_t* face, int height) {
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face);
}

// Selects `f` into the context if GDI really gave the face asked for (and,
// when asked, it draws Hangul); otherwise deletes it.
bool Accept(HFONT f, const wchar_t* face, bool needHangul) {
    if (f == nullptr) return false;
    HGDIOBJ old = SelectObject(dc, f);
    wchar_t got[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, got);
    WORD glyph = 0xFFFF;
    const bool ok = _wcsicmp(got, face) == 0 &&
                    (!needHangul || (GetGlyphIndicesW(dc, &kHangulGa, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == 1 &&
                                     glyph != 0xFFFF));
    if (!ok) {
        SelectObject(dc, old);
        DeleteObject(f);
    }
    return ok;
}

// Whether GDI has the face with Hangul; nothing stays selected.
bool HasHangulFace(const wchar_t* face) {
    HGDIOBJ before = GetCurrentObject(dc, OBJ_FONT);
    if (!Accept(MakeFont(face, -100), face, true)) return false;
    HGDIOBJ probe = SelectObject(dc, before);
    DeleteObject(probe);
    return true;
}

// Any installed family that declares the Hangul character set.
int CALLBACK RememberHangulFace(const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM found) {
    if ((type & TRUETYPE_FONTTYPE) == 0 || lf->lfFaceName[0] == L'@') return 1;  // '@': the vertical variant
    wcsncpy(reinterpret_cast<wchar_t*>(found), lf->lfFaceName, LF_FACESIZE - 1);
    return 0;
}

bool FindFace(wchar_t* face) {
    for (const wchar_t* f : kFaces) {
        if (HasHangulFace(f)) {
            wcsncpy(face, f, LF_FACESIZE - 1);
            return true;
        }
    }
    LOGFONTW query = {};
    query.lfCharSet = HANGEUL_CHARSET;
    wchar_t found[LF_FACESIZE] = {};
    EnumFontFamiliesExW(dc, &query, RememberHangulFace, reinterpret_cast<LPARAM>(found), 0);
    if (found[0] != L'\0' && HasHangulFace(found)) {
        wcsncpy(face, found, LF_FACESIZE - 1);
        return true;
    }
    return false;
}

// The face's ascent and descent in font units (the win metrics, which is
// what GDI's cell is made of), read at a size of one pixel per unit. The face
// is the one selected.
bool FontUnits(const wchar_t* face, long* em, long* ascent, long* descent) {
    OUTLINETEXTMETRICW metrics;
    if (GetOutlineTextMetricsW(dc, sizeof metrics, &metrics) == 0 || metrics.otmEMSquare == 0) return false;
    *em = static_cast<long>(metrics.otmEMSquare);
    HFONT units = MakeFont(face, -static_cast<int>(*em));
    if (units == nullptr) return false;
    HGDIOBJ old = SelectObject(dc, units);
    TEXTMETRICW tm;
    const bool ok = GetTextMetricsW(dc, &tm) != 0;
    SelectObject(dc, old);
    DeleteObject(units);
    *ascent = tm.tmAscent;
    *descent = tm.tmDescent;
    return ok && tm.tmAscent + tm.tmDescent > 0;
}

// The face at the largest pixel size whose cell (ascent and descent each
// rounded up) fits, as on Linux: UnGungseo's 970/250 per 1000 units give 24
// in 30. Null when GDI does not have it.
HFONT SizedFont(const wchar_t* face, bool needHangul, int* ascent) {
    HGDIOBJ before = GetCurrentObject(dc, OBJ_FONT);
    if (!Accept(MakeFont(face, -100), face, needHangul)) return nullptr;
    HGDIOBJ probe = GetCurrentObject(dc, OBJ_FONT);  // the face at a trial size
    long em = 0;
    long asc = 0;
    long desc = 0;
    HFONT sized = nullptr;
    if (FontUnits(face, &em, &asc, &desc)) {
        int pixels = cell;
        for (; pixels > 1; pixels--) {
            if ((pixels * asc + em - 1) / em + (pixels * desc + em - 1) / em <= cell) break;
        }
        const int a = static_cast<int>((pixels * asc + em - 1) / em);
        if (ascent != nullptr) *ascent = a > cell ? cell : a < 0 ? 0 : a;
        sized = MakeFont(face, -pixels);
    }
    SelectObject(dc, before);
    DeleteObject(probe);
    return sized;
}

void AddFace(const wchar_t* name) {
    if (faceCount >= kMaxFaces) return;
    for (int i = 0; i < faceCount; i++) {
        if (_wcsicmp(faces[i].name, name) == 0) return;
    }
    Face& f = faces[faceCount++];
    f = Face{};
    wcsncpy(f.name, name, LF_FACESIZE - 1);
}

// True when the selected font has a glyph of its own for `c`.
bool Has(wchar_t c) {
    WORD glyph = 0xFFFF;
    return GetGlyphIndicesW(dc, &c, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == 1 && glyph != 0xFFFF;
}

bool Render(UINT ch, GlyphImage* g, std::vector<uint8_t>& coverage) {
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS m;
    const DWORD size = GetGlyphOutlineW(dc, ch, GGO_GRAY8_BITMAP, &m, 0, nullptr, &identity);
    if (size == GDI_ERROR) return false;
    g->advance = m.gmCellIncX;
    if (size == 0) return true;  // a blank such as the space: an advance, no ink
    std::vector<uint8_t> bits(size);
    if (GetGlyphOutlineW(dc, ch, GGO_GRAY8_BITMAP, &m, size, bits.data(), &identity) == GDI_ERROR) return false;
    g->left = m.gmptGlyphOrigin.x;
    g->top = m.gmptGlyphOrigin.y;
    g->width = static_cast<int32_t>(m.gmBlackBoxX);
    g->height = static_cast<int32_t>(m.gmBlackBoxY);
    // Rows are padded to whole 32-bit words; levels run from 0 to 64.
    const size_t pitch = (static_cast<size_t>(g->width) + 3) & ~size_t{3};
    if (pitch * static_cast<size_t>(g->height) > bits.size()) return false;
    for (int32_t r = 0; r < g->height; r++) {
        const uint8_t* row = bits.data() + static_cast<size_t>(r) * pitch;
        for (int32_t c = 0; c < g->width; c++) {
            const unsigned level = row[c] > 64 ? 64 : row[c];
            coverage.push_back(static_cast<uint8_t>((level * 255 + 32) / 64));
        }
    }
    return true;
}

}  // namespace

GlyphFaces OpenGlyphSource(int cellHeight, int* ascent, std::string* family) {
    dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) return GlyphFaces::None;
    cell = cellHeight;
    wchar_t face[LF_FACESIZE] = {};
    GlyphFaces found = GlyphFaces::None;
    HFONT font = nullptr;
    if (FindFace(face) && (font = SizedFont(face, true, ascent)) != nullptr) {
        found = GlyphFaces::Display;
    } else {
        for (const wchar_t* f : kLatinFaces) {
            if ((font = SizedFont(f, false, ascent)) != nullptr) {
                wcsncpy(face, f, LF_FACESIZE - 1);
                found = GlyphFaces::NoHangul;
                break;
            }
        }
    }
    if (found == GlyphFaces::None) {
        DeleteDC(dc);
        dc = nullptr;
        return found;
    }
    AddFace(face);
    faces[0].tried = true;
    faces[0].font = font;
    for (const wchar_t* f : kFaces) AddFace(f);
    for (const wchar_t* f : kLatinFaces) AddFace(f);
    SelectObject(dc, font);
    if (family != nullptr) {
        char name[4 * LF_FACESIZE] = {};
        WideCharToMultiByte(CP_UTF8, 0, face, -1, name, sizeof name, nullptr, nullptr);
        *family = name;
    }
    return found;
}

bool RenderGlyph(uint32_t codePoint, GlyphImage* g, std::vector<uint8_t>& coverage) {
    *g = GlyphImage{};
    if (dc == nullptr || codePoint > 0xFFFF) return false;
    const wchar_t c = static_cast<wchar_t>(codePoint);
    if (Has(c)) return Render(codePoint, g, coverage);
    bool drawn = false;
    for (int i = 1; i < faceCount && !drawn; i++) {
        Face& f = faces[i];
        if (!f.tried) {
            f.tried = true;
            f.font = SizedFont(f.name, false, nullptr);
        }
        if (f.font == nullptr) continue;
        SelectObject(dc, f.font);
        if (Has(c)) drawn = Render(codePoint, g, coverage);
        if (!drawn) *g = GlyphImage{};
    }
    SelectObject(dc, faces[0].font);
    return drawn;
}
