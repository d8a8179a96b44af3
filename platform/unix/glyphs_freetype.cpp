// SPDX-License-Identifier: MIT
// The display font on Linux: the serif face UnGungseo (or any font with
// Hangul) found through fontconfig and rasterised by FreeType. A character
// it lacks comes from the system's other faces, in fontconfig's order; with
// no Korean face at all the default face draws what it can.
//
// Starting fontconfig costs more than the rest of the first frame, so the
// file fonts-unfonts-core installs (the file fontconfig picks for UnGungseo)
// is opened directly when it is there and is UnGungseo; fontconfig is then
// asked only when a character is missing from it. A configuration of the
// player's own (FONTCONFIG_FILE or FONTCONFIG_PATH) is always asked.
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cstdlib>
#include <string>
#include <vector>

#include "glyph_source.h"

namespace {

constexpr const char* kDisplayFamily = "UnGungseo";
constexpr const char* kDisplayFile = "/usr/share/fonts/truetype/unfonts-core/UnGungseo.ttf";
constexpr uint32_t kHangulGa = 0xAC00;  // a syllable every Korean font has
// Faces asked about a character the display font lacks; fontconfig's sorted
// list, trimmed to those that add characters, is short on any system.
constexpr size_t kMaxOtherFaces = 16;

struct Face {
    std::string file;
    int index = 0;
    bool tried = false;     // opened, or found unusable
    FT_Face face = nullptr;
};

FT_Library library = nullptr;
Face primary;
std::vector<Face> others;
bool othersKnown = false;  // `others` asked of fontconfig
int cell = 0;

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

FcPattern* Query(FcConfig* config, const char* query) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(query));
    if (pattern == nullptr) return nullptr;
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

// The file and face index fontconfig picks for `query`, if `accept` likes it.
// fontconfig always answers with something (DejaVu for an unknown family), so
// the answer has to be checked.
bool MatchFont(FcConfig* config, const char* query, bool (*accept)(FcPattern*), Face& out) {
    FcPattern* pattern = Query(config, query);
    if (pattern == nullptr) return false;
    FcResult result;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    bool found = false;
    FcChar8* path = nullptr;
    if (match != nullptr && accept(match) && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        out.file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &out.index) != FcResultMatch) out.index = 0;
        found = true;
    }
    if (match != nullptr) FcPatternDestroy(match);
    return found;
}

// The outline faces fontconfig would use for ordinary text, best first
// (the default face, DejaVu Sans on most systems, leads), without `skip`.
std::vector<Face> SortedFaces(FcConfig* config, const Face& skip) {
    std::vector<Face> faces;
    FcPattern* pattern = Query(config, "sans-serif");
    if (pattern == nullptr) return faces;
    FcResult result;
    FcFontSet* set = FcFontSort(config, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    if (set == nullptr) return faces;
    for (int i = 0; i < set->nfont && faces.size() < kMaxOtherFaces; i++) {
        FcBool outline = FcFalse;
        FcChar8* path = nullptr;
        if (FcPatternGetBool(set->fonts[i], FC_OUTLINE, 0, &outline) != FcResultMatch || !outline ||
            FcPatternGetString(set->fonts[i], FC_FILE, 0, &path) != FcResultMatch) {
            continue;
        }
        Face f;
        f.file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &f.index) != FcResultMatch) f.index = 0;
        if (f.file == skip.file && f.index == skip.index) continue;
        faces.push_back(f);
    }
    FcFontSetDestroy(set);
    return faces;
}

// The largest pixel size whose cell (ascent and descent each rounded up, as
// the hinted metrics are) fits the cell. UnGungseo's 970/250 per 1000 units
// give 24 pixels in 30: ascent 24, descent 6. Windows sizes by the OS/2 win metrics.
void ChooseSize(FT_Face face, int cellHeight, int& pixels, int& ascent) {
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

// The font file read with pread as FreeType asks, not mapped: a mapped
// file's pages that the glyphs touched (about 1 MB of UnGungseo's) would
// stay in the program's resident memory for as long as it runs.
unsigned long ReadFont(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    const int fd = stream->descriptor.value;
    unsigned long done = 0;
    while (done < count) {
        const ssize_t n = pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (n <= 0) break;
        done += static_cast<unsigned long>(n);
    }
    // A call that reads nothing is a seek, which fails with a non-zero answer.
    return count == 0 ? (offset > stream->size ? 1 : 0) : done;
}

void CloseFont(FT_Stream stream) {
    close(stream->descriptor.value);
    delete stream;
}

FT_Error OpenFace(const Face& f, FT_Face* face) {
    const int fd = open(f.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FT_Err_Cannot_Open_Resource;
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size <= 0) {
        close(fd);
        return FT_Err_Cannot_Open_Resource;
    }
    FT_Stream stream = new FT_StreamRec{};
    stream->descriptor.value = fd;
    stream->size = static_cast<unsigned long>(st.st_size);
    stream->read = ReadFont;
    stream->close = CloseFont;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    // FreeType closes the stream (CloseFont) with the face, or when opening fails.
    return FT_Open_Face(library, &args, f.index, face);
}

// Opens the face once, sized for the cell; false when it cannot serve.
bool Open(Face& f, int* ascent) {
    if (f.tried) return f.face != nullptr;
    f.tried = true;
    if (OpenFace(f, &f.face) != 0) {
        f.face = nullptr;
        return false;
    }
    if (!FT_IS_SCALABLE(f.face)) {
        FT_Done_Face(f.face);
        f.face = nullptr;
        return false;
    }
    int pixels;
    int a;
    ChooseSize(f.face, cell, pixels, a);
    FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(pixels));
    if (ascent != nullptr) *ascent = a;
    return true;
}

