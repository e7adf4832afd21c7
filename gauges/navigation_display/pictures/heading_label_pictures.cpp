#include "heading_label_pictures.h"

#include <stdexcept>
#include <string>

#include "nd_colours.h"
#include "nd_text.h"

namespace navigation_display {

paint::Canvas paintHeadingLabel(int tens) {
    if (tens < 0 || tens >= headingLabelCount)
        throw std::out_of_range("no heading label " + std::to_string(tens));
    paint::Canvas label(headingLabelWidth, headingLabelHeight);
    // The digits are six rows high: they take the lower six of the number
    // rows, so one blank row parts them from the tick.
    drawTextCentred(label, 0, 1, headingLabelWidth, numberRows - 1, std::to_string(tens), white);
    label.fillRect(tickColumn, tickTop, 1, headingLabelHeight - tickTop, white);
    return label;
}

}  // namespace navigation_display
