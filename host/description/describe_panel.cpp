/*
 * Copies what a drawing needs out of a running panel's records into plain descriptions that hold
 * no pointers into the module. describeDrawing refills a frame that the caller keeps between
 * drawings, and describeFrame builds a fresh one on top of it and adds the warnings.
 * describePictures and frameLimitsOf gather the picture set and the bounds that the wire reader
 * later checks frames against. The order of elements, drawn indices and picture ids matters, since
 * both the walk here and the reader rely on it.
 */
#include "host/description/describe_panel.h"

#include <algorithm>
#include <cstring>

#include "frame/records.h"

namespace host {
namespace {

// A sprite source takes part through its callback's result times its scale.
double sourceValue(const std::optional<double>& result, const gauge::SpriteSource& source) {
    // No result counts as 0, which leaves the sprite unshifted or unturned on that axis.
    return result ? *result * source.scale : 0.0;
}

// The kind has to be tested before each cast: it alone tells which larger record the element
// header begins.
void describeKind(const InstalledElement& element, ElementDescription& into) {
    switch (element.kind()) {
        case gauge::needleKind: {
            const auto& needle = reinterpret_cast<const gauge::NeedleElement&>(*element.record);
            into.needlePointX = needle.needlePointX;
            into.needlePointY = needle.needlePointY;
            // Unlike a sprite's sources, the needle's result is taken as it is, with no scale.
            into.angle = element.results[0].value_or(0.0);
            break;
        }
        case gauge::spriteKind: {
            const auto& sprite = reinterpret_cast<const gauge::SpriteElement&>(*element.record);
            // The results stand in the order x, y, rotation.
            into.shiftX = sourceValue(element.results[0], sprite.x);
            into.shiftY = sourceValue(element.results[1], sprite.y);
            into.rotation = sourceValue(element.results[2], sprite.rotation);
            into.textureScaleX = sprite.textureScaleX;
            into.textureScaleY = sprite.textureScaleY;
            into.textureCentreX = sprite.textureCentreX;
            into.textureCentreY = sprite.textureCentreY;
            break;
        }
        case gauge::stringKind: {
            const auto& string = reinterpret_cast<const gauge::StringElement&>(*element.record);
            if (element.textStorage.empty()) {
                into.text.clear();
            } else {
                // The room counts the terminator: a readout of 2 characters has 3 bytes. strnlen
                // stops there even if the callback left no terminator, and frameLimitsOf declares
                // the same figure, so the longest text copied here still passes the reader.
                const std::size_t room = static_cast<std::size_t>(element.characterCount()) + 1;
                into.text.assign(element.textStorage.data(), strnlen(element.textStorage.data(), room));
            }
            into.foregroundColour = string.foregroundColour;
            into.backgroundColour = string.backgroundColour;
            into.highlightColour = string.highlightColour;
            // A face name that fills the whole array has no terminator, hence the bounded length.
            into.fontFace.assign(string.fontFace, strnlen(string.fontFace, sizeof string.fontFace));
            into.fontWeight = string.fontWeight;
            into.boxWidth = string.boxWidth;
            into.boxHeight = string.boxHeight;
            into.characterCount = string.characterCount;
            into.formatFlags = string.formatFlags;
            break;
        }
        default:
            break;
    }
}

void describeElement(const InstalledElement& element, ElementDescription& into) {
    const gauge::ElementHeader& record = *element.record;
    // Each kind writes all of its own fields below; the others' stay at
    // their defaults while the kind stays the same.
    if (into.kind != record.kind) into = ElementDescription{};
    into.kind = record.kind;
    into.resourceId = record.resourceId;
    into.imageFlags = record.imageFlags;
    into.positionX = record.positionX;
    into.positionY = record.positionY;
    into.offsetX = record.offsetX;
    into.offsetY = record.offsetY;
    into.pictures.resize(element.pictures.size());
    for (std::size_t k = 0; k < element.pictures.size(); ++k) into.pictures[k] = element.pictures[k]->id;
    const Picture* shown = element.shownPicture();
    // An empty value means that the element shows no picture now, which differs from any id.
    into.shownPicture = shown != nullptr ? std::optional<std::int32_t>(shown->id) : std::nullopt;
    describeKind(element, into);
}

}  // namespace

void describeDrawing(const Panel& panel, FrameDescription& frame, DescribedElements which) {
    const auto& elements = panel.elements();
    // A panel without a background picture is described as 1 x 1, since readSide refuses a side
    // below 1.
    frame.backgroundWidth = 1;
    frame.backgroundHeight = 1;
    if (!elements.empty() && !elements[0].pictures.empty() && elements[0].pictures[0] != nullptr) {
        frame.backgroundWidth = elements[0].pictures[0]->width;
        frame.backgroundHeight = elements[0].pictures[0]->height;
    }
    frame.drawn.assign(panel.drawn().begin(), panel.drawn().end());
    frame.elements.resize(elements.size());
    // One pass serves both lists because the drawn indices ascend: with 0, 2, 5 the iterator moves
    // on at elements 0, 2 and 5. An index out of order would stall it and leave the later ones
    // undrawn.
    auto drawn = frame.drawn.begin();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const bool isDrawn = drawn != frame.drawn.end() && *drawn == i;
        if (isDrawn) ++drawn;
        if (isDrawn || which == DescribedElements::every) {
            describeElement(elements[i], frame.elements[i]);
        } else {
            ElementDescription& element = frame.elements[i];
            const gauge::ElementHeader& record = *elements[i].record;
            // A change of kind clears the old kind's fields; otherwise the positions and texts of
            // the last full description stay, as the caller is told.
            if (element.kind != record.kind) element = ElementDescription{};
            element.kind = record.kind;
            element.resourceId = record.resourceId;
            element.imageFlags = record.imageFlags;
        }
    }
    // The frame may hold the areas of an earlier drawing. A panel without areas gives a null list;
    // any other is walked up to its end mark, which is not copied.
    frame.mouseAreas.clear();
    if (const gauge::MouseArea* area = panel.mouseAreas())
        for (; area->type != gauge::mouseListEnd; ++area)
            frame.mouseAreas.push_back({area->type, area->boxX, area->boxY, area->boxWidth, area->boxHeight});
    frame.warnings.clear();
}

