// The callbacks of the elements laid over the pages: the spoiler arrows,
// the door page and the engine page that the tree does not reach.
#include "page_overlays.h"

#include "frame/gauge.h"
#include "system_display.h"
#include "system_display_elements.h"

namespace system_display {
namespace {

constexpr double spoilersDeployed = 16000;

}  // namespace

double GAUGE_CALL spoilerArrowsIndex(gauge::ModuleVariable* variable) {
    const bool shown =
        variable->value > spoilersDeployed && pageState > 0 && doorValueA.value > 0 && doorValueB.value > 0;
    return shown ? 1 : -1;
}

// Looks both door values up itself, so it sees this update's values.
double GAUGE_CALL doorPageIndex(gauge::ModuleVariable*) {
    gauge::lookupVariable(doorValueA);
    gauge::lookupVariable(doorValueB);
    return doorValueA.value == 0 && doorValueB.value == 0 ? 1 : -1;
}

// The engine page's: never called by a host, since the tree does not link
// that page, but kept as its record names it.
double GAUGE_CALL enginePageIndex(gauge::ModuleVariable* variable) {
    if (variable->value > 0) {
        enginePageFlag = 1;
        return 1;
    }
    enginePageFlag = 0;
    return -1;
}

}  // namespace system_display
