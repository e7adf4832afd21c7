// Builders for element records, so that a gauge's tree reads as one line of
// settings per element. Everything not named here is zero, as the host expects.
#pragma once

#include <cstring>

#include "float_state.h"
#include "gauge.h"

namespace gauge {

struct Placement {
    std::int32_t resourceId;
    std::int32_t x;
    std::int32_t y;
    std::uint32_t imageFlags;
    ElementHeader* const* next = nullptr;
    const FailureRecord* failureRecord = nullptr;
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

constexpr ModuleVariable variable(std::int32_t token) { return ModuleVariable{token, 0, 0, 0.0, 0.0}; }

constexpr StaticImageElement staticImage(const Placement& placement) {
    return StaticImageElement{elementHeader(staticImageKind, placement), {}};
}

// The needle point is the position.
constexpr NeedleElement needle(const Placement& placement, std::int32_t token, ValueCallback callback) {
    return NeedleElement{
        elementHeader(needleKind, placement), variable(token), callback, {}, placement.x, placement.y, {}};
}

struct NeedlePoint {
    std::int32_t x;
    std::int32_t y;
};

// A needle whose needle point is not its position.
constexpr NeedleElement needle(const Placement& placement, std::int32_t token, ValueCallback callback,
                               NeedlePoint point) {
    return NeedleElement{
        elementHeader(needleKind, placement), variable(token), callback, {}, point.x, point.y, {}};
}

constexpr IconElement icon(const Placement& placement, std::int32_t token, ValueCallback callback,
                           std::int32_t imageCount) {
    return IconElement{elementHeader(iconKind, placement), variable(token), callback, {}, imageCount, {}};
}

struct SpriteSourceSettings {
    std::int32_t token = 0;
    ValueCallback callback = nullptr;
    double scale = 0.0;
};

struct SpriteTexture {
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    std::int32_t centreX;
    std::int32_t centreY;
};

constexpr SpriteSource spriteSource(const SpriteSourceSettings& settings) {
    return SpriteSource{variable(settings.token), settings.callback, settings.scale};
}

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

struct StringSettings {
    std::int32_t tokens[3] = {};
    StringCallback callback;
    std::int32_t boxWidth;
    std::int32_t boxHeight;
    std::uint32_t foreground;
    std::uint32_t background;
    std::uint32_t highlight;
    const char* fontFace;
    std::int32_t characterCount;
    std::int32_t fontWeight = normalWeight;
    std::int32_t characterSet = defaultCharacterSet;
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

// Mouse-area records.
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
