#include "bearing_pointer_pictures.h"

#include "nd_colours.h"
#include "shapes.h"
#include "stroke.h"

namespace navigation_display {
namespace {

using paint::Canvas;
using paint::Point;

struct Look {
    int width;
    paint::Rgb colour;
};

// By PointerStyle.
constexpr Look looks[] = {{9, white}, {9, white}, {11, adfGreen}};

Look lookOf(PointerStyle style) { return looks[static_cast<int>(style)]; }

// Each end is drawn outer end up, on `length` rows; `b` is the last row.
// The single line runs down the middle column from the outer end.

Canvas paintHead(PointerStyle style, int length) {
    const Look look = lookOf(style);
    Canvas head(look.width, length);
    const double b = length - 1;
    const paint::Rgb c = look.colour;
    switch (style) {
        case PointerStyle::vor1:  // open triangle pointing out, rows 12 to 19
            stroke(head, {{4, 0}, {4, 12}}, c);
            stroke(head, {{4, 12}, {0, 19}, {8, 19}, {4, 12}}, c);
            stroke(head, {{4, 19}, {4, b}}, c);
            break;
        case PointerStyle::vor2:  // arrowhead that goes on as two lines
            stroke(head, {{4, 0}, {4, 12}}, c);
            stroke(head, {{2, b}, {2, 17}, {0, 17}, {0, 16}, {4, 12}, {8, 16}, {8, 17}, {6, 17}, {6, b}}, c);
            break;
        case PointerStyle::adf:  // chevron that goes on along the edges
            stroke(head, {{5, 0}, {5, 12}}, c);
            stroke(head, {{0, b}, {0, 17}, {5, 12}, {10, 17}, {10, b}}, c);
            break;
    }
    return head;
}

Canvas paintTail(PointerStyle style, int length) {
    const Look look = lookOf(style);
    Canvas tail(look.width, length);
    const double b = length - 1;
    const paint::Rgb c = look.colour;
    switch (style) {
        case PointerStyle::vor1:  // open triangle pointing in, rows 10 to 18
            stroke(tail, {{4, 0}, {4, 10}}, c);
            // The sides bend onto the tip's pixel so that neither passes
            // exactly between two pixels.
            stroke(tail, {{0, 10}, {8, 10}, {5, 17}, {4, 18}, {3, 17}, {0, 10}}, c);
            stroke(tail, {{4, 18}, {4, b}}, c);
            break;
        case PointerStyle::vor2:  // two lines closed by a crossbar, rows 16 to 18
            stroke(tail, {{4, 0}, {4, 15}}, c);
            tail.fillRect(2, 16, 5, 3, c);
            stroke(tail, {{2, 19}, {2, b}}, c);
            stroke(tail, {{6, 19}, {6, b}}, c);
            break;
        case PointerStyle::adf:  // two edge lines with a notch, rows 16 to 21
            stroke(tail, {{5, 0}, {5, 21}}, c);
            stroke(tail, {{0, b}, {0, 16}, {5, 21}, {10, 16}, {10, b}}, c);
            break;
    }
    return tail;
}

}  // namespace

Canvas paintArcHead(PointerStyle style) { return paintHead(style, arcMarkLength); }

Canvas paintArcTail(PointerStyle style) { return paintTail(style, arcMarkLength); }

Canvas paintRosePointer(PointerStyle style) {
    const Canvas head = paintHead(style, rosePointerEndLength);
    // At the bottom of the pointer the tail's outer end points down.
    const Canvas tail = paintTail(style, rosePointerEndLength).flippedVertically();
    Canvas pointer(head.width(), rosePointerLength);
    pointer.overlay(head, 0, 0);
    pointer.overlay(tail, 0, rosePointerLength - rosePointerEndLength);
    return pointer;
}

}  // namespace navigation_display
