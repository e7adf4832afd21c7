// Shapes are rasterised by cairo, without antialiasing, into a one-channel
// mask the size of the canvas; the covered pixels are then set to one exact
// colour. So a pixel is either the shape's colour or left as it was, and a
// picture never gains blended colours that would crowd its palette.
#pragma once

#include <cairo.h>

#include "paint_canvas.h"

namespace paint {

class CoverageMask {
public:
    explicit CoverageMask(const Canvas& canvas);
    ~CoverageMask();
    CoverageMask(const CoverageMask&) = delete;
    CoverageMask& operator=(const CoverageMask&) = delete;

    // A context whose origin is the centre of pixel (0, 0), so integer
    // coordinates name pixel centres, as everywhere in the painting library.
    cairo_t* context() { return context_; }

    // Sets every pixel that the shapes drawn so far cover.
    void stampOnto(Canvas& canvas, Rgb colour);

private:
    cairo_surface_t* surface_;
    cairo_t* context_;
};

}  // namespace paint
