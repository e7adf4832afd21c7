// The pointer callbacks: each half of the scale picks one of its 28
// pictures from the rate in its own direction.
#include "pointer_index.h"

#include "pointer_bands.h"
#include "vertical_speed.h"

namespace vertical_speed {
namespace {

// The band whose range holds the rate; a rate that meets no band (not a
// number) shows no pointer.
double bandPicture(double rate) {
    for (const PointerBand& band : pointerBands) {
        const bool belowTop = band.highestRate == noUpperLimit || rate <= band.highestRate;
        if (rate >= band.lowestRate && belowTop) return band.picture;
    }
    return noPointerPicture;
}

}  // namespace

double GAUGE_CALL upperPointerIndex(gauge::ModuleVariable* variable) {
    const double fpm = feetPerMinute(variable->value);
    if (fpm <= -10) return noPointerPicture;
    if (fpm <= 9) return zeroMarkPicture;
    return bandPicture(fpm);
}

double GAUGE_CALL lowerPointerIndex(gauge::ModuleVariable* variable) {
    const double fpm = feetPerMinute(variable->value);
    if (fpm >= 0) return noPointerPicture;
    if (fpm >= -9) return zeroMarkPicture;
    return bandPicture(-fpm);
}

}  // namespace vertical_speed
