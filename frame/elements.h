// Builders for element records, so that a gauge's tree reads as one line of
// settings per element. Everything not named here is zero, as the host expects.
//
// Coordinates are gauge pixels: x to the right, y down, (0,0) the top-left
// corner of the background, the root element's picture. Every position is
// the element's own place in the gauge, not relative to the element whose
// list names it, and may lie outside the background (the navigation
// display's knobs lie above it and to its right).
#pragma once

#include <cstring>

#include "float_state.h"
#include "gauge.h"

namespace gauge {

// What every element kind has: its header.
struct Placement {
    // The bitmap id of the element's first picture; picture k is id + 3k. A
    // static image or a needle has picture 0 alone, an icon its image count,
    // a sprite two (texture id, window id + 3). Strings have none: -1.
    std::int32_t resourceId;
    // Where the picture's top-left corner goes (static images, icons), the
    // text box's (strings), the window picture's (sprites); for a needle the
    // gauge point it turns about.
    std::int32_t x;
    std::int32_t y;
    // Stored as given and never changed by the gauge but for the Hidden bit
    // (0x40000000, see setHidden), which starts clear. The values the gauges
    // use are made of the bits 0x1, 0x2, 0x4 and 0x10 (0x3 to 0x17); what
    // those bits mean is the simulator's, and our host draws the same
    // whatever they are.
    std::uint32_t imageFlags;
    // The elements that follow this one in tree order (depth first, each list
    // in its order), ended by a null entry; null for none.
    ElementHeader* const* next = nullptr;
    // The module's one failure list, or null. Our host does not read it.
    const FailureRecord* failureRecord = nullptr;
    // A needle's pivot: the pixel of its picture that lies on the position
    // and about which it turns. Static images, icons and strings keep (0,0).
    // A sprite's offset is the simulator's to read: our host reads the
    // offsets of needles only.
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
};

constexpr ElementHeader elementHeader(ElementKind kind, const Placement& placement) {
    return ElementHeader{
        .kind = kind,
        .resourceId = placement.resourceId,
        .positionX = placement.x,
        .positionY = placement.y,
        .hostWords = {},
        .offsetX = placement.offsetX,
        .offsetY = placement.offsetY,
        .gauge = &gaugeHeader,
        .hostWord = 0,
        .nextList = placement.next,
        .failureRecord = placement.failureRecord,
        .imageFlags = placement.imageFlags,
        .reserved = {},
    };
}

// A simulator value by its token (0 for none). The host refreshes an
// element's variables before it calls the element's callbacks, hidden
// elements included; the gauge reads only the value field.
constexpr ModuleVariable variable(std::int32_t token) { return ModuleVariable{token, 0, 0, 0.0, 0.0}; }

// A fixed picture. The root of every gauge is one: during installElements
// the host leaves the address of a record of its own in the root's first
// host-owned word, from which the frame takes the size pointer.
constexpr StaticImageElement staticImage(const Placement& placement) {
    return StaticImageElement{elementHeader(staticImageKind, placement), {}};
}

// A picture turned by its callback's result: degrees clockwise from straight
// up, 0 showing it as drawn, about the pivot (the placement's offsets) put on
// the position. The angle is used as returned, not brought into a range; our
// host draws nothing for one that is no finite number. The needle point,
// which our host does not read, is stored equal to the position here, as for
// every needle of these gauges but the navigation display's wind arrow.
constexpr NeedleElement needle(const Placement& placement, std::int32_t token, ValueCallback callback) {
    return NeedleElement{
        elementHeader(needleKind, placement), variable(token), callback, {}, placement.x, placement.y, {}};
}

struct NeedlePoint {
    std::int32_t x;
    std::int32_t y;
};

// A needle whose stored needle point is not its position.
constexpr NeedleElement needle(const Placement& placement, std::int32_t token, ValueCallback callback,
                               NeedlePoint point) {
    return NeedleElement{
        elementHeader(needleKind, placement), variable(token), callback, {}, point.x, point.y, {}};
}

// One of `imageCount` pictures, id + 3k, chosen by its callback's result k;
// -1 shows none. A one-picture icon shows its picture for 1 as well as for 0.
// Our host truncates the result toward zero and shows nothing for one below
// 0 or at the count and beyond.
constexpr IconElement icon(const Placement& placement, std::int32_t token, ValueCallback callback,
                           std::int32_t imageCount) {
    return IconElement{elementHeader(iconKind, placement), variable(token), callback, {}, imageCount, {}};
}

// One of a sprite's x shift, y shift and turn: its callback's result times
// `scale`. The default, token 0 with no callback and scale 0.0, takes no part.
struct SpriteSourceSettings {
    std::int32_t token = 0;
    ValueCallback callback = nullptr;
    double scale = 0.0;
};

// The texture's scale (1.0 in these gauges) and its centre, the point
// between pixels that lies on the middle of the window picture before the
// shift: (128,128) is the middle of a 256 x 256 texture.
struct SpriteTexture {
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    std::int32_t centreX;
    std::int32_t centreY;
};

constexpr SpriteSource spriteSource(const SpriteSourceSettings& settings) {
    return SpriteSource{variable(settings.token), settings.callback, settings.scale};
}

// A texture (picture id) that the host shifts and turns and shows through a
// window picture (id + 3) placed at the position. In our host a positive x
// shift moves the texture right and a positive y shift down, before the
// turn, and a positive turn is counter-clockwise, the sense opposite to a
// needle: a texture turned by -a lines up with a needle turned by a.
constexpr SpriteElement sprite(const Placement& placement, const SpriteSourceSettings& x,
                               const SpriteSourceSettings& y, const SpriteSourceSettings& rotation,
                               const SpriteTexture& texture) {
    return SpriteElement{elementHeader(spriteKind, placement),
                         spriteSource(x),
                         spriteSource(y),
                         spriteSource(rotation),
                         texture.scaleX,
                         texture.scaleY,
                         texture.centreX,
                         texture.centreY,
                         {}};
}

// Windows COLORREF: 0x00BBGGRR.
constexpr std::uint32_t colourRef(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<std::uint32_t>(red) | static_cast<std::uint32_t>(green) << 8 |
           static_cast<std::uint32_t>(blue) << 16;
}

inline constexpr std::int32_t normalWeight = 400;
inline constexpr std::int32_t defaultCharacterSet = 1;
inline constexpr std::uint32_t centredSingleLine = 0x25;  // centred both ways, one line

// A text the host draws in a Windows font. The callback is handed the first
// variable's value as a double, not its element: it reaches its own record
// (its text buffer, colour and Hidden bit) by name, the record declared
// `extern` in the gauge's header of records that callbacks write into.
struct StringSettings {
    // Up to three variables, refreshed before the callback runs; the callback
    // reads the second and third, and the raw value of an integer or text
    // token, from the record itself.
    std::int32_t tokens[3] = {};
    // Writes the text, zero-ended, into the record's textBuffer with
    // wsprintfA or runtimeSprintf (text_format.h), and returns the value it
    // was given or the number it shows; the host draws the text alone.
    StringCallback callback;
    // The box the text is placed in and clipped to; our host sizes the font
    // by the box's height.
    std::int32_t boxWidth;
    std::int32_t boxHeight;
    // COLORREFs (colourRef). The foreground is read at every drawing, so a
    // callback may change it; our host draws the text over what lies beneath
    // and reads neither the background nor the highlight.
    std::uint32_t foreground;
    std::uint32_t background;
    std::uint32_t highlight;
    // A Windows face name: "Arial" or "Small Fonts" in these gauges.
    const char* fontFace;
    // The characters the text has room for: the host's buffer holds this
    // many and the terminating zero. Our host warns of a text written past it.
    std::int32_t characterCount;
    std::int32_t fontWeight = normalWeight;
    // The Windows character set; texts are bytes of code page 1252 (0xB0 is
    // the degree sign). Our host does not read it.
    std::int32_t characterSet = defaultCharacterSet;
    // Windows text-drawing flags: 0x1 centred, 0x2 right, 0x4 centred
    // vertically, 0x8 at the bottom, 0x20 one line, 0x100 not clipped.
    std::uint32_t formatFlags = centredSingleLine;
};

constexpr StringElement text(const Placement& placement, const StringSettings& settings) {
    StringElement element{};
    element.header = elementHeader(stringKind, placement);
    for (int i = 0; i < 3; ++i) element.variables[i] = variable(settings.tokens[i]);
    element.callback = settings.callback;
    element.boxWidth = settings.boxWidth;
    element.boxHeight = settings.boxHeight;
    element.foregroundColour = settings.foreground;
    element.backgroundColour = settings.background;
    element.highlightColour = settings.highlight;
    for (int i = 0; i < 31 && settings.fontFace[i] != '\0'; ++i) element.fontFace[i] = settings.fontFace[i];
    element.fontWeight = settings.fontWeight;
    element.characterSet = settings.characterSet;
    element.formatFlags = settings.formatFlags;
    element.characterCount = settings.characterCount;
    return element;
}

// Mouse-area records: a list is a parent area, its child areas, the end of
// the parent and the end of the list. The structural records have an empty
// box and cursor code -1. The help identifier is 0 but on the vertical speed
// scale's parent (0xA505); what the simulator does with it is its own, and
// our host does not read it.
constexpr MouseArea structuralArea(MouseAreaType type, std::uint32_t helpIdentifier = 0) {
    return MouseArea{type, 0, 0, 0, 0, -1, helpIdentifier, 0, 0, nullptr, 0};
}

inline constexpr std::int32_t clickableCursor = 5;
inline constexpr std::uint32_t clickEvents = 0x20000000;

// The host calls a mouse callback on its own; the module's floating-point
// state is set around it, as around the update routine.
template <MouseCallback callback>
std::int32_t GAUGE_CALL mouseCallbackInModuleState(std::uint32_t first, std::uint32_t second) {
    const ModuleFloatState floatState;
    return callback(first, second);
}

// A clickable area (cursor code 5, event flags 0x20000000) over the box x, y,
// width, height in gauge pixels, which may lie outside the background. Its
// callback takes two words, which no gauge reads, and returns 0.
template <MouseCallback callback>
constexpr MouseArea childArea(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    return MouseArea{mouseChild, x,
                     y,          width,
                     height,     clickableCursor,
                     0,          clickEvents,
                     0,          mouseCallbackInModuleState<callback>,
                     0};
}

}  // namespace gauge
