// The three knobs' toggles, the arc overlay with its corner masks, the rose
// mode's icons, and the visibility step that ends every update.
#include "modes.h"

#include "frame/gauge.h"
#include "navigation_display.h"
#include "navigation_display_elements.h"

namespace navigation_display {
namespace {

// 1.0 becomes 0.0, anything else becomes 1.0.
std::int32_t toggle(double& state) {
    const bool wasOn = state == 1.0;
    state = 0.0;
    if (!wasOn) state = 1.0;
    return 0;
}

}  // namespace

std::int32_t GAUGE_CALL modeToggle(std::uint32_t, std::uint32_t) { return toggle(DisplayMode); }
std::int32_t GAUGE_CALL rightSelectorToggle(std::uint32_t, std::uint32_t) { return toggle(RightSelector); }
std::int32_t GAUGE_CALL leftSelectorToggle(std::uint32_t, std::uint32_t) { return toggle(LeftSelector); }

double GAUGE_CALL arcOverlayIndex(gauge::ModuleVariable*) {
    const bool arc = arcMode();
    gauge::setHidden(leftCornerMask.header, !arc);
    gauge::setHidden(rightCornerMask.header, !arc);
    return arc ? 0.0 : noPicture;
}

double GAUGE_CALL roseModeIndex(gauge::ModuleVariable*) { return arcMode() ? noPicture : 0.0; }

void visibilityStep() {
    // The flag is an integer in the value's first four bytes; the last four
    // stay zero, so the double is zero exactly when the flag is.
    if (registered::vor1Flag.value == 0.0) {
        gauge::setHidden(arcVor1Tail.header, true);
        gauge::setHidden(arcVor1Head.header, true);
    }
}

}  // namespace navigation_display
