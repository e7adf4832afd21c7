/*
 * Turns a Windows face name, weight and cell height into a sized FreeType face, and that face's
 * characters into coverage of one byte per pixel. A lookup first has fontconfig pick a font file,
 * then opens it at the wanted size. Matches, opened fonts and rendered glyphs are all kept, so the
 * costly work is done on first use. Even measuring text can fill a cache, and nothing here takes a
 * lock.
 */
#include "host/drawing/font_library.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <stdexcept>

namespace host {
namespace {

// Where Debian's fonts-wine puts the faces Wine offers Windows programs.
constexpr const char* wineFontFolder = "/usr/share/wine/fonts";

// Windows faces and the free faces drawn to the same metrics.
struct StandIns {
    const char* windowsFace;
    std::array<const char*, 3> families;
};
constexpr StandIns metricStandIns[] = {
    {"Arial", {"Liberation Sans", "Arimo", "Albany"}},
    {"Times New Roman", {"Liberation Serif", "Tinos", "Thorndale"}},
    {"Courier New", {"Liberation Mono", "Cousine", "Cumberland"}},
};

// Lengths must agree too, so a name does not match its own beginning.
bool sameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // The casts are needed because tolower is undefined for negative char values.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Tells whether text set in the found family keeps the widths of the face asked for. The table is
// read one way: Arial answered by Arimo is true, Arimo answered by Arial is false.
bool standsIn(const std::string& faceName, const std::string& family) {
    if (sameName(faceName, family)) return true;
    for (const StandIns& entry : metricStandIns) {
        if (!sameName(faceName, entry.windowsFace)) continue;
        for (const char* standIn : entry.families)
            if (sameName(family, standIn)) return true;
    }
    return false;
}

// FreeType's 26.6 numbers count 64ths of a pixel; adding 63 carries any part pixel up, so 640
// gives 10 and 641 gives 11.
int roundUp26_6(long value) { return static_cast<int>((value + 63) >> 6); }

}  // namespace

std::uint32_t windowsCodePoint(unsigned char byte) {
    // Code page 1252 differs from Latin-1 only in 0x80 to 0x9F.
    static constexpr std::array<std::uint16_t, 32> high = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    // Bytes outside that range are their own code points; 0x85 reads high[5] and gives 0x2026.
    return byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : byte;
}

// The face is owned only once construction succeeds: after a throw the destructor does not run,
// and the caller must release the face.
Font::Font(FT_Face face, int cellHeight) : face_(face) {
    if (FT_IS_SCALABLE(face_)) {
        // Windows asks for a cell height: ascent plus descent, no more.
        FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_CELL, 0, static_cast<FT_Long>(cellHeight) * 64, 0, 0};
        if (FT_Request_Size(face_, &request) != 0) throw std::runtime_error("FreeType cannot size the face");
    } else if (face_->num_fixed_sizes > 0) {
        // A bitmap face: the tallest strike that fits the cell, else the smallest.
        const auto height = [&](int i) { return static_cast<int>(face_->available_sizes[i].height); };
        // With strikes of 10, 13 and 16, a cell of 14 takes 13; a cell of 8 fits none, so the
        // second loop takes 10.
        int chosen = -1;
        for (int i = 0; i < face_->num_fixed_sizes; ++i)
            if (height(i) <= cellHeight && (chosen < 0 || height(i) > height(chosen))) chosen = i;
        if (chosen < 0) {
            chosen = 0;
            for (int i = 1; i < face_->num_fixed_sizes; ++i)
                if (height(i) < height(chosen)) chosen = i;
        }
        if (FT_Select_Size(face_, chosen) != 0) throw std::runtime_error("FreeType cannot select a strike");
    } else {
        throw std::runtime_error("the face has neither outlines nor strikes");
    }
    ascent_ = roundUp26_6(face_->size->metrics.ascender);
    // FreeType gives the descender as negative below the baseline, so the sign is turned to store
    // a positive depth.
    descent_ = roundUp26_6(-face_->size->metrics.descender);
}

Font::~Font() { FT_Done_Face(face_); }

