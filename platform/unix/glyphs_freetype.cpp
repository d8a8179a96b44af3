// SPDX-License-Identifier: MIT
// The display font on Linux: the serif face UnGungseo (or any font with
// Hangul) found through fontconfig and rasterised by FreeType.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <string>

#include "glyph_source.h"

namespace {

constexpr const char* kDisplayFamily = "UnGungseo";
constexpr uint32_t kHangulGa = 0xAC00;  // a syllable every Korean font has

FT_Library library = nullptr;
FT_Face face = nullptr;

bool HasFamily(FcPattern* match, const char* family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; i++) {
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0) return true;
    }
    return false;
}

bool IsDisplayFamily(FcPattern* match) {
    return HasFamily(match, kDisplayFamily);
}

bool CoversHangul(FcPattern* match) {
    FcCharSet* chars = nullptr;
    return FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch && FcCharSetHasChar(chars, kHangulGa);
}

// The file and face index fontconfig picks for `query`, if `accept` likes it.
// fontconfig always answers with something (DejaVu for an unknown family), so
// the answer has to be checked.
bool MatchFont(FcConfig* config, const char* query, bool (*accept)(FcPattern*), std::string& file, int& index) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(query));
    if (pattern == nullptr) return false;
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    bool found = false;
    FcChar8* path = nullptr;
    if (match != nullptr && accept(match) && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        found = true;
    }
    if (match != nullptr) FcPatternDestroy(match);
    return found;
}

// The largest pixel size whose cell (ascent and descent each rounded up, as
// the hinted metrics are) fits the cell. UnGungseo's 970/250 per 1000 units
// give 24 pixels in 30: ascent 24, descent 6. Windows sizes by the OS/2 win metrics.
void ChooseSize(int cellHeight, int& pixels, int& ascent) {
    long asc = face->ascender;
    long desc = -face->descender;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        asc = os2->usWinAscent;
        desc = os2->usWinDescent;
    }
    const long em = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    for (pixels = cellHeight; pixels > 1; pixels--) {
        const long a = (pixels * asc + em - 1) / em;
        const long d = (pixels * desc + em - 1) / em;
        if (a + d <= cellHeight) break;
    }
    ascent = static_cast<int>((pixels * asc + em - 1) / em);
    if (ascent > cellHeight) ascent = cellHeight;
    if (ascent < 0) ascent = 0;
}

}  // namespace

bool OpenGlyphSource(int cellHeight, int* ascent) {
    // fontconfig is only needed to find the file; its configuration is
    // released again at once.
    std::string file;
    int index = 0;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return false;
    const bool found = MatchFont(config, kDisplayFamily, IsDisplayFamily, file, index) ||
                       MatchFont(config, ":lang=ko", CoversHangul, file, index);
    FcConfigDestroy(config);
    if (!found) return false;
    if (FT_Init_FreeType(&library) != 0) return false;
    if (FT_New_Face(library, file.c_str(), index, &face) != 0 || !FT_IS_SCALABLE(face) ||
        FT_Get_Char_Index(face, kHangulGa) == 0) {
        if (face != nullptr) FT_Done_Face(face);
        FT_Done_FreeType(library);
        face = nullptr;
        library = nullptr;
        return false;
    }
    int pixels;
    ChooseSize(cellHeight, pixels, *ascent);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
    return true;
}

bool RenderGlyph(uint32_t codePoint, GlyphImage* g, std::vector<uint8_t>& coverage) {
    *g = GlyphImage{};
    const FT_UInt index = FT_Get_Char_Index(face, codePoint);
    // Outlines only: some Korean faces carry 1-bit bitmap strikes.
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g->advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.width > 0 && bm.rows > 0) {
        g->left = slot->bitmap_left;
        g->top = slot->bitmap_top;
        g->width = static_cast<int32_t>(bm.width);
        g->height = static_cast<int32_t>(bm.rows);
        const int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
        const int grays = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
        for (int32_t r = 0; r < g->height; r++) {
            const unsigned char* row = bm.buffer + static_cast<size_t>(bm.pitch < 0 ? g->height - 1 - r : r) * pitch;
            for (int32_t c = 0; c < g->width; c++) coverage.push_back(static_cast<uint8_t>(row[c] * 255 / grays));
        }
    }
    return true;
}
