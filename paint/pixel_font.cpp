/*
 * Opens a bitmap font through FreeType and turns text into visits of its set pixels. Measuring ink
 * and drawing share that walk, so a measured box matches what is drawn. Positions are relative to
 * the pen on the baseline, with y growing downwards. Each glyph load reuses the face's single
 * slot, so even the const methods change shared state, and a glyph's data holds only until the
 * next load.
 */
#include "pixel_font.h"

#include <ft2build.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include FT_FREETYPE_H

namespace paint {
namespace {

std::runtime_error fontError(const std::filesystem::path& path, const std::string& what) {
    return std::runtime_error("font " + path.string() + ": " + what +
                              " (the misc-fixed fonts come with the Debian package xfonts-base)");
}

}  // namespace

// Owns the FreeType handles. The PixelFont constructor creates this before opening anything, so if
// it throws partway, the destructor here still runs and releases just what was opened.
struct PixelFont::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::filesystem::path path;

    ~Face() {
        // The face must go before its library, which would otherwise free it first.
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    FT_GlyphSlot glyph(char c) const {
        // The cast keeps bytes above 127 from becoming negative, and so huge character codes,
        // where char is signed. Text is taken byte by byte, not decoded as UTF-8.
        if (FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO))
            throw fontError(path, std::string("cannot render '") + c + "'");
        if (face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
            throw fontError(path, "is not a bitmap font");
        return face->glyph;
    }

    // Calls visit(x, y) for every set pixel of the text, pen starting at (0, 0)
    // on the baseline.
    void forEachPixel(std::string_view text, const std::function<void(int, int)>& visit) const {
        int pen = 0;
        for (char c : text) {
            const FT_GlyphSlot slot = glyph(c);
            const FT_Bitmap& bitmap = slot->bitmap;
            // Eight pixels share a byte, the leftmost in the top bit: column 10 is byte 1, mask
            // 0x80 >> 2 = 0x20. bitmap_top counts upwards from the baseline, so with a value of 7
            // the first row lands at y = -7.
            for (unsigned row = 0; row < bitmap.rows; ++row)
                for (unsigned column = 0; column < bitmap.width; ++column)
                    if (bitmap.buffer[row * bitmap.pitch + column / 8] & (0x80 >> (column % 8)))
                        visit(pen + slot->bitmap_left + static_cast<int>(column),
                              static_cast<int>(row) - slot->bitmap_top);
            // FreeType gives advances in 64ths of a pixel: 384 >> 6 = 6.
            pen += static_cast<int>(slot->advance.x >> 6);
        }
    }
};

PixelFont::PixelFont(const std::string& fileName) : face_(std::make_unique<Face>()) {
    face_->path = fontFolder / fileName;
    if (!std::filesystem::exists(face_->path)) throw fontError(face_->path, "is missing");
    if (FT_Init_FreeType(&face_->library)) throw fontError(face_->path, "FreeType does not start");
    if (FT_New_Face(face_->library, face_->path.c_str(), 0, &face_->face))
        throw fontError(face_->path, "cannot be read");
    if (face_->face->num_fixed_sizes < 1 || FT_Select_Size(face_->face, 0))
        throw fontError(face_->path, "has no bitmap size");
}

// Defaulted here rather than in the header because unique_ptr can delete a Face only where the
// type is complete.
PixelFont::~PixelFont() = default;
PixelFont::PixelFont(PixelFont&&) noexcept = default;
PixelFont& PixelFont::operator=(PixelFont&&) noexcept = default;

int PixelFont::ascent() const { return static_cast<int>(face_->face->size->metrics.ascender >> 6); }

// FreeType's descender is negative below the baseline: -128 >> 6 is -2, returned as 2.
int PixelFont::descent() const { return static_cast<int>(-(face_->face->size->metrics.descender >> 6)); }

int PixelFont::advance(std::string_view text) const {
    int pen = 0;
    for (char c : text) pen += static_cast<int>(face_->glyph(c)->advance.x >> 6);
    return pen;
}

InkBox PixelFont::ink(std::string_view text) const {
    bool any = false;
    int left = 0, top = 0, right = 0, bottom = 0;
    face_->forEachPixel(text, [&](int x, int y) {
        // The first pixel seeds the box; starting from zeros would always stretch it to the pen
        // origin.
        if (!any) {
            left = right = x;
            top = bottom = y;
            any = true;
        }
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    });
    if (!any) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

void PixelFont::draw(Canvas& canvas, int x, int baseline, std::string_view text, Rgb colour) const {
    face_->forEachPixel(text, [&](int px, int py) { canvas.set(x + px, baseline + py, colour); });
}

void PixelFont::drawCentred(Canvas& canvas, int x, int y, int width, int height, std::string_view text,
                            Rgb colour) const {
    const InkBox box = ink(text);
    if (box.empty()) return;
    // Subtracting box.left turns the ink's column into the pen's. With x = 0, width 20 and ink 7
    // wide starting at column 1, the ink begins at 13 / 2 = 6 and the pen at 5.
    const int left = x + (width - box.width) / 2 - box.left;
    const int baseline = y + (height - box.height) / 2 - box.top;
    draw(canvas, left, baseline, text, colour);
}

}  // namespace paint
