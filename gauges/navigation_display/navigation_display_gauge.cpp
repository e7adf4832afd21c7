// The navigation display, gauge "Vannick": a 189 x 181 screen in arc or rose
// mode, with three mouse areas over the knobs beside it. The records below
// are in tree order; each element's next list holds the element of the
// following definition unless its list says otherwise.
#include <utility>

#include "bearing_pointers.h"
#include "frame/elements.h"
#include "heading_labels.h"
#include "modes.h"
#include "navigation_display.h"
#include "navigation_display_elements.h"
#include "navigation_display_pictures.h"
#include "navigation_readouts.h"
#include "rose_course.h"
#include "source_panels.h"

using namespace gauge;

namespace navigation_display {

// The zeroes are the load state: arc mode, first VOR in the left panel, ADF in the right one.
constinit double DisplayMode = 0.0;
constinit double LeftSelector = 0.0;
constinit double RightSelector = 0.0;

namespace registered {
// Defining a variable here is not enough: bindOrder and refreshOrder below must both list it, or
// it is not bound at install or keeps an old value.
constinit ModuleVariable heading = variable(81);
constinit ModuleVariable windHeading = variable(86);
constinit ModuleVariable courseCode = variable(42);
constinit ModuleVariable vor1Flag = variable(43);
constinit ModuleVariable token52 = variable(52);
constinit ModuleVariable adfFlag = variable(20);
constinit ModuleVariable vor2Flag = variable(58);
}  // namespace registered

namespace {

// Shared by the elements that name it. The background, the two corner masks and the mode knob name
// no failure table.
const FailureRecord failures[] = {{1, 3}, {0, 0}};

// Tokens the elements read.
constexpr std::int32_t noToken = 0;
// Also the token of registered::heading, but the heading labels work from the variable handed to
// their callback, not from the registered copy.
constexpr std::int32_t headingToken = 81;
constexpr std::int32_t vor1RadialToken = 25;
constexpr std::int32_t vor2BearingToken = 59;
constexpr std::int32_t adfBearingToken = 39;
constexpr std::int32_t deviationToken = 40;
constexpr std::int32_t courseToken = 45;
constexpr std::int32_t windSpeedToken = 343;
constexpr std::int32_t windDirectionToken = 344;
constexpr std::int32_t vor1IdentToken = 47;
// Four texts read this distance: the distance itself, its unit, the time to go and the left
// panel's distance. A change of token reaches them all.
constexpr std::int32_t vor1DistanceToken = 31;
constexpr std::int32_t speedToken = 32;
constexpr std::int32_t leftLabelToken = 46;
constexpr std::int32_t rightLabelToken = 55;
constexpr std::int32_t adfIdentToken = 19;
constexpr std::int32_t vor2IdentToken = 56;
constexpr std::int32_t vor2DistanceToken = 35;

// The arc centre, about which the heading labels and the arc marks turn,
// and the rose centre of the card, course set and rose pointers.
constexpr int arcX = 94, arcY = 175;
constexpr int roseX = 92, roseY = 99;

constexpr std::uint32_t black = colourRef(0, 0, 0);

// Gathers what the text elements have in common: box height, black background and font. A text
// that needs two values passes secondToken, as the time and the two panel idents do; for the
// others it stays 0, the same as noToken.
constexpr StringSettings readout(std::int32_t token, StringCallback callback, std::int32_t width,
                                 std::int32_t characterCount, std::uint32_t foreground,
                                 std::uint32_t highlight, std::int32_t secondToken = 0) {
    return StringSettings{.tokens = {token, secondToken, 0},
                          .callback = callback,
                          .boxWidth = width,
                          .boxHeight = 8,
                          .foreground = foreground,
                          .background = black,
                          .highlight = highlight,
                          .fontFace = "Small Fonts",
                          .characterCount = characterCount};
}

// The next lists below take these addresses before the records are defined. The declarations stand
// in the unnamed namespace, so each definition further down must reopen that namespace; outside
// it, the definition would make a second, different object.
extern IconElement arcOverlay;
extern IconElement leftKnob;
extern IconElement rightKnob;
extern IconElement modeKnob;
extern IconElement aircraftSymbol;
extern IconElement leftSourceSymbol;
extern IconElement leftSourceLabel;
extern IconElement rightSourceSymbol;
extern IconElement rightSourceLabel;

// The heading labels, by label number; each lists the label below it on the
// scale, label 0 lists 35, and 35 lists the two corner masks.
constexpr int firstLabelInTree = 34;
// Starting from 34 this gives 33, 32 and so on to 0, and 0 gives 35. For 35 it gives 34, which
// would close the chain into a loop; headingLabelElement therefore takes afterLabel35 for that
// label and leaves its slot in afterLabel unused.
constexpr std::size_t labelAfter(std::size_t label) { return label == 0 ? 35 : label - 1; }

// The right mask has no next list, so the rest of the tree hangs from the left mask. Dropping the
// left mask from this list would cut off everything from the first VOR's arc marks onward.
ElementHeader* const afterLabel35[] = {&rightCornerMask.header, &leftCornerMask.header, nullptr};

// Expands to one list per label, each holding a single successor and the closing nullptr. The
// labels must come in as 0 to 35 in order, because afterLabel is indexed by label number.
template <std::size_t... labels>
constexpr std::array<std::array<ElementHeader*, 2>, headingLabelCount> labelNextLists(
    std::index_sequence<labels...>) {
    return {{{&headingLabelElements[labelAfter(labels)].header, nullptr}...}};
}
// The label records are given pointers into this array, so it has to be a static object and not a
// temporary. constinit makes the compiler reject it if the addresses cannot be set before any code
// runs.
constinit const std::array<std::array<ElementHeader*, 2>, headingLabelCount> afterLabel =
    labelNextLists(std::make_index_sequence<headingLabelCount>{});

// The labels differ in picture, next list and callback; position, offsets and token are the same
// for all 36. The label number is also used as the index into headingLabels, so the table must
// stay sorted by label.
constexpr NeedleElement headingLabelElement(std::size_t label, ValueCallback callback) {
    ElementHeader* const* next = label == 35 ? afterLabel35 : afterLabel[label].data();
    return needle({headingLabels[label].picture, arcX, arcY, 0x7, next, failures, 5, 143}, headingToken,
                  callback);
}

// A callback receives a variable and nothing that tells which label it serves. Each element
// therefore gets its own instance of the template, with the label number built in.
template <std::size_t... labels>
constexpr std::array<NeedleElement, headingLabelCount> headingLabelList(std::index_sequence<labels...>) {
    return {headingLabelElement(labels, headingLabelAngle<labels>)...};
}

// Every next list ends with nullptr. Where a list names several elements, one of them carries the
// tree on and the others have no next list of their own.
ElementHeader* const afterBackground[] = {&arcOverlay.header, nullptr};
ElementHeader* const afterArcOverlay[] = {&headingLabelElements[firstLabelInTree].header, nullptr};
ElementHeader* const afterLeftCornerMask[] = {&arcVor1Tail.header, nullptr};
// The left knob is a leaf here; the tree goes on through the first VOR's head mark.
ElementHeader* const afterArcVor1Tail[] = {&leftKnob.header, &arcVor1Head.header, nullptr};
ElementHeader* const afterArcVor1Head[] = {&arcVor2Tail.header, nullptr};
ElementHeader* const afterArcVor2Tail[] = {&arcVor2Head.header, nullptr};
// Both ADF marks are leaves, so the right knob is what links the arc marks to the readouts.
ElementHeader* const afterArcVor2Head[] = {&arcAdfHead.header, &arcAdfTail.header, &rightKnob.header,
                                           nullptr};
ElementHeader* const afterRightKnob[] = {&windSpeedReadout.header, &windDirectionReadout.header, nullptr};
// Of these five readouts the time carries the tree on, to the mode knob.
ElementHeader* const afterWindDirection[] = {&identReadout.header,    &courseReadout.header,
                                             &distanceReadout.header, &distanceUnitLabel.header,
                                             &timeReadout.header,     nullptr};
ElementHeader* const afterTimeReadout[] = {&modeKnob.header, nullptr};
ElementHeader* const afterModeKnob[] = {&roseCompassCard.header, nullptr};
// From the mode knob to the aircraft symbol the tree is a single chain. To take out one element,
// point its predecessor's list at its successor, or all that follows is lost from the tree.
ElementHeader* const afterCompassCard[] = {&cyanDeviationBar.header, nullptr};
ElementHeader* const afterCyanBar[] = {&magentaDeviationBar.header, nullptr};
ElementHeader* const afterMagentaBar[] = {&cyanCoursePointer.header, nullptr};
ElementHeader* const afterCyanPointer[] = {&magentaCoursePointer.header, nullptr};
ElementHeader* const afterMagentaPointer[] = {&deviationScale.header, nullptr};
ElementHeader* const afterDeviationScale[] = {&roseVor2Pointer.header, nullptr};
ElementHeader* const afterRoseVor2[] = {&roseAdfPointer.header, nullptr};
ElementHeader* const afterRoseAdf[] = {&aircraftSymbol.header, nullptr};
// The left ident carries the tree on to the right panel, whose ident in turn leads to the wind
// arrow, the last element.
ElementHeader* const afterAircraftSymbol[] = {&leftSourceSymbol.header, &leftDistanceReadout.header,
                                              &leftSourceLabel.header, &leftIdentReadout.header, nullptr};
ElementHeader* const afterLeftIdent[] = {&rightSourceSymbol.header, &rightDistanceReadout.header,
                                         &rightSourceLabel.header, &rightIdentReadout.header, nullptr};
ElementHeader* const afterRightIdent[] = {&windArrow.header, nullptr};

// The deviation bars: the lateral deviation moves the texture, 127 units to
// 32.5 pixels; the course angle turns it the opposite way to a needle.
constexpr double deviationScaleFactor = -0.2559055118110236;  // -32.5 / 127
// Shared by both deviation bars, so a change here moves the cyan and the magenta bar alike.
constexpr SpriteTexture deviationTexture{.scaleX = 1.0f, .scaleY = 1.0f, .centreX = 128, .centreY = 128};

// clang-format off
constinit StaticImageElement background = staticImage({screenId, 0, 0, 0x15, afterBackground});
// The callback needs no token, since it reads DisplayMode. It also shows and hides the two corner
// masks, which are static images without a callback of their own.
constinit IconElement arcOverlay = icon({arcOverlayId, 0, 45, 0x17, afterArcOverlay, failures}, noToken, arcOverlayIndex, 1);
// clang-format on

}  // namespace

// The index must equal the label number: headingLabelAngle uses label.label to find the record
// whose Hidden bit it sets. A shifted order would hide the wrong labels.
constinit std::array<NeedleElement, headingLabelCount> headingLabelElements =
    headingLabelList(std::make_index_sequence<headingLabelCount>{});

// clang-format off
constinit StaticImageElement rightCornerMask = staticImage({rightCornerMaskId, 149, 60, 0x7, nullptr});
constinit StaticImageElement leftCornerMask = staticImage({leftCornerMaskId, 0, 60, 0x7, afterLeftCornerMask});

// Tail and head read the same radial and differ in picture and callback. visibilityStep can hide
// both after their callbacks have run, so a Hidden bit cleared there need not last to the end of
// the update.
constinit NeedleElement arcVor1Tail = needle({arcVor1TailId, arcX, arcY, 0x7, afterArcVor1Tail, failures, 5, 130},
                                             vor1RadialToken, arcVor1TailAngle);
namespace {
// Two pictures, three ids apart: index 0 is 12368, the lever to the left, and index 1 is 12371,
// the lever to the right. The knob lies outside the screen, so its position must be kept in step
// with its mouse area at 197, -64.
constinit IconElement leftKnob = icon({knobLeverLeftId, 196, -63, 0x3, nullptr, failures}, noToken, leftKnobIndex, 2);
}  // namespace
constinit NeedleElement arcVor1Head = needle({arcVor1HeadId, arcX, arcY, 0x7, afterArcVor1Head, failures, 5, 130},
                                             vor1RadialToken, arcVor1HeadAngle);
constinit NeedleElement arcVor2Tail = needle({arcVor2TailId, arcX, arcY, 0x7, afterArcVor2Tail, failures, 5, 130},
                                             vor2BearingToken, arcVor2TailAngle);
constinit NeedleElement arcVor2Head = needle({arcVor2HeadId, arcX, arcY, 0x7, afterArcVor2Head, failures, 5, 130},
                                             vor2BearingToken, arcVor2HeadAngle);
constinit NeedleElement arcAdfHead = needle({arcAdfHeadId, arcX, arcY, 0x7, nullptr, failures, 5, 130},
                                            adfBearingToken, arcAdfHeadAngle);
constinit NeedleElement arcAdfTail = needle({arcAdfTailId, arcX, arcY, 0x7, nullptr, failures, 5, 130},
                                            adfBearingToken, arcAdfTailAngle);
namespace {
// Uses the same two lever pictures as the left knob. Its mouse area starts at the same point, 254,
// -63, and must move with it.
constinit IconElement rightKnob = icon({knobLeverLeftId, 254, -63, 0x3, afterRightKnob, failures}, noToken, rightKnobIndex, 2);
}  // namespace

constinit StringElement windSpeedReadout =
    text({-1, 25, 15, 0x4, nullptr, failures}, readout(windSpeedToken, windSpeedText, 16, 3, green, green));
constinit StringElement windDirectionReadout =
    text({-1, 5, 15, 0x4, afterWindDirection, failures},
         readout(windDirectionToken, windDirectionText, 16, 3, green, green));
constinit StringElement identReadout =
    text({-1, 118, 6, 0x6, nullptr, failures}, readout(vor1IdentToken, identText, 26, 4, white, green));
constinit StringElement courseReadout =
    text({-1, 145, 6, 0x6, nullptr, failures}, readout(courseToken, courseText, 26, 4, green, green));
constinit StringElement distanceReadout =
    text({-1, 139, 17, 0x6, nullptr, failures},
         readout(vor1DistanceToken, distanceText, 30, 5, green, green));
// Starts where the distance box ends: 139 + 30 = 169, on the same row. Widening that box means
// moving this label.
constinit StringElement distanceUnitLabel =
    text({-1, 169, 17, 0x6, nullptr, failures},
         readout(vor1DistanceToken, distanceUnitText, 13, 2, white, green));
// The distance is the first token and the speed the second; timeToGoText receives them in that
// order, so they must not be swapped.
constinit StringElement timeReadout =
    text({-1, 150, 28, 0x6, afterTimeReadout, failures},
         readout(vor1DistanceToken, timeToGoText, 30, 5, green, green, speedToken));

namespace {
// roseModeIndex returns noPicture in arc mode, so this picture appears in rose mode alone. Its
// position falls inside the mode toggle's mouse area, which spans 184 to 230 across and -99 to -69
// down.
constinit IconElement modeKnob = icon({modeKnobId, 193, -93, 0x3, afterModeKnob}, noToken, roseModeIndex, 1);
}  // namespace

constinit NeedleElement roseCompassCard =
    needle({compassCardId, roseX, roseY, 0x7, afterCompassCard, failures, 80, 80}, headingToken, roseCardAngle);
// The record names the texture, 20736; the bar's window is its picture 1, at 20736 + 3 = 20739. A
// deviation of 127 gives 127 x -0.2559 = -32.5 pixels. This bar turns by deviationBarRotation, the
// magenta one by courseAngle.
constinit SpriteElement cyanDeviationBar =
    sprite({cyanBarTextureId, 31, 38, 0x7, afterCyanBar, failures, 94, 99},
           {deviationToken, deviationOffset, deviationScaleFactor}, {},
           {courseToken, deviationBarRotation, -1.0}, deviationTexture);
constinit SpriteElement magentaDeviationBar =
    sprite({magentaBarTextureId, 31, 38, 0x7, afterMagentaBar, failures, 94, 99},
           {deviationToken, deviationOffset, deviationScaleFactor}, {}, {courseToken, courseAngle, -1.0},
           deviationTexture);
// courseAngle serves both course pointers and the magenta bar, so a change to it turns all three.
// The bar's factor of -1.0 allows for its opposite sense of rotation.
constinit NeedleElement cyanCoursePointer =
    needle({cyanCoursePointerId, roseX, roseY, 0x7, afterCyanPointer, failures, 12, 62}, courseToken, courseAngle);
constinit NeedleElement magentaCoursePointer =
    needle({magentaCoursePointerId, roseX, roseY, 0x7, afterMagentaPointer, failures, 12, 62}, courseToken, courseAngle);
constinit NeedleElement deviationScale =
    needle({deviationScaleId, roseX, roseY, 0x7, afterDeviationScale, failures, 32, 2}, courseToken,
           deviationScaleAngle);
// The rose pointers read the same bearing tokens as the arc marks of their source, but through
// callbacks of their own.
constinit NeedleElement roseVor2Pointer =
    needle({roseVor2PointerId, roseX, roseY, 0x7, afterRoseVor2, failures, 5, 63}, vor2BearingToken, roseVor2Angle);
constinit NeedleElement roseAdfPointer =
    needle({roseAdfPointerId, roseX, roseY, 0x7, afterRoseAdf, failures, 5, 63}, adfBearingToken, roseAdfAngle);

namespace {
// Shares roseModeIndex with the mode knob, so the two appear and vanish together.
constinit IconElement aircraftSymbol =
    icon({aircraftSymbolId, 84, 89, 0x7, afterAircraftSymbol, failures}, noToken, roseModeIndex, 1);
// Symbol and label below share leftSourceIndex and so depend on one choice. Index 0 picks the
// first VOR's symbol, 16400, and index 1 the ADF's, 16403.
constinit IconElement leftSourceSymbol =
    icon({vor1SymbolId, 6, 156, 0x6, nullptr, failures}, noToken, leftSourceIndex, 2);
}  // namespace
constinit StringElement leftDistanceReadout =
    text({-1, 14, 172, 0x6, nullptr, failures},
         readout(vor1DistanceToken, leftDistanceText, 48, 8, white, white));
namespace {
constinit IconElement leftSourceLabel =
    icon({vor1LabelId, 14, 156, 0x6, nullptr, failures}, leftLabelToken, leftSourceIndex, 2);
}  // namespace
// Takes the idents of both sources the left panel can show, first VOR first and ADF second.
constinit StringElement leftIdentReadout =
    text({-1, 14, 164, 0x6, afterLeftIdent, failures},
         readout(vor1IdentToken, leftIdentText, 26, 4, white, white, adfIdentToken));
namespace {
// The ADF is picture 0 here but picture 1 in the left panel: 16403 is this symbol's first id, and
// 16406, the second VOR's, follows. Renumbering the ADF symbol therefore affects both panels.
constinit IconElement rightSourceSymbol =
    icon({adfSymbolId, 175, 156, 0x6, nullptr, failures}, noToken, rightSourceIndex, 2);
}  // namespace
constinit StringElement rightDistanceReadout =
    text({-1, 136, 172, 0x6, nullptr, failures},
         readout(vor2DistanceToken, rightDistanceText, 48, 8, white, white));
namespace {
constinit IconElement rightSourceLabel =
    icon({adf2LabelId, 150, 156, 0x6, nullptr, failures}, rightLabelToken, rightSourceIndex, 2);
}  // namespace
// The second VOR's ident comes first and the ADF's second, although the ADF is this panel's choice
// at load.
constinit StringElement rightIdentReadout =
    text({-1, 148, 164, 0x6, afterRightIdent, failures},
         readout(vor2IdentToken, rightIdentText, 26, 4, white, white, adfIdentToken));

// The one needle whose needle point is not its position.
constinit NeedleElement windArrow =
    needle({windArrowId, 14, 32, 0x7, nullptr, failures, 2, 6}, windDirectionToken, windArrowAngle, {2, 0});
// clang-format on

namespace {

// One word: the root element.
ElementHeader* elementCell = &background.header;

// Holds the same seven variables as refreshOrder, in another sequence.
ModuleVariable* const bindOrder[] = {&registered::heading,  &registered::windHeading, &registered::courseCode,
                                     &registered::vor1Flag, &registered::token52,     &registered::adfFlag,
                                     &registered::vor2Flag};
ModuleVariable* const refreshOrder[] = {
    &registered::heading, &registered::windHeading, &registered::adfFlag,   &registered::vor2Flag,
    &registered::token52, &registered::vor1Flag,    &registered::courseCode};

// Each child area lies over its knob, above and to the right of the screen.
MouseArea mouseAreas[] = {
    structuralArea(mouseParent),
    childArea<modeToggle>(184, -99, 46, 30),
    childArea<rightSelectorToggle>(254, -63, 15, 15),
    childArea<leftSelectorToggle>(197, -64, 15, 15),
    structuralArea(mouseParentEnd),
    structuralArea(mouseListEnd),
};

}  // namespace

}  // namespace navigation_display

// Points at the cell that holds the root's address, not at the root element itself. 189 is the
// width of the screen, so the knobs, from x = 193 on, lie beyond it.
constinit GaugeHeader gaugeHeader = gaugeHeaderFor("Vannick", &navigation_display::elementCell, 189);

// All binding is done at install, hence the empty list for initialize. visibilityStep has to be
// the finishing step: run before the element callbacks, its hiding of the first VOR's marks could
// be undone by them.
constinit const GaugeParts gaugeParts = {
    .mouseAreas = navigation_display::mouseAreas,
    .bindAtInstall = variableList(navigation_display::bindOrder),
    .bindAtInitialize = {nullptr, 0},
    .refreshAtUpdate = variableList(navigation_display::refreshOrder),
    .finishUpdate = navigation_display::visibilityStep,
};
