/*
 * Paints a panel's drawn elements in order onto a canvas and keeps the finished picture for
 * canvas(). drawTree() obtains a canvas from blankCanvas(), copies the first picture in directly
 * when it fills the canvas, and sends the remaining elements through drawElement(), which hands
 * strings on to drawString() and fontFor(). Picture and font caches serve one panel at a time and
 * are emptied when another is drawn. Elements that cannot be drawn are left out, some with a
 * warning that warnOnce() passes on a single time.
 */
#include "renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "font_library.h"
#include "records.h"
#include "text_drawing.h"

namespace host {
namespace {

constexpr int outsideLimit = 4096;
// The greatest height of a text box that is still drawn. The box height is also the height asked
// of the font, so this limits the font size too.
constexpr int largestTextBox = 1024;

std::string describe(const InstalledElement& element, std::size_t index) {
    const char* kind = element.kind() == gauge::needleKind   ? "needle"
                       : element.kind() == gauge::spriteKind ? "sprite"
                       : element.kind() == gauge::stringKind ? "string"
                                                             : "element";
    // Counts from one for the reader: index 0 is reported as "element 1".
    return "element " + std::to_string(index + 1) + " (" + kind + ")";
}

Colour fromColourRef(std::uint32_t colourRef) {
    // Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255. Each cast keeps
    // just the low eight bits.
    return Colour{static_cast<std::uint8_t>(colourRef), static_cast<std::uint8_t>(colourRef >> 8),
                  static_cast<std::uint8_t>(colourRef >> 16)};
}

// A sprite source takes part through its callback's result times its scale.
double sourceValue(const std::optional<double>& result, const gauge::SpriteSource& source) {
    return result ? *result * source.scale : 0.0;
}

Point positionOf(const gauge::ElementHeader& record) { return {record.positionX, record.positionY}; }

void include(Bounds& bounds, Bounds more) {
    // An empty box must not take part, as its corner alone would still stretch the bounds.
    if (more.empty()) return;
    bounds = {std::min(bounds.x0, more.x0), std::min(bounds.y0, more.y0), std::max(bounds.x1, more.x1),
              std::max(bounds.y1, more.y1)};
}

// Takes 64-bit values so that a position plus a size, both 32-bit in the records, cannot overflow.
// The edges are then held within 268435456 either way, which leaves room for later int arithmetic
// on them: an x of 2147483647 becomes 268435456.
Bounds boxAt(long long x, long long y, long long width, long long height) {
    const auto clamped = [](long long v) {
        return static_cast<int>(std::clamp<long long>(v, -(1 << 28), 1 << 28));
    };
    return Bounds{clamped(x), clamped(y), clamped(x + width), clamped(y + height)};
}

Bounds backgroundBounds(const Panel& panel) {
    const auto& elements = panel.elements();
    // The first picture of the first element sets the gauge's size. Without one a single pixel
    // stands for it, so a canvas never gets a zero size from here.
    if (elements.empty() || elements[0].pictures.empty() || elements[0].pictures[0] == nullptr)
        return {0, 0, 1, 1};
    const Picture& background = *elements[0].pictures[0];
    return Bounds{0, 0, background.width, background.height};
}

}  // namespace

Bounds outsideBounds(const Panel& panel) {
    const Bounds background = backgroundBounds(panel);
    // Starting from the background means that the result contains it whatever the elements add.
    Bounds bounds = background;
    for (const InstalledElement& element : panel.elements()) {
        const gauge::ElementHeader& record = *element.record;
        switch (element.kind()) {
            case gauge::staticImageKind:
            case gauge::iconKind:
                // Counts each of the element's pictures, not just the one shown now, so the bounds
                // stay the same when an icon changes its picture.
                for (const Picture* picture : element.pictures)
                    include(bounds,
                            boxAt(record.positionX, record.positionY, picture->width, picture->height));
                break;
            case gauge::needleKind:
                if (!element.pictures.empty())
                    include(bounds, needleReach(*element.pictures[0], positionOf(record),
                                                {record.offsetX, record.offsetY}));
                break;
            case gauge::spriteKind:
                // The size comes from the second picture alone; the first may be shifted and
                // turned without changing the bounds.
                if (element.pictures.size() == 2)
                    include(bounds, boxAt(record.positionX, record.positionY, element.pictures[1]->width,
                                          element.pictures[1]->height));
                break;
            case gauge::stringKind: {
                const auto& string = reinterpret_cast<const gauge::StringElement&>(record);
                include(bounds, boxAt(record.positionX, record.positionY, std::max(0, string.boxWidth),
                                      std::max(0, string.boxHeight)));
                break;
            }
            default:
                break;
        }
    }
    if (const gauge::MouseArea* area = panel.mouseAreas())
        for (; area->type != gauge::mouseListEnd; ++area)
            if (area->type == gauge::mouseParent || area->type == gauge::mouseChild)
                include(bounds, boxAt(area->boxX, area->boxY, area->boxWidth, area->boxHeight));
    // Cuts off far-away elements, which would otherwise demand a huge canvas. With a background
    // 300 pixels wide, x runs from -4096 to 4396 at most.
    return Bounds{
        std::max(bounds.x0, background.x0 - outsideLimit), std::max(bounds.y0, background.y0 - outsideLimit),
        std::min(bounds.x1, background.x1 + outsideLimit), std::min(bounds.y1, background.y1 + outsideLimit)};
}

const Canvas& Renderer::canvas() const {
    if (!canvas_) throw std::logic_error("the renderer has not drawn yet");
    return *canvas_;
}

// The picture of the element drawn first when it lies exactly on a canvas
// of the background's size: drawn over black, it is its own colours, pure
// black where it lets through, so the canvas is a copy of them.
const PictureRuns* Renderer::firstFillsCanvas(const Panel& panel) {
    // With the outside shown the canvas is not the background's size, so the direct copy does not
    // apply.
    if (options_.outside || panel.drawn().empty()) return nullptr;
    const InstalledElement& element = panel.element(panel.drawn().front());
    if (element.kind() != gauge::staticImageKind && element.kind() != gauge::iconKind) return nullptr;
    // The picture shown now may differ from the one that gives the background its size, so its
    // width and height are compared below.
    const Picture* picture = element.shownPicture();
    const Bounds background = backgroundBounds(panel);
    if (picture == nullptr || element.record->positionX != 0 || element.record->positionY != 0 ||
        picture->width != background.x1 || picture->height != background.y1)
        return nullptr;
    return &images_.runs(*picture);
}

Canvas Renderer::blankCanvas(const Panel& panel, bool coveredAfter) {
    const Bounds background = backgroundBounds(panel);
    const Bounds all = options_.outside ? outsideBounds(panel) : background;
    const Colour around = options_.outside ? panelColour : Colour{};
    // Takes the spare out of the member, so it is used at most once and spare_ stays empty until a
    // drawing finishes.
    std::optional<Canvas> reused = std::exchange(spare_, std::nullopt);
    if (reused && reused->width() == all.x1 - all.x0 && reused->height() == all.y1 - all.y0 &&
        reused->originX() == all.x0 && reused->originY() == all.y0) {
        // Old pixels may stay only when the caller overwrites every one of them; otherwise traces
        // of an earlier drawing would show through.
        if (!coveredAfter) reused->fill(around);
    } else {
        reused.emplace(all.x1 - all.x0, all.y1 - all.y0, all.x0, all.y0, around);
    }
    // Sets the gauge's own area back to black, as it is without the outside, and leaves
    // panelColour around it.
    if (options_.outside) reused->fillRect(0, 0, background.x1, background.y1, Colour{});
    return std::move(*reused);
}

void Renderer::warnOnce(Panel& panel, const std::string& warning) {
    // insert() tells whether the text is new to this renderer, so a fault that lasts over many
    // drawings is reported once.
    if (warned_.insert(warning).second) panel.warn(panel.path() + ": " + warning);
}

void Renderer::drawTree(Panel& panel) {
    // Must run before firstFillsCanvas(), which already looks pictures up in images_. The fonts go
    // too, because they are kept by element index, and an index means another element in another
    // panel.
    if (imagesOf_ != &panel) {
        images_.clear();  // cached by picture address, which belongs to one panel
        fonts_.clear();
        imagesOf_ = &panel;
    }
    const std::vector<std::size_t>& drawn = panel.drawn();
    const PictureRuns* first = firstFillsCanvas(panel);
    Canvas canvas = blankCanvas(panel, first != nullptr);
    // One copy fills the whole canvas from its first row on; it relies on equal widths and on
    // canvas rows that follow each other without gaps.
    if (first != nullptr) std::copy(first->colours.begin(), first->colours.end(), canvas.row(0));
    for (std::size_t i = first != nullptr ? 1 : 0; i < drawn.size(); ++i)
        drawElement(panel, drawn[i], canvas);
    if (options_.outside) {
        // Outlines come after the elements, so that no picture covers them.
        if (const gauge::MouseArea* area = panel.mouseAreas())
            for (; area->type != gauge::mouseListEnd; ++area) {
                if (area->type != gauge::mouseChild || area->boxWidth <= 0 || area->boxHeight <= 0) continue;
                canvas.fillRect(area->boxX, area->boxY, area->boxWidth, 1, mouseAreaColour);
                // The last row and column lie inside the box, hence the minus one: a box at 10
                // that is 5 wide has its right edge at 14.
                canvas.fillRect(area->boxX, area->boxY + area->boxHeight - 1, area->boxWidth, 1,
                                mouseAreaColour);
                canvas.fillRect(area->boxX, area->boxY, 1, area->boxHeight, mouseAreaColour);
                canvas.fillRect(area->boxX + area->boxWidth - 1, area->boxY, 1, area->boxHeight,
                                mouseAreaColour);
            }
    }
    // The two canvases change places only now, so an exception during drawing leaves the last
    // picture in place. The first two drawings allocate a canvas each; from the third on, one of
    // the same size and origin reuses the spare.
    if (canvas_) spare_ = std::move(canvas_);
    canvas_ = std::move(canvas);
}

void Renderer::drawElement(Panel& panel, std::size_t index, Canvas& canvas) {
    const InstalledElement& element = panel.element(index);
    const gauge::ElementHeader& record = *element.record;
    switch (element.kind()) {
        case gauge::staticImageKind:
        case gauge::iconKind:
            if (const Picture* picture = element.shownPicture())
                drawPicture(canvas, images_, *picture, positionOf(record));
            break;
        case gauge::needleKind: {
            if (element.pictures.empty()) break;
            // A needle without a result is drawn at angle 0 and not left out.
            const double angle = element.results[0].value_or(0.0);
            if (!drawNeedle(canvas, images_, *element.pictures[0], positionOf(record),
                            {record.offsetX, record.offsetY}, angle))
                warnOnce(panel, describe(element, index) + " returned an angle that is no number (" +
                                    std::to_string(angle) + "); it is not drawn");
            break;
        }
        case gauge::spriteKind: {
            if (element.pictures.size() != 2) break;
            // The element's kind is what shows that this header begins a sprite record; the cast
            // holds only within this case.
            const auto& sprite = reinterpret_cast<const gauge::SpriteElement&>(record);
            // The results come in the order x shift, y shift, rotation, and each is multiplied by
            // the scale of its own source.
            const SpriteMotion motion{sourceValue(element.results[0], sprite.x),
                                      sourceValue(element.results[1], sprite.y),
                                      sourceValue(element.results[2], sprite.rotation),
                                      sprite.textureScaleX,
                                      sprite.textureScaleY,
                                      {sprite.textureCentreX, sprite.textureCentreY}};
            if (!drawSprite(canvas, images_, *element.pictures[0], *element.pictures[1], positionOf(record),
                            motion))
                warnOnce(panel,
                         describe(element, index) +
                             " has a shift, turn or texture scale that is no usable number; it is not drawn");
            break;
        }
        case gauge::stringKind:
            drawString(panel, index, canvas);
            break;
        default:
            break;
    }
}

void Renderer::drawString(Panel& panel, std::size_t index, Canvas& canvas) {
    const InstalledElement& element = panel.element(index);
    const auto& string = reinterpret_cast<const gauge::StringElement&>(*element.record);
    if (string.boxWidth <= 0 || string.boxHeight <= 0) return;
    // Tested before the font lookup, which would otherwise be asked for a face of this height.
    if (string.boxHeight > largestTextBox) {
        warnOnce(panel, describe(element, index) + " has a text box " + std::to_string(string.boxHeight) +
                            " pixels high; it is not drawn");
        return;
    }
    const FontLibrary::Lookup& lookup = fontFor(panel, index);
    // fontFor() has already given the warning for a missing font.
    if (lookup.font == nullptr) return;
    drawText(canvas, *lookup.font, element.text(),
             TextBox{string.header.positionX, string.header.positionY, string.boxWidth, string.boxHeight},
             fromColourRef(string.foregroundColour), string.formatFlags);
}

const FontLibrary::Lookup& Renderer::fontFor(Panel& panel, std::size_t index) {
    const auto& string = reinterpret_cast<const gauge::StringElement&>(*panel.element(index).record);
    // A name may fill the whole array with no zero after it, so the length is bounded by the
    // array's size.
    const std::string_view faceName(string.fontFace, strnlen(string.fontFace, sizeof string.fontFace));
    const auto known = fonts_.find(index);
    // The module can change its record between drawings, so a kept font counts only while face,
    // weight and height all still match.
    if (known != fonts_.end() && known->second.face == faceName &&
        known->second.weight == string.fontWeight && known->second.height == string.boxHeight)
        return known->second.lookup;  // its warnings are given already
    FontChoice choice{std::string(faceName), string.fontWeight, string.boxHeight,
                      FontLibrary::shared().font(std::string(faceName), string.fontWeight, string.boxHeight)};
    if (choice.lookup.font == nullptr)
        warnOnce(panel,
                 "no installed face can draw the font \"" + choice.face + "\"; its texts are not drawn");
    else if (!choice.lookup.standsIn)
        warnOnce(panel, "the font \"" + choice.face + "\" is not installed; its texts are drawn in \"" +
                            choice.lookup.family + "\"");
    // A failed lookup is stored as well, which spares the next drawing another search. The
    // returned reference points into the map and holds until this entry is replaced or fonts_ is
    // cleared.
    return (fonts_[index] = std::move(choice)).lookup;
}

Canvas render(Panel& panel, RenderOptions options) {
    Renderer renderer(options);
    renderer.drawTree(panel);
    // The canvas belongs to the local renderer and ends with it, so the caller gets a copy.
    return renderer.canvas().copy();
}

}  // namespace host
