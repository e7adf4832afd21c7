// The lower system display, gauge "Ostrel": a 189 x 189 screen that shows
// the wheel page, the door page or the cruise page by itself. Each element's
// next list holds the element of the following line, so the records below
// are in tree order.
#include "frame/elements.h"
#include "page_overlays.h"
#include "page_selection.h"
#include "system_display.h"
#include "system_display_elements.h"
#include "system_display_pictures.h"

using namespace gauge;

namespace system_display {

constinit ModuleVariable groundElevation = variable(2);
constinit ModuleVariable altitude = variable(73);
constinit ModuleVariable doorValueA = variable(136);
constinit ModuleVariable doorValueB = variable(171);
constinit std::int32_t pageState = 0;
constinit std::int32_t enginePageFlag = 0;

namespace {

const FailureRecord failures[] = {{1, 2}, {0, 0}};

extern IconElement spoilerArrows;

ElementHeader* const afterBackground[] = {&wheelPage.header, nullptr};
ElementHeader* const afterWheelPage[] = {&spoilerArrows.header, nullptr};
ElementHeader* const afterSpoilerArrows[] = {&cruisePage.header, nullptr};
ElementHeader* const afterCruisePage[] = {&doorPage.header, nullptr};

constinit StaticImageElement background = staticImage({backgroundId, 0, 0, 0x15, afterBackground, failures});

// clang-format off
constinit IconElement spoilerArrows = icon({spoilerArrowsId, 0, 126, 0x17, afterSpoilerArrows, failures},
                                           325, spoilerArrowsIndex, 1);
// clang-format on

// The engine page: defined, but no list that the tree reaches names it.
// Linked, its next list would put it between the background and the wheel
// page; the list that holds it alone is named by nothing, and kept in the
// module all the same, with the page, by the attribute.
constinit IconElement enginePage =
    icon({enginePageId, 0, 0, 0x7, afterBackground, failures}, 60, enginePageIndex, 1);
[[maybe_unused, gnu::used]] ElementHeader* const enginePageList[] = {&enginePage.header, nullptr};

ElementHeader* elementCell[] = {&background.header, nullptr};

ModuleVariable* const registeredVariables[] = {&groundElevation, &altitude, &doorValueA, &doorValueB};

MouseArea mouseAreas[] = {
    structuralArea(mouseParent),
    structuralArea(mouseParentEnd),
    structuralArea(mouseListEnd),
};

}  // namespace

// clang-format off
constinit IconElement wheelPage = icon({wheelPageFirstId, 0, 0, 0x17, afterWheelPage, failures}, 333, wheelPageIndex, wheelPagePictureCount);
constinit StaticImageElement cruisePage = staticImage({cruisePageId, 0, 0, 0x7, afterCruisePage});
constinit IconElement doorPage = icon({doorPageId, 0, 0, 0x7, nullptr, failures}, 0, doorPageIndex, 1);
// clang-format on

}  // namespace system_display

constinit GaugeHeader gaugeHeader = gaugeHeaderFor("Ostrel", system_display::elementCell, 100);

constinit const GaugeParts gaugeParts = {
    .mouseAreas = system_display::mouseAreas,
    .bindAtInstall = {nullptr, 0},
    .bindAtInitialize = variableList(system_display::registeredVariables),
    .refreshAtUpdate = variableList(system_display::registeredVariables),
    .finishUpdate = nullptr,
};
