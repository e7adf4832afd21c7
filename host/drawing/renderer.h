// The host's drawing: it paints a described frame's elements that the
// drawing draws (reachable, Hidden clear), in tree order, each over what
// came before, onto a canvas of the background's size; on request a larger
// canvas also shows what lies outside the background and outlines the
// mouse areas. Attached to a panel, it describes the panel at each
// drawElements and draws that.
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
#include <vector>

#include "host/description/frame_description.h"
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

    // Describes the panel and draws that, with the panel's pictures
    // described anew for each new panel; its warnings go to the panel.
    void drawTree(Panel& panel) override;

    // The pictures the frames drawn from now on name, by id; the next
    // drawing paints the whole canvas.
    void usePictures(PictureSet pictures);
    const PictureSet& pictures() const { return pictures_; }
    // Draws a frame as the readers or describeDrawing leave it (throws
    // std::invalid_argument for one whose drawn elements are not in tree
    // order within its elements). A picture id not in the set draws
    // nothing.
    void draw(const FrameDescription& frame);
    // What the drawings since the last call noticed and carried on with
    // (a missing font, an angle that is no number), each only once in the
    // renderer's life; drawTree hands them to the panel instead.
    std::vector<std::string> takeWarnings();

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
    void collectItems(const FrameDescription& frame, const Canvas& canvas);
    bool addElement(const FrameDescription& frame, std::size_t index, const Canvas& canvas, DrawnItem& item);
    bool addString(const FrameDescription& frame, std::size_t index, const Canvas& canvas, DrawnItem& item);
    void addOutlines(const FrameDescription& frame, const Canvas& canvas);
    void paint(Canvas& canvas, const FrameDescription& frame, const RowSpans& part, const PictureRuns* first,
               const Canvas* base, const DrawnItem* from, const DrawnItem* to);
    void paintItems(Canvas& canvas, const RowSpans& part, const DrawnItem* from, const DrawnItem* to);
    std::size_t layered(const FrameDescription& frame, const Canvas& canvas, const PictureRuns* first,
                        long long damaged);
    void warnOnce(const std::string& warning);
    const PictureRuns* firstFillsCanvas(const FrameDescription& frame);
    const Picture* pictureOf(std::int32_t id) const;
    const Picture* shownPicture(const ElementDescription& element) const;
    const Picture* elementPicture(const ElementDescription& element, std::size_t k) const;
    struct FontChoice {
        std::string face;
        int weight = 0;
        int height = 0;
        FontLibrary::Lookup lookup;
    };
    const FontLibrary::Lookup& fontFor(const ElementDescription& string, std::size_t index);

    RenderOptions options_;
    PictureSet pictures_;
    // pictures_ by id from firstPictureId_ on; empty where their ids lie
    // too far apart, and the set is searched instead.
    std::vector<const Picture*> pictureTable_;
    std::int64_t firstPictureId_ = 0;
    PictureImages images_;  // of pictures_
    // The first element's picture as firstFillsCanvas last found it.
    const Picture* firstPicture_ = nullptr;
    const PictureRuns* firstRuns_ = nullptr;
    std::uint64_t imagesOf_ = 0;  // the serial of the panel they were described from, if any
    FrameDescription described_;  // drawTree's, its storage reused from frame to frame
    std::set<std::string> warned_;
    std::vector<std::string> warnings_;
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
Bounds outsideBounds(const FrameDescription& frame, const PictureSet& pictures);
Bounds outsideBounds(const Panel& panel);

// Runs nothing: draws the panel's tree as its last drawing left it.
Canvas render(Panel& panel, RenderOptions options = {});

}  // namespace host
