// SPDX-License-Identifier: MIT
// The display font on Windows: the serif face UnGungseo, else GungSuh, else
// another face with Hangul, rasterised by GDI into grey levels. GDI quietly
// substitutes a face it does not have, so what it selected is checked.
#include <windows.h>

#include <cstring>
#include <cwchar>

#include "glyph_source.h"

namespace {

constexpr wchar_t kHangulGa = 0xAC00;  // a syllable every Korean font has

// In order of preference: the game's face, the Windows serif it stands in
// for (under its Korean and its English name), then faces most Korean
// systems have, and the one Linux systems (and so Wine) often have.
const wchar_t* const kFaces[] = {
    L"UnGungseo", L"\uAD81\uC11C", L"GungSuh", L"Batang", L"Gulim", L"Malgun Gothic", L"NanumGothic",
};

HDC dc = nullptr;
HFONT font = nullptr;

HFONT MakeFont(const wchar_t* face, int height) {
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face);
}

// Selects `f` into the context if GDI really gave the face asked for and it
// draws Hangul; otherwise deletes it.
bool Accept(HFONT f, const wchar_t* face) {
    if (f == nullptr) return false;
    HGDIOBJ old = SelectObject(dc, f);
    wchar_t got[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, got);
    WORD glyph = 0xFFFF;
    const bool ok = _wcsicmp(got, face) == 0 &&
                    GetGlyphIndicesW(dc, &kHangulGa, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == 1 && glyph != 0xFFFF;
    if (!ok) {
        SelectObject(dc, old);
        DeleteObject(f);
    }
    return ok;
}

// Any installed family that declares the Hangul character set.
int CALLBACK RememberHangulFace(const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM found) {
    if ((type & TRUETYPE_FONTTYPE) == 0 || lf->lfFaceName[0] == L'@') return 1;  // '@': the vertical variant
    wcsncpy(reinterpret_cast<wchar_t*>(found), lf->lfFaceName, LF_FACESIZE - 1);
    return 0;
}

bool FindFace(wchar_t* face) {
    for (const wchar_t* f : kFaces) {
        if (Accept(MakeFont(f, -100), f)) {
            wcsncpy(face, f, LF_FACESIZE - 1);
            return true;
        }
    }
    LOGFONTW query = {};
    query.lfCharSet = HANGEUL_CHARSET;
    wchar_t found[LF_FACESIZE] = {};
    EnumFontFamiliesExW(dc, &query, RememberHangulFace, reinterpret_cast<LPARAM>(found), 0);
    if (found[0] != L'\0' && Accept(MakeFont(found, -100), found)) {
        wcsncpy(face, found, LF_FACESIZE - 1);
        return true;
    }
    return false;
}

// The face's ascent and descent in font units (the win metrics, which is
// what GDI's cell is made of), read at a size of one pixel per unit.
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

}  // namespace

bool OpenGlyphSource(int cellHeight, int* ascent) {
    dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) return false;
    HGDIOBJ stock = GetCurrentObject(dc, OBJ_FONT);
    wchar_t face[LF_FACESIZE] = {};
    long em = 0;
    long asc = 0;
    long desc = 0;
    const bool found = FindFace(face);
    HGDIOBJ probe = GetCurrentObject(dc, OBJ_FONT);  // the face found, at a trial size
    if (found && FontUnits(face, &em, &asc, &desc)) {
        // The largest pixel size whose cell (ascent and descent each rounded
        // up) fits, as on Linux: UnGungseo's 970/250 per 1000 units give 24 in 30.
        int pixels = cellHeight;
        for (; pixels > 1; pixels--) {
            if ((pixels * asc + em - 1) / em + (pixels * desc + em - 1) / em <= cellHeight) break;
        }
        const int a = static_cast<int>((pixels * asc + em - 1) / em);
        *ascent = a > cellHeight ? cellHeight : a < 0 ? 0 : a;
        font = MakeFont(face, -pixels);
    }
    SelectObject(dc, font != nullptr ? static_cast<HGDIOBJ>(font) : stock);
    if (found) DeleteObject(probe);
    if (font == nullptr) {
        DeleteDC(dc);
        dc = nullptr;
        return false;
    }
    return true;
}

bool RenderGlyph(uint32_t codePoint, GlyphImage* g, std::vector<uint8_t>& coverage) {
    *g = GlyphImage{};
    if (dc == nullptr || codePoint > 0xFFFF) return false;
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS m;
    const UINT ch = codePoint;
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
