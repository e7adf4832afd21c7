// What the host's drawing reads of a panel, as plain values: one frame's
// elements in tree order with their results, the mouse areas and the
// background's size, and, once after the load, the pictures the tree uses.
// A process that runs a module describes; a tool that holds no panel draws
// from the description.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/loaded_module/picture.h"

namespace host {

// One element as a drawing finds it. Fields that belong to other kinds
// stay at their defaults.
struct ElementDescription {
    std::int32_t kind = 0;
    std::int32_t resourceId = 0;
    std::uint32_t imageFlags = 0;  // Hidden among them
    std::int32_t positionX = 0;
    std::int32_t positionY = 0;
    std::int32_t offsetX = 0;  // a needle's pivot pixel
    std::int32_t offsetY = 0;
    // The element's pictures by id, picture k first (resource id + 3k),
    // and the one a drawing shows now, if any.
    std::vector<std::int32_t> pictures{};
    std::optional<std::int32_t> shownPicture{};

    // Needles: the needle point, and the angle the drawing turns by (the
    // last result, 0 before the first).
    std::int32_t needlePointX = 0;
    std::int32_t needlePointY = 0;
    double angle = 0.0;

    // Sprites: each source's last result times its scale (0 without one),
    // the texture's scale and centre.
    double shiftX = 0.0;
    double shiftY = 0.0;
    double rotation = 0.0;
    double textureScaleX = 0.0;
    double textureScaleY = 0.0;
    std::int32_t textureCentreX = 0;
    std::int32_t textureCentreY = 0;

    // Strings: the text as read from its buffer, colours as COLORREFs, the
    // font and the box.
    std::string text{};
    std::uint32_t foregroundColour = 0;
    std::uint32_t backgroundColour = 0;
    std::uint32_t highlightColour = 0;
    std::string fontFace{};  // at most the record's 32 bytes
    std::int32_t fontWeight = 0;
    std::int32_t boxWidth = 0;
    std::int32_t boxHeight = 0;  // also the font's cell height
    std::int32_t characterCount = 0;
    std::uint32_t formatFlags = 0;

    bool hidden() const;
};

// A mouse area of the installed list, before its end record.
struct MouseAreaDescription {
    std::int32_t type = 0;
    std::int32_t boxX = 0;
    std::int32_t boxY = 0;
    std::int32_t boxWidth = 0;
    std::int32_t boxHeight = 0;
};

struct FrameDescription {
    // The first element's first picture's size; 1 x 1 without one.
    std::int32_t backgroundWidth = 1;
    std::int32_t backgroundHeight = 1;
    std::vector<ElementDescription> elements;
    // The elements the drawing draws, by tree index, in drawing order.
    std::vector<std::size_t> drawn;
    std::vector<MouseAreaDescription> mouseAreas;
    // What the host noticed and carried on with, as the panel holds it.
    std::vector<std::string> warnings;
};

// The pictures the tree uses, as the host decoded them, by ascending id.
struct PictureSet {
    std::vector<Picture> pictures;

    // The picture with that id, or null.
    const Picture* find(std::int32_t id) const;
};

}  // namespace host
