#include "source_panel_pictures.h"

#include <string>
#include <string_view>

#include "nd_colours.h"
#include "nd_text.h"
#include "shapes.h"
#include "stroke.h"

namespace navigation_display {
namespace {

using paint::Canvas;

struct LabelText {
    std::string_view name;  // drawn in nameColour
    std::string_view number;
    paint::Rgb nameColour;
    paint::Rgb numberColour;
};

// By SourceLabel. The first ADF's digit is the pure green of the readouts.
constexpr LabelText labelTexts[] = {{"VOR", " 1", white, white},
                                    {"ADF", " 1", adfGreen, digitGreen},
                                    {"ADF", " 2", adfGreen, adfGreen},
                                    {"VOR", " 2", white, white}};

constexpr double middle = 3;
constexpr double bottom = sourceSymbolHeight - 1;

}  // namespace

Canvas paintSourceLabel(SourceLabel label) {
    const LabelText& text = labelTexts[static_cast<int>(label)];
    Canvas picture(sourceLabelWidth, sourceLabelHeight);
    // The whole text is centred, then drawn in its two colours.
    const std::string full = std::string(text.name) + std::string(text.number);
    const Pen pen = centredPen(full, 0, 0, sourceLabelWidth, sourceLabelHeight);
    ndFont().draw(picture, pen.x, pen.baseline, text.name, text.nameColour);
    ndFont().draw(picture, pen.x + ndFont().advance(text.name), pen.baseline, text.number, text.numberColour);
    return picture;
}

Canvas paintSourceSymbol(SourceSymbol symbol) {
    Canvas picture(sourceSymbolWidth, sourceSymbolHeight);
    switch (symbol) {
        case SourceSymbol::vor1:  // a line through an open triangle with its base on row 11
            stroke(picture, {{middle, 0}, {middle, 5}}, white);
            // The sides bend off the apex so that neither passes exactly
            // between two pixels.
            stroke(picture, {{middle, 5}, {4, 6}, {6, 11}, {0, 11}, {2, 6}, {middle, 5}}, white);
            stroke(picture, {{middle, 11}, {middle, bottom}}, white);
            break;
        case SourceSymbol::adf:  // a line that splits into two legs, no base
            stroke(picture, {{middle, 0}, {middle, 6}}, adfGreen);
            stroke(picture, {{0, bottom}, {0, 9}, {middle, 6}, {6, 9}, {6, bottom}}, adfGreen);
            break;
        case SourceSymbol::vor2:  // a line into an arrowhead that goes on as two legs
            stroke(picture, {{middle, 0}, {middle, 6}}, white);
            stroke(
                picture,
                {{1, bottom}, {1, 10}, {0, 10}, {0, 9}, {middle, 6}, {6, 9}, {6, 10}, {5, 10}, {5, bottom}},
                white);
            break;
    }
    return picture;
}

}  // namespace navigation_display
