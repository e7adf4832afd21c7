// The host's drawing: at each drawElements it paints the elements that the
// drawing draws (reachable, Hidden clear), in tree order, each over what
// came before, onto a canvas of the background's size; on request a larger
// canvas also shows what lies outside the background and outlines the
// mouse areas.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "canvas.h"
#include "element_drawing.h"
#include "font_library.h"
#include "panel.h"
#include "picture_images.h"

namespace host {

struct RenderOptions {
    bool outside = false;  // a canvas that holds every element and mouse area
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
    bool hasDrawn() const { return canvas_.has_value(); }

private:
    void drawElement(Panel& panel, std::size_t index, Canvas& canvas);
    void drawString(Panel& panel, std::size_t index, Canvas& canvas);
    void warnOnce(Panel& panel, const std::string& warning);
    Canvas blankCanvas(const Panel& panel, bool coveredAfter);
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
    const Panel* imagesOf_ = nullptr;
    std::set<std::string> warned_;
    // Each string element's font as last looked up: its face, weight and
    // height rarely change, and the lookup warns only the first time.
    std::map<std::size_t, FontChoice> fonts_;
    std::optional<Canvas> canvas_;
    // The picture before the last, whose pixels the next drawing reuses;
    // the last stays whole until a drawing has finished.
    std::optional<Canvas> spare_;
};

// The gauge rectangle that a canvas with the outside shown covers: the
// background, every element at any of its pictures and angles, and every
// mouse area, within a limit of 4096 pixels a side around the background.
Bounds outsideBounds(const Panel& panel);

// Runs nothing: draws the panel's tree as its last drawing left it.
Canvas render(Panel& panel, RenderOptions options = {});

}  // namespace host
