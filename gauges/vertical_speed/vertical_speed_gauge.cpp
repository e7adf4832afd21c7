// The vertical speed scale, gauge "Lissend" of module Pelmar: an 11 x 119
// strip with a pointer icon for each half and four readouts. Each element's
// next list holds the element of the following line, so the records below
// are in tree order.
#include "frame/elements.h"
#include "pointer_bands.h"
#include "pointer_index.h"
#include "rate_readouts.h"
#include "vertical_speed.h"
#include "vertical_speed_elements.h"
#include "vertical_speed_pictures.h"

using namespace gauge;

namespace vertical_speed {
namespace {

// Both pointers and all four readouts list these two records; the background lists none.
const FailureRecord failures[] = {{1, 3}, {0, 3}};

constexpr std::uint32_t green = colourRef(0, 255, 0);
constexpr std::uint32_t amber = colourRef(255, 128, 0);

// Declared ahead of their definitions because the next lists below take the addresses of their
// headers; the text elements are declared in vertical_speed_elements.h.
extern IconElement lowerPointer;
extern IconElement upperPointer;

// A null ends each list. To insert an element, point its predecessor's list at it and give it a
// list naming the old successor, or the rest of the chain drops out of the tree.
ElementHeader* const afterBackground[] = {&lowerPointer.header, nullptr};
ElementHeader* const afterLowerPointer[] = {&upperPointer.header, nullptr};
ElementHeader* const afterUpperPointer[] = {&upperGreenText.header, nullptr};
ElementHeader* const afterUpperGreen[] = {&upperAmberText.header, nullptr};
ElementHeader* const afterUpperAmber[] = {&lowerGreenText.header, nullptr};
ElementHeader* const afterLowerGreen[] = {&lowerAmberText.header, nullptr};

// The four readouts differ in callback and colour alone. Two characters hold at most 99 hundreds,
// that is 9,900 ft/min.
constexpr StringSettings readout(StringCallback callback, std::uint32_t colour) {
    return StringSettings{.tokens = {verticalSpeedToken, 0, 0},
                          .callback = callback,
                          .boxWidth = 11,
                          .boxHeight = 11,
                          .foreground = colour,
                          .background = 0,
                          .highlight = colour,
                          .fontFace = "Arial",
                          .characterCount = 2};
}

// clang-format off
constinit StaticImageElement background = staticImage({backgroundId, 0, 0, 0x5, afterBackground});
// Picture ids run from 12285 to 12285 + 3 * 27 = 12366, clear of the upper half's 8189 to 8270.
constinit IconElement lowerPointer = icon({lowerPointerFirstId, 0, 59, 0x4, afterLowerPointer, failures},
                                          verticalSpeedToken, lowerPointerIndex, pictureCount);
constinit IconElement upperPointer = icon({upperPointerFirstId, 0, 1, 0x4, afterUpperPointer, failures},
                                          verticalSpeedToken, upperPointerIndex, pictureCount);
// clang-format on

ElementHeader* elementCell[] = {&background.header, nullptr};

// A parent that closes with no child inside, then the end mark at which a walk over the areas
// stops.
MouseArea mouseAreas[] = {
    structuralArea(mouseParent, 0xA505),
    structuralArea(mouseParentEnd),
    structuralArea(mouseListEnd),
};

}  // namespace

// Green and amber share one box, so the texts their callbacks write decide which is seen. These
// four stand outside the unnamed namespace because the callbacks reach them by name.
constinit StringElement upperGreenText =
    text({-1, 0, -1, 0x6, afterUpperGreen, failures}, readout(upperGreenReadout, green));
constinit StringElement upperAmberText =
    text({-1, 0, -1, 0x6, afterUpperAmber, failures}, readout(upperAmberReadout, amber));
constinit StringElement lowerGreenText =
    text({-1, 0, 109, 0x6, afterLowerGreen, failures}, readout(lowerGreenReadout, green));
// The null next list ends the chain that starts at the background.
constinit StringElement lowerAmberText =
    text({-1, 0, 109, 0x6, nullptr, failures}, readout(lowerAmberReadout, amber));

}  // namespace vertical_speed

constinit GaugeHeader gaugeHeader = gaugeHeaderFor("Lissend", vertical_speed::elementCell, 11);

// No registered variables, no last step of the update.
constinit const GaugeParts gaugeParts = {
    .mouseAreas = vertical_speed::mouseAreas,
    .bindAtInstall = {nullptr, 0},
    .bindAtInitialize = {nullptr, 0},
    .refreshAtUpdate = {nullptr, 0},
    .finishUpdate = nullptr,
};
