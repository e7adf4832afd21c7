// The display's element records that callbacks write into: their own or
// another element's Hidden bit, a text, a colour.
#pragma once

#include <array>

#include "frame/records.h"
#include "heading_labels.h"

namespace navigation_display {

// Switched with the arc overlay.
extern gauge::StaticImageElement rightCornerMask;
extern gauge::StaticImageElement leftCornerMask;

// By label number, 0 to 35; the tree runs 34, 33, ..., 0, 35.
extern std::array<gauge::NeedleElement, headingLabelCount> headingLabelElements;

// Bearing marks on the arc and the rose bearing pointers.
extern gauge::NeedleElement arcVor1Tail;
extern gauge::NeedleElement arcVor1Head;
extern gauge::NeedleElement arcVor2Tail;
extern gauge::NeedleElement arcVor2Head;
extern gauge::NeedleElement arcAdfHead;
extern gauge::NeedleElement arcAdfTail;
extern gauge::NeedleElement roseVor2Pointer;
extern gauge::NeedleElement roseAdfPointer;

// The rose compass card and the two course sets.
extern gauge::NeedleElement roseCompassCard;
extern gauge::SpriteElement cyanDeviationBar;
extern gauge::SpriteElement magentaDeviationBar;
extern gauge::NeedleElement cyanCoursePointer;
extern gauge::NeedleElement magentaCoursePointer;
extern gauge::NeedleElement deviationScale;

// Wind and first-VOR readouts, the wind arrow.
extern gauge::StringElement windSpeedReadout;
extern gauge::StringElement windDirectionReadout;
extern gauge::StringElement identReadout;
extern gauge::StringElement courseReadout;
extern gauge::StringElement distanceReadout;
extern gauge::StringElement distanceUnitLabel;
extern gauge::StringElement timeReadout;
extern gauge::NeedleElement windArrow;

// The texts of the two source panels.
extern gauge::StringElement leftDistanceReadout;
extern gauge::StringElement leftIdentReadout;
extern gauge::StringElement rightDistanceReadout;
extern gauge::StringElement rightIdentReadout;

}  // namespace navigation_display
