// The faces that string elements name by their Windows face names, found
// through fontconfig and rastered by FreeType. "Arial" is answered by a
// metric-compatible face (Liberation Sans); Wine's TrueType faces, among
// them "Small Fonts", are added to the search. A face that cannot be found
// falls back to fontconfig's best match, which the lookup reports.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
typedef struct _FcConfig FcConfig;

namespace host {

// One face at one size. Glyphs are one bit deep, as an 8-bit panel draws
// text: every pixel is either the text colour or left alone.
class Font {
public:
    struct Glyph {
        int left = 0;  // from the pen position to the bitmap's left column
        int top = 0;   // from the baseline up to the bitmap's top row
        int width = 0;
        int rows = 0;
        int advance = 0;
        std::vector<std::uint8_t> coverage;  // width * rows, 0 or 255
    };

    Font(FT_Face face, int cellHeight);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    int cellHeight() const { return ascent_ + descent_; }
    const Glyph& glyph(std::uint32_t codePoint);
    int advance(const std::string& text);  // text in the Windows code page

private:
    FT_Face face_;
    int ascent_ = 0;
    int descent_ = 0;
    std::map<std::uint32_t, Glyph> glyphs_;
    // The glyphs of the first 256 code points once loaded, without a search:
    // nearly every text is made of them.
    std::array<const Glyph*, 256> firstGlyphs_{};
};

// Bytes of the Windows default character set (code page 1252) as Unicode.
std::uint32_t windowsCodePoint(unsigned char byte);

struct FaceMatch {
    std::string file;
    int index = 0;
    std::string family;
    bool standsIn = false;  // the face named, or one with the same metrics
};

class FontLibrary {
public:
    // One library for the process: fontconfig's set-up is slow.
    static FontLibrary& shared();
    ~FontLibrary();

    // The face for a Windows face name and weight; nothing when no face at
    // all is installed.
    std::optional<FaceMatch> match(const std::string& faceName, int weight);

    struct Lookup {
        Font* font = nullptr;  // null when no face is installed
        std::string family;    // the family that draws
        bool standsIn = false;
    };
    // The font for a string element: face name, weight, and the box height
    // as the Windows cell height (ascent plus descent).
    Lookup font(const std::string& faceName, int weight, int cellHeight);

private:
    FontLibrary();
    FcConfig* config_ = nullptr;
    FT_Library freetype_ = nullptr;
    std::map<std::tuple<std::string, int>, std::optional<FaceMatch>> matches_;
    std::map<std::tuple<std::string, int, int>, std::unique_ptr<Font>> fonts_;
};

}  // namespace host
