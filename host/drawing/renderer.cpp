/*
 * Draws a described frame onto a canvas, repainting only what changed where it can. draw() turns
 * the drawn elements into a list of keyed items, compares it with the items its target canvas
 * already shows, and paints the damaged rows again from the bottom item up. Two canvases take
 * turns: last_ holds the newest drawing and spare_ the one before it, which is the next target.
 * Items that lie unchanged at the bottom may be kept ready painted on a third canvas. Pictures
 * must be set through usePictures before draw(); drawTree does so itself when the panel's serial
 * changes.
 */
#include "host/drawing/renderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "frame/records.h"
#include "host/description/describe_panel.h"
#include "host/drawing/font_library.h"
#include "host/drawing/text_drawing.h"

namespace host {
namespace {

// Pixels the canvas may extend past the background on each side, so a stray element position
// cannot ask for a huge canvas.
constexpr int outsideLimit = 4096;
constexpr int largestTextBox = 1024;
// The most slots the id table may have: 65536 pointers. Ids spread wider than that are searched
// for instead.
constexpr std::int64_t pictureTableLimit = 1 << 16;

// Names an element in warnings, counting from 1: index 0 with needleKind gives "element 1
// (needle)".
std::string describe(const ElementDescription& element, std::size_t index) {
    const char* kind = element.kind == gauge::needleKind   ? "needle"
                       : element.kind == gauge::spriteKind ? "sprite"
                       : element.kind == gauge::stringKind ? "string"
                                                           : "element";
    return "element " + std::to_string(index + 1) + " (" + kind + ")";
}

// A COLORREF keeps red in its lowest byte, then green, then blue: 0x000080FF gives 255, 128, 0.
Colour fromColourRef(std::uint32_t colourRef) {
    return Colour{static_cast<std::uint8_t>(colourRef), static_cast<std::uint8_t>(colourRef >> 8),
                  static_cast<std::uint8_t>(colourRef >> 16)};
}

Point positionOf(const ElementDescription& element) { return {element.positionX, element.positionY}; }

// Grows the bounds to hold both rectangles. An empty one is skipped, since its corner would
// otherwise stretch the bounds without covering a pixel.
void include(Bounds& bounds, Bounds more) {
    if (more.empty()) return;
    bounds = {std::min(bounds.x0, more.x0), std::min(bounds.y0, more.y0), std::max(bounds.x1, more.x1),
              std::max(bounds.y1, more.y1)};
}

// The far edges are summed as long long and only then clamped, so a large position plus a large
// size cannot overflow. The limit of 2^28 either way also leaves the difference of two edges
// within an int.
Bounds boxAt(long long x, long long y, long long width, long long height) {
    const auto clamped = [](long long v) {
        return static_cast<int>(std::clamp<long long>(v, -(1 << 28), 1 << 28));
    };
    return Bounds{clamped(x), clamped(y), clamped(x + width), clamped(y + height)};
}

Bounds intersectBounds(Bounds a, Bounds b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

Bounds backgroundBounds(const FrameDescription& frame) {
    return Bounds{0, 0, frame.backgroundWidth, frame.backgroundHeight};
}

// What draw() relies on, as the readers and describeDrawing leave it.
void checkFrame(const FrameDescription& frame) {
    if (frame.backgroundWidth < 1 || frame.backgroundHeight < 1)
        throw std::invalid_argument("the frame's background is " + std::to_string(frame.backgroundWidth) +
                                    " x " + std::to_string(frame.backgroundHeight) + " pixels");
    // The indexes must rise strictly, without duplicates: collectItems walks the previous
    // drawing's items once alongside them and never steps back.
    for (std::size_t i = 0; i < frame.drawn.size(); ++i)
        if (frame.drawn[i] >= frame.elements.size() || (i > 0 && frame.drawn[i] <= frame.drawn[i - 1]))
            throw std::invalid_argument(
                "the frame's drawn elements are not in tree order within its elements");
}

}  // namespace

Bounds outsideBounds(const FrameDescription& frame, const PictureSet& pictures) {
    const Bounds background = backgroundBounds(frame);
    Bounds bounds = background;
    // Goes through all described elements and not just the drawn ones, so the canvas keeps its
    // size while elements are shown and hidden.
    for (const ElementDescription& element : frame.elements) {
        switch (element.kind) {
            case gauge::staticImageKind:
            case gauge::iconKind:
                // Any of the element's pictures may be shown later, so room is made for each that
                // exists.
                for (const std::int32_t id : element.pictures)
                    if (const Picture* picture = pictures.find(id))
                        include(bounds,
                                boxAt(element.positionX, element.positionY, picture->width, picture->height));
                break;
            case gauge::needleKind:
                // Uses the reach over all angles, so a turning needle does not change the canvas
                // size.
                if (const Picture* picture =
                        element.pictures.empty() ? nullptr : pictures.find(element.pictures[0]))
                    include(bounds,
                            needleReach(*picture, positionOf(element), {element.offsetX, element.offsetY}));
                break;
            case gauge::spriteKind:
                // The window picture alone decides the reach, because the texture shows only
                // through it.
                if (const Picture* window =
                        element.pictures.size() == 2 ? pictures.find(element.pictures[1]) : nullptr)
                    include(bounds,
                            boxAt(element.positionX, element.positionY, window->width, window->height));
                break;
            case gauge::stringKind:
                // A negative box size becomes zero, which makes the box empty and leaves the
                // bounds alone.
                include(bounds, boxAt(element.positionX, element.positionY, std::max(0, element.boxWidth),
                                      std::max(0, element.boxHeight)));
                break;
            default:
                break;
        }
    }
    for (const MouseAreaDescription& area : frame.mouseAreas)
        if (area.type == gauge::mouseParent || area.type == gauge::mouseChild)
            include(bounds, boxAt(area.boxX, area.boxY, area.boxWidth, area.boxHeight));
    // Cuts the result back to the limit. For a 400 x 300 background and an element at x = -5000,
    // x0 becomes -4096; an element within the limit keeps its full reach.
    return Bounds{
        std::max(bounds.x0, background.x0 - outsideLimit), std::max(bounds.y0, background.y0 - outsideLimit),
        std::min(bounds.x1, background.x1 + outsideLimit), std::min(bounds.y1, background.y1 + outsideLimit)};
}

Bounds outsideBounds(const Panel& panel) {
    FrameDescription frame;
    describeDrawing(panel, frame, DescribedElements::every);
    return outsideBounds(frame, describePictures(panel));
}

const Canvas& Renderer::canvas() const {
    // last_ gets a canvas only when the first draw() completes and swaps it in.
    if (!last_.canvas) throw std::logic_error("the renderer has not drawn yet");
    return *last_.canvas;
}

// The picture of the element drawn first when it lies exactly on a canvas
// of the background's size: drawn over black, it is its own colours, pure
// black where it lets through, so the canvas is a copy of them.
const PictureRuns* Renderer::firstFillsCanvas(const FrameDescription& frame) {
    // With the outside shown, the canvas has the panel colour around the background, so no single
    // picture can stand for it.
    if (options_.outside || frame.drawn.empty()) return nullptr;
    const ElementDescription& element = frame.elements[frame.drawn.front()];
    if (element.kind != gauge::staticImageKind && element.kind != gauge::iconKind) return nullptr;
    const Picture* picture = shownPicture(element);
    const Bounds background = backgroundBounds(frame);
    if (picture == nullptr || element.positionX != 0 || element.positionY != 0 ||
        picture->width != background.x1 || picture->height != background.y1)
        return nullptr;
    // The runs are remembered with the picture's address, which saves a cache search per drawing.
    // usePictures clears both, because the address and the runs end with the old set.
    if (picture != firstPicture_) {
        firstPicture_ = picture;
        firstRuns_ = &images_.runs(*picture);
    }
    return firstRuns_;
}

const Picture* Renderer::pictureOf(std::int32_t id) const {
    // Subtracted in 64 bits, so ids at opposite ends of the int32 range do not overflow.
    const std::int64_t at = std::int64_t{id} - firstPictureId_;
    if (at >= 0 && at < static_cast<std::int64_t>(pictureTable_.size()))
        return pictureTable_[static_cast<std::size_t>(at)];
    // With a table, an id outside it is known not to exist. The search is for a set that has no
    // table because its ids are spread too widely.
    return pictureTable_.empty() ? pictures_.find(id) : nullptr;
}

const Picture* Renderer::shownPicture(const ElementDescription& element) const {
    return element.shownPicture ? pictureOf(*element.shownPicture) : nullptr;
}

const Picture* Renderer::elementPicture(const ElementDescription& element, std::size_t k) const {
    return k < element.pictures.size() ? pictureOf(element.pictures[k]) : nullptr;
}

void Renderer::warnOnce(const std::string& warning) {
    // warned_ keeps the texts for the renderer's whole life, even after the warnings are handed
    // out, so a fault that recurs in each frame is reported once.
    if (warned_.insert(warning).second) warnings_.push_back(warning);
}

std::vector<std::string> Renderer::takeWarnings() {
    std::vector<std::string> warnings;
    warnings.swap(warnings_);
    return warnings;
}

void Renderer::usePictures(PictureSet pictures) {
    // The set is moved in first, since the table built below points into it.
    pictures_ = std::move(pictures);
    // The ids a module's tree uses lie close together (picture k of an
    // element is its resource id + 3k): a table over their range finds
    // each at once.
    pictureTable_.clear();
    firstPictureId_ = 0;
    if (!pictures_.pictures.empty()) {
        // Relies on the pictures being in ascending id order, so that front and back bound the
        // range. Ids 100, 103 and 106 make a table of 7 slots, filled at 0, 3 and 6; the gaps stay
        // null.
        const std::int64_t first = pictures_.pictures.front().id, last = pictures_.pictures.back().id;
        if (last - first < pictureTableLimit) {
            firstPictureId_ = first;
            pictureTable_.assign(static_cast<std::size_t>(last - first + 1), nullptr);
            for (const Picture& picture : pictures_.pictures)
                pictureTable_[static_cast<std::size_t>(picture.id - first)] = &picture;
        }
    }
    images_.clear();  // cached by picture address, which belongs to one set
    firstPicture_ = nullptr;
    firstRuns_ = nullptr;
    fonts_.clear();
    // Forgets which panel the pictures came from, which is why drawTree records the serial after
    // this call and not before.
    imagesOf_ = 0;
    // Needed last of all: the kept items hold picture addresses and placements that point into the
    // images just cleared.
    invalidate();
}

void Renderer::invalidate() {
    // An unknown last_ stops collectItems from reusing placements, and an unknown spare_ makes the
    // next drawing paint its canvas whole. The canvases themselves stay for reuse.
    last_.known = false;
    spare_.known = false;
    layers_.items.clear();
    layers_.steady = 0;
}

// How many leading items of this drawing the layers canvas holds, made
// anew where they have changed and stayed so; 0 for none. Painting them
// apart costs a canvas of pixels, so they are painted apart only once the
// repaints since they last changed have painted as many, and only where
// items follow them: a gauge whose pictures change often, or that has
// nothing over them, does not pay for painting them twice.
std::size_t Renderer::layered(const FrameDescription& frame, const Canvas& canvas, const PictureRuns* first,
                              long long damaged) {
    std::size_t lead = 0;
    // Counts the pictures copied at the bottom of the stack. The first needle, sprite, text or
    // picture that covers nothing ends the count.
    while (lead < next_.count && next_.items[lead].kind() == DrawnItem::Kind::picture &&
           next_.items[lead].placed.way == PlacedPicture::Way::copy)
        ++lead;
    // A lone first picture is copied from its own colours already.
    if (lead < 2 || lead == next_.count) {
        layers_.items.clear();
        layers_.steady = 0;
        return 0;
    }
    // Whether a list starts with the same leading items as this drawing.
    const auto sameLead = [&](const DrawnItems& items) {
        if (items.count < lead) return false;
        for (std::size_t i = 0; i < lead; ++i)
            if (!items.items[i].sameAs(next_.items[i])) return false;
        return true;
    };
    Layers& layers = layers_;
    // The layers are copied row by row at equal coordinates, so size and origin must both agree
    // with the target.
    const bool fits = layers.canvas && layers.canvas->width() == canvas.width() &&
                      layers.canvas->height() == canvas.height() &&
                      layers.canvas->originX() == canvas.originX() &&
                      layers.canvas->originY() == canvas.originY();
    if (fits && layers.items.count == lead && sameLead(layers.items)) return lead;
    // From here the layers canvas counts as holding nothing until it has been painted again, even
    // if the painting fails midway.
    layers.items.clear();
    // Adds up the pixels damaged while the leading items stay the same, and starts again from 0
    // when they differ from the last drawing's. On a 400 x 300 canvas with 3000 damaged pixels per
    // drawing, the 120000 needed are reached after 40 such drawings.
    layers.steady = last_.known && sameLead(last_.items) ? layers.steady + damaged : 0;
    if (layers.steady < static_cast<long long>(canvas.width()) * canvas.height()) return 0;
    if (!fits) {
        layers.canvas.reset();
        layers.canvas.emplace(canvas.width(), canvas.height(), canvas.originX(), canvas.originY());
    }
    RowSpans whole;
    whole.reset(canvas.width(), canvas.height());
    whole.addWhole();
    paint(*layers.canvas, frame, whole, first, nullptr, next_.begin(), next_.begin() + lead);
    // Recorded only after the painting, so that the list never claims more than the canvas holds.
    for (std::size_t i = 0; i < lead; ++i) layers.items.add() = next_.items[i];
    return lead;
}

void Renderer::drawTree(Panel& panel) {
    // Pictures are read anew only for another serial; elements are described afresh for each
    // drawing.
    if (imagesOf_ != panel.serial()) {
        usePictures(describePictures(panel));
        imagesOf_ = panel.serial();
    }
    // The outside view needs the hidden elements too, since outsideBounds makes room for them.
    describeDrawing(panel, described_,
                    options_.outside ? DescribedElements::every : DescribedElements::drawn);
    draw(described_);
    // The warnings go to the panel here, so takeWarnings finds none after drawTree; it serves
    // callers of draw().
    for (const std::string& warning : warnings_) panel.warn(panel.path() + ": " + warning);
    warnings_.clear();
}

void Renderer::draw(const FrameDescription& frame) {
    checkFrame(frame);
    // The canvas covers these bounds, and their top-left corner becomes its origin: gauge point
    // (x, y) lies on canvas pixel (x - x0, y - y0).
    const Bounds all = options_.outside ? outsideBounds(frame, pictures_) : backgroundBounds(frame);
    const int width = all.x1 - all.x0, height = all.y1 - all.y0;
    // The canvas before the last becomes the next; one of another size or
    // place is made anew.
    Drawing& target = spare_;
    // Without a known earlier content there is nothing to compare with, so everything is painted.
    bool whole = !options_.repaintChanges || !target.known;
    if (!target.canvas || target.canvas->width() != width || target.canvas->height() != height ||
        target.canvas->originX() != all.x0 || target.canvas->originY() != all.y0) {
        target.canvas.reset();
        target.canvas.emplace(width, height, all.x0, all.y0);
        whole = true;
    }
    // If anything below throws, the canvas stays marked unknown and its next use paints it whole.
    target.known = false;  // until it has been drawn
    Canvas& canvas = *target.canvas;
    collectItems(frame, canvas);

    damage_.reset(width, height);
    // An item that can only be painted whole ignores the clip. Over partial damage it would cover
    // pixels of items above it that are not painted again.
    for (const DrawnItem& item : next_)
        if (item.wholeOnly()) whole = true;
    // The comparison is with what this canvas shows, which is the drawing before the last. When a
    // needle stands at 10, 11 and 12 degrees in turn, the third drawing compares 12 with 10, not
    // with 11.
    if (whole)
        damage_.addWhole();
    else
        forEachDifference(target.items, next_, [this](const DrawnItem& item) { damage_.add(item); });
    const PictureRuns* first = firstFillsCanvas(frame);
    const long long damaged = damage_.pixels();
    const std::size_t layers = layered(frame, canvas, first, damaged);
    const Canvas* base = layers > 0 ? &*layers_.canvas : nullptr;
    // The items held by the layers are skipped here, because their pixels come from the base
    // canvas.
    paint(canvas, frame, damage_.spans(), first, base, next_.begin() + layers, next_.end());

    ++counts_.drawings;
    if (whole) ++counts_.wholeDrawings;
    counts_.paintedPixels += damaged;
    counts_.canvasPixels += static_cast<long long>(width) * height;
    // target.items now describes what its canvas shows; next_ takes the outdated list and is
    // cleared at the next collection.
    std::swap(target.items, next_);
    target.known = true;
    // The new drawing becomes last_, and the one before it becomes the next target.
    std::swap(last_, spare_);
}

// The items of this drawing in next_. An item whose key is the same as the
// last drawing's for that element takes its placement from there.
void Renderer::collectItems(const FrameDescription& frame, const Canvas& canvas) {
    next_.clear();
    // Placements are in canvas coordinates, so they hold only for a canvas of the same size and
    // origin.
    const bool reuse = last_.known && last_.canvas && last_.canvas->width() == canvas.width() &&
                       last_.canvas->height() == canvas.height() &&
                       last_.canvas->originX() == canvas.originX() &&
                       last_.canvas->originY() == canvas.originY();
    // This cursor only moves forward; both lists are in ascending element order, so one pass finds
    // all matches.
    const DrawnItem* before = last_.items.begin();
    for (const std::size_t index : frame.drawn) {
        DrawnItem& item = next_.add();
        item.element = index;
        const DrawnItem* same = nullptr;
        if (reuse) {
            while (before != last_.items.end() && before->element < index) ++before;
            if (before != last_.items.end() && before->element == index) same = before;
        }
        // The key is filled before any placing, so that an unchanged item skips the costly part.
        if (!addElement(frame, index, canvas, item)) {
            --next_.count;  // draws nothing
            continue;
        }
        if (same != nullptr && same->sameAs(item)) {
            item.placed = same->placed;
            item.box = same->box;
            continue;
        }
        // A text has its area from addString already and needs no placement.
        if (!item.isPicture()) continue;
        const ElementDescription& element = frame.elements[index];
        switch (item.kind()) {
            case DrawnItem::Kind::picture:
                placePicture(item.placed, canvas, images_, *static_cast<const Picture*>(item.key.things[0]),
                             positionOf(element));
                break;
            case DrawnItem::Kind::needle:
                // The result can be ignored: addElement has already refused angles that are not
                // finite.
                placeNeedle(item.placed, canvas, images_, *static_cast<const Picture*>(item.key.things[0]),
                            positionOf(element), {element.offsetX, element.offsetY},
                            std::bit_cast<double>(item.key.numbers[0]));
                break;
            case DrawnItem::Kind::sprite: {
                // Turns the key back into the motion, so its order must match the one addElement
                // writes: shifts, rotation, then scales, with the texture centre in words 3 and 4.
                const SpriteMotion motion{
                    std::bit_cast<double>(item.key.numbers[0]), std::bit_cast<double>(item.key.numbers[1]),
                    std::bit_cast<double>(item.key.numbers[2]), std::bit_cast<double>(item.key.numbers[3]),
                    std::bit_cast<double>(item.key.numbers[4]), {item.key.words[3], item.key.words[4]}};
                // A refused sprite is taken off the list again, so it never serves as a match and
                // is tried anew in the next drawing.
                if (!placeSprite(
                        item.placed, canvas, images_, *static_cast<const Picture*>(item.key.things[0]),
                        *static_cast<const Picture*>(item.key.things[1]), positionOf(element), motion)) {
                    warnOnce(describe(element, index) +
                             " has a shift, turn or texture scale that is no usable number; it is "
                             "not drawn");
                    --next_.count;
                }
                break;
            }
            default:
                break;
        }
    }
    // Added last, so the outlines are painted over all elements.
    if (options_.outside) addOutlines(frame, canvas);
}

// The key of the element's item; false when it draws nothing.
bool Renderer::addElement(const FrameDescription& frame, std::size_t index, const Canvas& canvas,
                          DrawnItem& item) {
    const ElementDescription& element = frame.elements[index];
    DrawnItem::Key& key = item.key;
    // The key must hold whatever decides the item's pixels. An input left out would let a changed
    // element pass as unchanged, keeping its old placement and old pixels. Clearing it first makes
    // the fields a kind does not use compare equal.
    key = {};
    item.text.clear();
    switch (element.kind) {
        case gauge::staticImageKind:
        case gauge::iconKind: {
            const Picture* picture = shownPicture(element);
            if (picture == nullptr) return false;
            key.words[0] = static_cast<std::int32_t>(DrawnItem::Kind::picture);
            key.words[1] = element.positionX;
            key.words[2] = element.positionY;
            key.things[0] = picture;
            return true;
        }
        case gauge::needleKind: {
            const Picture* picture = elementPicture(element, 0);
            if (picture == nullptr) return false;
            const double angle = element.angle;
            if (!std::isfinite(angle)) {
                warnOnce(describe(element, index) + " returned an angle that is no number (" +
                         std::to_string(angle) + "); it is not drawn");
                return false;
            }
            key.words[0] = static_cast<std::int32_t>(DrawnItem::Kind::needle);
            key.words[1] = element.positionX;
            key.words[2] = element.positionY;
            key.words[3] = element.offsetX;
            key.words[4] = element.offsetY;
            // Stored as bits and turned back with bit_cast, so the angle comes out exactly as it
            // went in.
            key.numbers[0] = bitsOf(angle);
            key.things[0] = picture;
            return true;
        }
        case gauge::spriteKind: {
            // The first picture is the texture and the second the window; with any other number
            // nothing is drawn.
            if (element.pictures.size() != 2) return false;
            const Picture* texture = elementPicture(element, 0);
            const Picture* window = elementPicture(element, 1);
            if (texture == nullptr || window == nullptr) return false;
            key.words[0] = static_cast<std::int32_t>(DrawnItem::Kind::sprite);
            key.words[1] = element.positionX;
            key.words[2] = element.positionY;
            key.words[3] = element.textureCentreX;
            key.words[4] = element.textureCentreY;
            key.numbers[0] = bitsOf(element.shiftX);
            key.numbers[1] = bitsOf(element.shiftY);
            key.numbers[2] = bitsOf(element.rotation);
            key.numbers[3] = bitsOf(element.textureScaleX);
            key.numbers[4] = bitsOf(element.textureScaleY);
            key.things[0] = texture;
            key.things[1] = window;
            return true;
        }
        case gauge::stringKind:
            return addString(frame, index, canvas, item);
        default:
            return false;
    }
}

bool Renderer::addString(const FrameDescription& frame, std::size_t index, const Canvas& canvas,
                         DrawnItem& item) {
    const ElementDescription& string = frame.elements[index];
    if (string.boxWidth <= 0 || string.boxHeight <= 0) return false;
    // Tested before the font is looked up, since the box height is the cell height asked for. A
    // height of exactly 1024 is still drawn.
    if (string.boxHeight > largestTextBox) {
        warnOnce(describe(string, index) + " has a text box " + std::to_string(string.boxHeight) +
                 " pixels high; it is not drawn");
        return false;
    }
    // Looked up before the text is tested, so a missing face is reported even while the text is
    // empty.
    const FontLibrary::Lookup& lookup = fontFor(string, index);
    if (lookup.font == nullptr) return false;
    item.text = string.text;
    if (item.text.empty()) return false;
    const TextBox box{string.positionX, string.positionY, string.boxWidth, string.boxHeight};
    // The area depends on the format flags as well as the box; it tells paintItems which rows the
    // text can touch.
    item.box = textArea(canvas, box, string.formatFlags);
    if (item.box.empty()) return false;
    DrawnItem::Key& key = item.key;
    key.words[0] = static_cast<std::int32_t>(DrawnItem::Kind::text);
    key.words[1] = box.x;
    key.words[2] = box.y;
    key.words[3] = box.width;
    key.words[4] = box.height;
    // Colour and flags belong to the key because either can change the pixels while the text stays
    // the same.
    key.words[5] = static_cast<std::int32_t>(string.foregroundColour);
    key.words[6] = static_cast<std::int32_t>(string.formatFlags);
    key.things[0] = lookup.font;
    return true;
}

// The outlines of the child mouse areas, over everything else.
void Renderer::addOutlines(const FrameDescription& frame, const Canvas& canvas) {
    for (std::size_t i = 0; i < frame.mouseAreas.size(); ++i) {
        const MouseAreaDescription& area = frame.mouseAreas[i];
        if (area.type != gauge::mouseChild || area.boxWidth <= 0 || area.boxHeight <= 0) continue;
        // Subtracted as long long before clamping, so extreme positions do not overflow.
        const Bounds box = intersectBounds(
            boxAt(static_cast<long long>(area.boxX) - canvas.originX(),
                  static_cast<long long>(area.boxY) - canvas.originY(), area.boxWidth, area.boxHeight),
            Bounds{0, 0, canvas.width(), canvas.height()});
        if (box.empty()) continue;
        DrawnItem& item = next_.add();
        // Numbered after the elements, which keeps the list in ascending order and outlines apart
        // from elements.
        item.element = frame.elements.size() + i;
        item.key = {};
        item.text.clear();
        item.key.words[0] = static_cast<std::int32_t>(DrawnItem::Kind::outline);
        // The key keeps the full box in gauge coordinates, while item.box is the part on the
        // canvas. Painting needs both to tell a real edge from a cut.
        item.key.words[1] = area.boxX;
        item.key.words[2] = area.boxY;
        item.key.words[3] = area.boxWidth;
        item.key.words[4] = area.boxHeight;
        item.box = box;
    }
}

// The part's pixels cleared as a new canvas is, or copied from `base`,
// then every item of [from, to) that reaches them drawn over them in order,
// within them.
void Renderer::paint(Canvas& canvas, const FrameDescription& frame, const RowSpans& damage,
                     const PictureRuns* first, const Canvas* base, const DrawnItem* from,
                     const DrawnItem* to) {
    if (damage.empty()) return;
    // The panel colour surrounds the background in the outside view; otherwise the canvas starts
    // out black.
    const std::uint32_t around = options_.outside ? packColour(panelColour) : 0;
    const Bounds background = backgroundBounds(frame);
    // The background in canvas coordinates: with an origin of (-50, -20) and a width of 400, it
    // spans columns 50 to 450 and starts at row 20.
    const Span inside{background.x0 - canvas.originX(), background.x1 - canvas.originX()};
    const int insideY0 = background.y0 - canvas.originY(), insideY1 = background.y1 - canvas.originY();
    for (int y = damage.firstRow(); y < damage.endRow(); ++y) {
        const Span span = damage.at(y);
        if (span.empty()) continue;
        std::uint32_t* row = canvas.row(y);
        // The base is preferred to the first picture, since it already includes that picture and
        // those above it.
        if (base != nullptr) {
            // What the items before `from` leave there.
            const std::uint32_t* colours = base->row(y);
            std::copy(colours + span.x0, colours + span.x1, row + span.x0);
            continue;
        }
        if (first != nullptr) {
            // Drawn over black, the first picture is its own colours.
            const std::uint32_t* colours = first->row(y);
            std::copy(colours + span.x0, colours + span.x1, row + span.x0);
            continue;
        }
        std::fill(row + span.x0, row + span.x1, around);
        if (options_.outside && y >= insideY0 && y < insideY1) {
            const Span black = intersect(span, inside);
            if (!black.empty()) std::fill(row + black.x0, row + black.x1, 0u);
        }
    }
    // The rows already hold the first picture's colours, so its item is passed over. This holds
    // only when painting starts at the head of the list, where firstFillsCanvas took its picture
    // from.
    if (base == nullptr && first != nullptr && from == next_.begin() && from != to) ++from;
    paintItems(canvas, damage, from, to);
}

void Renderer::paintItems(Canvas& canvas, const RowSpans& damage, const DrawnItem* from,
                          const DrawnItem* to) {
    // List order is stacking order: later items cover earlier ones.
    for (const DrawnItem* item = from; item != to; ++item) {
        const Bounds area = item->area();
        if (area.empty() || area.y1 <= damage.firstRow() || area.y0 >= damage.endRow()) continue;
        switch (item->kind()) {
            case DrawnItem::Kind::picture:
            case DrawnItem::Kind::needle:
            case DrawnItem::Kind::sprite:
                paintPlaced(canvas, images_, item->placed, damage);
                break;
            case DrawnItem::Kind::text: {
                const DrawnItem::Key& key = item->key;
                // things[0] is the Font that addString stored. The const is cast away because
                // drawing a text may load glyphs into the font.
                drawText(canvas, *static_cast<Font*>(const_cast<void*>(key.things[0])), item->text,
                         TextBox{key.words[1], key.words[2], key.words[3], key.words[4]},
                         fromColourRef(static_cast<std::uint32_t>(key.words[5])),
                         static_cast<std::uint32_t>(key.words[6]), &damage);
                break;
            }
            case DrawnItem::Kind::outline: {
                const Bounds box = item->box;
                const std::uint32_t colour = packColour(mouseAreaColour);
                // Fills one edge, given as a rectangle, as far as the damage reaches.
                const auto edge = [&](int x0, int y0, int x1, int y1) {
                    for (int y = std::max(y0, damage.firstRow()); y < std::min(y1, damage.endRow()); ++y) {
                        const Span span = intersect(Span{x0, x1}, damage.at(y));
                        if (!span.empty())
                            std::fill(canvas.row(y) + span.x0, canvas.row(y) + span.x1, colour);
                    }
                };
                // The edges of the whole box, as far as they lie on the canvas.
                const long long boxX0 = static_cast<long long>(item->key.words[1]) - canvas.originX();
                const long long boxY0 = static_cast<long long>(item->key.words[2]) - canvas.originY();
                const long long boxX1 = boxX0 + item->key.words[3], boxY1 = boxY0 + item->key.words[4];
                // Clamping to the visible box makes an edge that lies off the canvas collapse to
                // nothing. For a box from x = -10 to 50, the left edge runs from clipX(-10) = 0 to
                // clipX(-9) = 0 and is not drawn, so no false line appears at the canvas border.
                const auto clipX = [&](long long x) {
                    return static_cast<int>(std::clamp<long long>(x, box.x0, box.x1));
                };
                const auto clipY = [&](long long y) {
                    return static_cast<int>(std::clamp<long long>(y, box.y0, box.y1));
                };
                // Top, bottom, left and right, each one pixel thick. The corners are filled twice,
                // which changes nothing with a solid colour.
                edge(clipX(boxX0), clipY(boxY0), clipX(boxX1), clipY(boxY0 + 1));
                edge(clipX(boxX0), clipY(boxY1 - 1), clipX(boxX1), clipY(boxY1));
                edge(clipX(boxX0), clipY(boxY0), clipX(boxX0 + 1), clipY(boxY1));
                edge(clipX(boxX1 - 1), clipY(boxY0), clipX(boxX1), clipY(boxY1));
                break;
            }
        }
    }
}

const FontLibrary::Lookup& Renderer::fontFor(const ElementDescription& string, std::size_t index) {
    const std::string_view faceName(string.fontFace);
    // One choice is kept per element and used while its face, weight and box height stay the same,
    // which avoids the library's lookup in each drawing.
    const auto known = fonts_.find(index);
    if (known != fonts_.end() && known->second.face == faceName &&
        known->second.weight == string.fontWeight && known->second.height == string.boxHeight)
        return known->second.lookup;  // its warnings are given already
    // The face name is copied into the choice, because the view refers to the description, which
    // the next frame may overwrite.
    FontChoice choice{std::string(faceName), string.fontWeight, string.boxHeight,
                      FontLibrary::shared().font(std::string(faceName), string.fontWeight, string.boxHeight)};
    // standsIn is true for the named face or one with the same metrics, so it is its absence that
    // calls for a warning.
    if (choice.lookup.font == nullptr)
        warnOnce("no installed face can draw the font \"" + choice.face + "\"; its texts are not drawn");
    else if (!choice.lookup.standsIn)
        warnOnce("the font \"" + choice.face + "\" is not installed; its texts are drawn in \"" +
                 choice.lookup.family + "\"");
    // Replaces the element's earlier choice, so a reference returned before for the same index
    // then shows the new one.
    return (fonts_[index] = std::move(choice)).lookup;
}

Canvas render(Panel& panel, RenderOptions options) {
    Renderer renderer(options);
    renderer.drawTree(panel);
    // A copy is returned because the renderer, which owns the canvas, ends with this function.
    return renderer.canvas().copy();
}

}  // namespace host
