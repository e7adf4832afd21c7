// The 68 bitmap ids of the navigation display (picture k of an element is its
// id + 3k). The records name them, the pictures program draws them, and the
// build lists in the module's resources what that program drew.
#pragma once

namespace navigation_display {

inline constexpr int screenId = 4096;
// 8192 is the label 35; 8193 + k is the label k.
inline constexpr int headingLabel35Id = 8192;
inline constexpr int headingLabelZeroId = 8193;
inline constexpr int leftCornerMaskId = 12288;
inline constexpr int rightCornerMaskId = 12289;
inline constexpr int arcVor1HeadId = 12304;
inline constexpr int arcVor1TailId = 12320;
inline constexpr int arcVor2HeadId = 12305;
inline constexpr int arcVor2TailId = 12321;
inline constexpr int arcAdfHeadId = 12336;
inline constexpr int arcAdfTailId = 12352;
inline constexpr int knobLeverLeftId = 12368;
inline constexpr int knobLeverRightId = 12371;
inline constexpr int vor1LabelId = 16384;
inline constexpr int adf1LabelId = 16387;
inline constexpr int adf2LabelId = 16386;
inline constexpr int vor2LabelId = 16389;
inline constexpr int vor1SymbolId = 16400;
inline constexpr int adfSymbolId = 16403;
inline constexpr int vor2SymbolId = 16406;
inline constexpr int arcOverlayId = 20480;
inline constexpr int modeKnobId = 20496;
inline constexpr int compassCardId = 20512;
inline constexpr int aircraftSymbolId = 20528;
inline constexpr int cyanBarTextureId = 20736;
inline constexpr int cyanBarWindowId = 20739;
inline constexpr int magentaBarTextureId = 20992;
inline constexpr int magentaBarWindowId = 20995;
inline constexpr int cyanCoursePointerId = 21248;
inline constexpr int magentaCoursePointerId = 21249;
inline constexpr int deviationScaleId = 21250;
inline constexpr int roseVor2PointerId = 21251;
inline constexpr int roseAdfPointerId = 21252;
inline constexpr int windArrowId = 21504;

// The id of the heading label of 10 x tens degrees (tens 0 to 35).
constexpr int headingLabelId(int tens) { return tens == 35 ? headingLabel35Id : headingLabelZeroId + tens; }

}  // namespace navigation_display