// Low code points are answered through an array of pointers into the map, which spares the lookup.
const Font::Glyph& Font::glyph(std::uint32_t codePoint) {
    const bool first = codePoint < firstGlyphs_.size();
    if (first && firstGlyphs_[codePoint] != nullptr) return *firstGlyphs_[codePoint];
    if (const auto found = glyphs_.find(codePoint); found != glyphs_.end()) return found->second;
    Glyph& glyph = glyphs_[codePoint];  // the map's elements stay where they are
    if (first) firstGlyphs_[codePoint] = &glyph;
    // A character the face lacks gets index 0, its missing-glyph shape.
    const FT_UInt index = FT_Get_Char_Index(face_, codePoint);
    // The entry is already cached, so a glyph that fails to load keeps its defaults and is not
    // tried again.
    if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return glyph;
    // The slot belongs to the face and the next load overwrites it, so everything needed is copied
    // out.
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    // Rounds to the nearest pixel: 543 gives 8, 544 (8.5 pixels) gives 9.
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    glyph.coverage.assign(static_cast<std::size_t>(glyph.width) * glyph.rows, 0);
    for (int y = 0; y < glyph.rows; ++y) {
        // Rows lie pitch bytes apart, which may be more than the width fills.
        const unsigned char* row = bitmap.buffer + static_cast<long>(y) * bitmap.pitch;
        for (int x = 0; x < glyph.width; ++x) {
            // Mono rows hold eight pixels a byte, leftmost in the highest bit: x = 10 reads byte 1
            // shifted by 5.
            const bool on =
                bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x] >= 128;
            glyph.coverage[static_cast<std::size_t>(y) * glyph.width + x] = on ? 0xFF : 0;
        }
    }
    return glyph;
}

// Adds up whole-pixel advances without kerning, taking each byte as code page 1252.
int Font::advance(const std::string& text) {
    int width = 0;
    for (const char c : text) width += glyph(windowsCodePoint(static_cast<unsigned char>(c))).advance;
    return width;
}

FontLibrary& FontLibrary::shared() {
    static FontLibrary library;
    return library;
}

FontLibrary::FontLibrary() {
    if (FT_Init_FreeType(&freetype_) != 0) throw std::runtime_error("FreeType does not start");
    config_ = FcInitLoadConfigAndFonts();
    if (config_ == nullptr) throw std::runtime_error("fontconfig has no configuration");
    std::error_code error;
    // Passing an error code makes a folder that cannot be opened an empty loop, so the Wine faces
    // are optional.
    for (const auto& entry : std::filesystem::directory_iterator(wineFontFolder, error))
        if (entry.path().extension() == ".ttf")
            FcConfigAppFontAddFile(config_, reinterpret_cast<const FcChar8*>(entry.path().c_str()));
}

FontLibrary::~FontLibrary() {
    // Fonts go first: their destructors release faces, which must happen before FreeType itself
    // shuts down.
    fonts_.clear();
    FT_Done_FreeType(freetype_);
    FcConfigDestroy(config_);
}

// The answer may be a different family from the one asked for. Finding nothing is remembered as
// well.
std::optional<FaceMatch> FontLibrary::match(const std::string& faceName, int weight) {
    const auto key = std::make_tuple(faceName, weight);
    if (const auto found = matches_.find(key); found != matches_.end()) return found->second;
    std::optional<FaceMatch> result;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT,
                        FcWeightFromOpenType(std::clamp(weight > 0 ? weight : 400, 1, 1000)));
    // fontconfig expects both substitutions before a match.
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult outcome = FcResultNoMatch;
    FcPattern* found = FcFontMatch(config_, pattern, &outcome);
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    int index = 0;
    if (found != nullptr && FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(found, FC_FAMILY, 0, &family) == FcResultMatch) {
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        // Copied because the strings belong to the pattern destroyed below.
        const std::string familyName = reinterpret_cast<const char*>(family);
        result =
            FaceMatch{reinterpret_cast<const char*>(file), index, familyName, standsIn(faceName, familyName)};
    }
    if (found != nullptr) FcPatternDestroy(found);
    FcPatternDestroy(pattern);
    matches_[key] = result;
    return result;
}

// The library keeps ownership of the font it hands out.
FontLibrary::Lookup FontLibrary::font(const std::string& faceName, int weight, int cellHeight) {
    const std::optional<FaceMatch> face = match(faceName, weight);
    if (!face || cellHeight <= 0) return {};
    auto& slot = fonts_[std::make_tuple(face->file + '\n' + std::to_string(face->index), weight, cellHeight)];
    if (!slot) {
        FT_Face ftFace = nullptr;
        // The slot stays empty on failure, so the next lookup tries again.
        if (FT_New_Face(freetype_, face->file.c_str(), face->index, &ftFace) != 0) return {};
        try {
            slot = std::make_unique<Font>(ftFace, cellHeight);
        } catch (const std::runtime_error&) {
            FT_Done_Face(ftFace);
            return {};
        }
    }
    return Lookup{slot.get(), face->family, face->standsIn};
}

}  // namespace host
