// The navigation display's module state and registered variables, which
// the callbacks of every part of the display read.
#pragma once

#include "frame/elements.h"
#include "frame/gauge.h"
#include "frame/records.h"

namespace navigation_display {

// Written only by the mouse toggles, always 0.0 or 1.0; 0.0 at load.
extern double DisplayMode;    // 0.0 arc mode, 1.0 rose mode
extern double LeftSelector;   // 0.0 first VOR, 1.0 ADF
extern double RightSelector;  // 0.0 ADF, 1.0 second VOR

// Bound at install, refreshed after every update; a callback that reads one
// sees the end of the previous update unless a callback refreshed it first.
namespace registered {
extern gauge::ModuleVariable heading;      // token 81, degrees
extern gauge::ModuleVariable windHeading;  // token 86, degrees, turns the wind arrow
extern gauge::ModuleVariable courseCode;   // token 42, integer: 128 the cyan course set
extern gauge::ModuleVariable vor1Flag;     // token 43, integer: 0 while the first VOR gives no data
extern gauge::ModuleVariable token52;      // token 52, refreshed but never read
extern gauge::ModuleVariable adfFlag;      // token 20, 0.0 while the ADF gives no data
extern gauge::ModuleVariable vor2Flag;     // token 58, data from 1.0 up
}  // namespace registered

inline bool arcMode() { return DisplayMode == 0.0; }
inline bool roseMode() { return DisplayMode == 1.0; }

// The first VOR gives data while the integer in its flag's first four bytes is not zero.
inline bool firstVorGivesData() { return gauge::integerValue(registered::vor1Flag) != 0; }

// An icon callback's index for no picture.
inline constexpr double noPicture = -1.0;

inline constexpr std::uint32_t white = gauge::colourRef(255, 255, 255);
inline constexpr std::uint32_t green = gauge::colourRef(0, 255, 0);

}  // namespace navigation_display