void Close(Face& f) {
    if (f.face != nullptr) FT_Done_Face(f.face);
    f = Face{};
}

bool Render(FT_Face face, FT_UInt index, GlyphImage* g, std::vector<uint8_t>& coverage) {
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

// The faces behind the display font, asked of fontconfig the first time
// one is needed.
void KnowOthers() {
    if (othersKnown) return;
    othersKnown = true;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return;
    others = SortedFaces(config, primary);
    FcConfigDestroy(config);
}

bool OwnFontConfiguration() {
    const char* file = std::getenv("FONTCONFIG_FILE");
    const char* path = std::getenv("FONTCONFIG_PATH");
    return (file != nullptr && *file != '\0') || (path != nullptr && *path != '\0');
}

// The installed UnGungseo opened without fontconfig; false (and nothing kept
// open) when it is not there or is not the face it should be.
bool OpenKnownDisplayFont(int* ascent) {
    primary = Face{};
    primary.file = kDisplayFile;
    int a = 0;
    if (!Open(primary, &a)) {
        primary = Face{};
        return false;
    }
    const char* name = primary.face->family_name;
    if (name == nullptr || FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(name),
                                              reinterpret_cast<const FcChar8*>(kDisplayFamily)) != 0 ||
        FT_Get_Char_Index(primary.face, kHangulGa) == 0) {
        Close(primary);
        return false;
    }
    *ascent = a;
    return true;
}

}  // namespace

GlyphFaces OpenGlyphSource(int cellHeight, int* ascent, std::string* family) {
    cell = cellHeight;
    if (!OwnFontConfiguration()) {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            return GlyphFaces::None;
        }
        if (OpenKnownDisplayFont(ascent)) {
            othersKnown = false;
            others.clear();
            if (family != nullptr) *family = primary.face->family_name;
            return GlyphFaces::Display;
        }
        FT_Done_FreeType(library);
        library = nullptr;
    }
    // fontconfig is only needed to find the files; its configuration is
    // released again at once.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return GlyphFaces::None;
    Face display;
    const bool korean = MatchFont(config, kDisplayFamily, IsDisplayFamily, display) ||
                        MatchFont(config, ":lang=ko", CoversHangul, display);
    others = SortedFaces(config, display);
    othersKnown = true;
    FcConfigDestroy(config);
    if (FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        others.clear();
        return GlyphFaces::None;
    }
    GlyphFaces found = GlyphFaces::None;
    primary = display;
    if (korean && Open(primary, ascent) && FT_Get_Char_Index(primary.face, kHangulGa) != 0) {
        found = GlyphFaces::Display;
    } else {
        // The default face leads the sorted list; the first that opens draws.
        Close(primary);
        for (size_t i = 0; i < others.size() && found == GlyphFaces::None; i++) {
            if (Open(others[i], ascent)) {
                primary = others[i];
                others.erase(others.begin() + static_cast<std::ptrdiff_t>(i));
                found = GlyphFaces::NoHangul;
            }
        }
    }
    if (found == GlyphFaces::None) {
        for (Face& f : others) Close(f);
        others.clear();
        FT_Done_FreeType(library);
        library = nullptr;
        return found;
    }
    if (family != nullptr) *family = primary.face->family_name != nullptr ? primary.face->family_name : primary.file;
    return found;
}

bool RenderGlyph(uint32_t codePoint, GlyphImage* g, std::vector<uint8_t>& coverage) {
    *g = GlyphImage{};
    if (primary.face == nullptr) return false;
    FT_UInt index = FT_Get_Char_Index(primary.face, codePoint);
    if (index != 0) return Render(primary.face, index, g, coverage);
    KnowOthers();
    for (Face& f : others) {
        if (!Open(f, nullptr)) continue;
        index = FT_Get_Char_Index(f.face, codePoint);
        if (index != 0) return Render(f.face, index, g, coverage);
    }
    return false;
}
