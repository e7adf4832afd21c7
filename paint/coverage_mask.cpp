/*
 * Lends out a cairo context for drawing shapes, then copies the covered pixels to a canvas in one
 * colour.
 */
#include "coverage_mask.h"

#include <stdexcept>

namespace paint {

CoverageMask::CoverageMask(const Canvas& canvas)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_A8, canvas.width(), canvas.height())),
      context_(cairo_create(surface_)) {
    // A failed surface also puts the context made from it into an error state, so one check covers
    // both. The destructor does not run when a constructor throws, so both are released here.
    if (cairo_status(context_) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(context_);
        cairo_surface_destroy(surface_);
        throw std::runtime_error("cairo cannot make a drawing surface");
    }
    cairo_set_antialias(context_, CAIRO_ANTIALIAS_NONE);
    cairo_translate(context_, 0.5, 0.5);
    cairo_set_source_rgba(context_, 0, 0, 0, 1);
}

CoverageMask::~CoverageMask() {
    cairo_destroy(context_);
    cairo_surface_destroy(surface_);
}

// The canvas must be no larger than the one given to the constructor, because its size bounds the
// reads from the mask.
void CoverageMask::stampOnto(Canvas& canvas, Rgb colour) {
    // Finishes any pending drawing before the bytes are read directly.
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    // Without antialiasing the mask holds only 0 and 255.
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (data[y * stride + x] >= 128) canvas.set(x, y, colour);
}

}  // namespace paint