FrameDescription describeFrame(const Panel& panel) {
    FrameDescription frame;
    describeDrawing(panel, frame, DescribedElements::every);
    // Set after describeDrawing, which empties the list.
    frame.warnings = panel.warnings();
    return frame;
}

PictureSet describePictures(const Panel& panel) {
    std::vector<int> ids;
    for (const InstalledElement& element : panel.elements())
        for (const Picture* picture : element.pictures) ids.push_back(picture->id);
    // Elements may share a picture, so ids 7, 3, 7 become 3, 7. Sorting comes first because unique
    // drops adjacent duplicates alone, and the ascending order is what readPicturesFrom demands.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    PictureSet set;
    set.pictures.reserve(ids.size());
    for (const int id : ids) set.pictures.push_back(panel.picture(id));
    return set;
}

// Bounds on mouse areas and warnings are not taken from the panel here; they keep the defaults of
// FrameLimits.
FrameLimits frameLimitsOf(const Panel& panel) {
    FrameLimits limits;
    const auto& elements = panel.elements();
    limits.elements = elements.size();
    // One entry per element, 0 where there is no text, so that an element's index is also the
    // index of its room.
    for (const InstalledElement& element : elements)
        limits.textRooms.push_back(element.kind() == gauge::stringKind && !element.textStorage.empty()
                                       ? static_cast<std::size_t>(element.characterCount()) + 1
                                       : 0);
    limits.pictureIds = pictureIdsOf(describePictures(panel));
    FrameDescription frame;
    // The background's sides are all that is used of this frame, so the shorter description is
    // enough.
    describeDrawing(panel, frame, DescribedElements::drawn);
    limits.backgroundWidth = frame.backgroundWidth;
    limits.backgroundHeight = frame.backgroundHeight;
    return limits;
}

}  // namespace host
