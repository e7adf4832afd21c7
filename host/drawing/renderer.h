// The host's drawing: at each drawElements it paints the elements that the
// drawing draws (reachable, Hidden clear), in tree order, each over what
// came before, onto a canvas of the background's size; on request a larger
// canvas also shows what lies outside the background and outlines the
// mouse areas.
//
// Two canvases take turns: the last picture stays whole while the next is
// drawn into the other. Each canvas keeps the items that it shows, and a
// drawing repaints only the rows and columns where those differ from the
// new items: there it paints everything that reaches them, in tree order,
// so the canvas ends as a whole drawing would leave it, pixel for pixel.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "host/drawing/canvas.h"
#include "host/drawing/damage.h"
#include "host/drawing/drawn_item.h"
#include "host/drawing/element_drawing.h"
#include "host/drawing/font_library.h"
#include "host/drawing/picture_images.h"
#include "host/panel/panel.h"

namespace host {

struct RenderOptions {
    bool outside = false;        // a canvas that holds every element and mouse area
    bool repaintChanges = true;  // false: every drawing paints the whole canvas
};

// What the drawings so far have painted.
struct PaintCounts {
    long long drawings = 0;
    long long wholeDrawings = 0;  // painted in full
    long long paintedPixels = 0;
    long long canvasPixels = 0;  // the canvases' pixels, drawing by drawing
};

// Outside the background, where the panel around the gauge would be.
inline constexpr Colour panelColour{40, 44, 52};
inline constexpr Colour mouseAreaColour{255, 0, 255};

class Renderer : public TreeDrawer {
public:
    explicit Renderer(RenderOptions options = {}) : options_(options) {}

    void drawTree(Panel& panel) override;
    // The picture of the last drawing; throws std::logic_error before the first.
    const Canvas& canvas() const;
    bool hasDrawn() const { return last_.canvas.has_value(); }
    // The next drawing paints the whole canvas, as when the canvas may no
    // longer hold what it was drawn with.
    void invalidate();
    const PaintCounts& paintCounts() const { return counts_; }

private:
    // A canvas and the items it shows; `known` is false while they may
    // not be what it shows.
    struct Drawing {
        std::optional<Canvas> canvas;
        DrawnItems items;
        bool known = false;
    };
    void collectItems(Panel& panel, const Canvas& canvas);
    bool addElement(Panel& panel, std::size_t index, const Canvas& canvas, DrawnItem& item);
    bool addString(Panel& panel, std::size_t index, const Canvas& canvas, DrawnItem& item);
    void addOutlines(const Panel& panel, const Canvas& canvas);
    void paint(Canvas& canvas, const Panel& panel, const RowSpans& part, const PictureRuns* first,
               const Canvas* base, const DrawnItem* from, const DrawnItem* to);
    void paintItems(Canvas& canvas, const RowSpans& part, const DrawnItem* from, const DrawnItem* to);
    std::size_t layered(const Panel& panel, const Canvas& canvas, const PictureRuns* first,
                        long long damaged);
    void warnOnce(Panel& panel, const std::string& warning);
    const PictureRuns* firstFillsCanvas(const Panel& panel);
    struct FontChoice {
        std::string face;
        int weight = 0;
        int height = 0;
        FontLibrary::Lookup lookup;
    };
    const FontLibrary::Lookup& fontFor(Panel& panel, std::size_t index);

    RenderOptions options_;
    PictureImages images_;
    std::uint64_t imagesOf_ = 0;  // the serial of the panel they belong to
    std::set<std::string> warned_;
    // Each string element's font as last looked up: its face, weight and
    // height rarely change, and the lookup warns only the first time.
    std::map<std::size_t, FontChoice> fonts_;
    // The last picture, and the one before it, which the next drawing
    // repaints where its items differ.
    Drawing last_;
    Drawing spare_;
    DrawnItems next_;  // the items of the drawing under way
    // The leading items that are plain pictures (the background and the
    // layers over it), painted once onto a canvas of their own while they
    // stay the same: a repaint copies them from there instead of painting
    // them again.
    struct Layers {
        std::optional<Canvas> canvas;
        DrawnItems items;  // those it holds; none while it holds nothing
        // The pixels repainted since the drawings began with these pictures.
        long long steady = 0;
    };
    Layers layers_;
    Damage damage_;
    PaintCounts counts_;
};

// The gauge rectangle that a canvas with the outside shown covers: the
// background, every element at any of its pictures and angles, and every
// mouse area, within a limit of 4096 pixels a side around the background.
Bounds outsideBounds(const Panel& panel);

// Runs nothing: draws the panel's tree as its last drawing left it.
Canvas render(Panel& panel, RenderOptions options = {});

}  // namespace host
