// The wheel page icon's callback chooses the page the display shows, from
// the height above the ground, the gear position and the two door values,
// and remembers in pageState how the wheel page was entered.
#include "page_selection.h"

#include <iterator>
#include <limits>

#include "frame/gauge.h"
#include "system_display.h"
#include "system_display_elements.h"

namespace system_display {
namespace {

constexpr double feetPerMetre = 3.280843;
constexpr double feetPerElevationUnit = 0.012815792;  // 3.280843 / 256, eight digits
constexpr double heightCorrection = 9;
constexpr double lowHeightCeiling = 800;
constexpr double noPicture = -1;
constexpr std::int32_t keepPageState = -1;

enum class Page { wheel, door, cruise };

// Height above the ground in feet.
double height() {
    return (altitude.value * feetPerMetre - groundElevation.value * feetPerElevationUnit) - heightCorrection;
}

// The gear position bands, bounds strict: above < gear < below.
struct GearBand {
    double above;
    double below;
    double picture;
    std::int32_t pageStateAfter;
};

constexpr double unbounded = std::numeric_limits<double>::infinity();

// clang-format off
constexpr GearBand gearBands[] = {
    // above    below     wheel picture   pageState
    {     0,     1000,    0,              2},
    {  1000,     3000,    1,              keepPageState},
    {  3000,     6000,    2,              keepPageState},
    {  6000,     9000,    3,              keepPageState},
    {  9000,    12000,    4,              keepPageState},
    { 12000,    16380,    5,              keepPageState},
    { 16380, unbounded,   6,              keepPageState},  // gear down and locked
};
// clang-format on
constexpr const GearBand& gearDown = gearBands[std::size(gearBands) - 1];

struct Selection {
    Page page;
    double picture;
};

// For a position that meets no row (not a number), the display keeps what
// it showed; before the first update that is the cruise page.
Selection lastSelection{Page::cruise, noPicture};

const GearBand* gearBandFor(double gear) {
    for (const GearBand& band : gearBands)
        if (gear > band.above && (band.below == unbounded || gear < band.below)) return &band;
    // A position exactly on a bound between two bands shows the band above
    // it, as the position just beyond the bound does.
    for (const GearBand& band : gearBands)
        if (band.above > 0 && gear == band.above) return &band;
    return nullptr;
}

void setPageState(std::int32_t state) {
    if (state != keepPageState) pageState = state;
}

double show(Selection selection) {
    gauge::setHidden(wheelPage.header, selection.page != Page::wheel);
    gauge::setHidden(cruisePage.header, selection.page != Page::cruise);
    gauge::setHidden(doorPage.header, selection.page != Page::door);
    lastSelection = selection;
    return selection.picture;
}

}  // namespace

double GAUGE_CALL wheelPageIndex(gauge::ModuleVariable* variable) {
    const double h = height();
    const double gear = variable->value;
    const bool lowHeight = h > 0 && h < lowHeightCeiling;

    // The engine page's flag stays 0 in this tree, which does not link that
    // page (see enginePageIndex); set, it takes the door page for the gear
    // down and the low-height wheel page away.
    if (lowHeight && gear < 1) {
        if (enginePageFlag < 1) {
            pageState = 1;
            return show({Page::wheel, 0});
        }
    }
    if (lowHeight && doorValueA.value == 0 && doorValueB.value == 0) return show({Page::door, noPicture});
    if (const GearBand* band = gearBandFor(gear)) {
        if (band == &gearDown) {
            if (enginePageFlag > 0) return show({Page::door, noPicture});
        }
        setPageState(band->pageStateAfter);
        return show({Page::wheel, band->picture});
    }
    if (gear <= 0) {
        pageState = 0;
        return show({Page::cruise, noPicture});
    }
    return show(lastSelection);
}

}  // namespace system_display
