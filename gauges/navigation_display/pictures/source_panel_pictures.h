// The pictures of the two source panels in the screen's lower corners: the
// label that names a source and the small symbol of its bearing pointer.
#pragma once

#include "paint_canvas.h"

namespace navigation_display {

inline constexpr int sourceLabelWidth = 24;
inline constexpr int sourceLabelHeight = 8;
inline constexpr int sourceSymbolWidth = 7;
inline constexpr int sourceSymbolHeight = 16;

enum class SourceLabel { vor1, adf1, adf2, vor2 };
paint::Canvas paintSourceLabel(SourceLabel label);

enum class SourceSymbol { vor1, adf, vor2 };
paint::Canvas paintSourceSymbol(SourceSymbol symbol);

}  // namespace navigation_display
