// A gauge module loaded by our host as the simulator loads it and started,
// with what a gauge's tests do to it: set simulator values by token, run
// frames, click, and read each element, by its place in the tree, as the
// drawing reads it. `panel` is there for everything else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/panel/panel.h"

namespace gauge_test {

struct GaugeUnderTest {
    explicit GaugeUnderTest(const std::string& module) : panel(module) { panel.start(); }

    void set(int token, double value) { panel.variables().setDouble(token, value); }
    // The tokens the host hands over as a 32-bit integer or as a text.
    void setInteger(int token, int value) { panel.variables().setInteger(token, value); }
    void setText(int token, const std::string& value) { panel.variables().setText(token, value); }
    void setNullText(int token) { panel.variables().setNullText(token); }

    // One update, generate and draw.
    void frame() { panel.runFrame(); }
    // A click at a gauge point; whether a mouse area took it.
    bool click(int x, int y) { return panel.click(x, y); }

    bool hidden(std::size_t row) const { return panel.element(row).hidden(); }
    bool shown(std::size_t row) const { return !hidden(row); }
    // The element's last callback result.
    double result(std::size_t row) const { return panel.element(row).result(); }
    // The id of the picture the drawing shows, or -1 for none.
    int shownPicture(std::size_t row) const {
        const host::Picture* picture = panel.element(row).shownPicture();
        return picture == nullptr ? -1 : picture->id;
    }
    // A string's text and its foreground colour (a COLORREF).
    std::string text(std::size_t row) const { return panel.element(row).text(); }
    std::uint32_t colour(std::size_t row) const { return panel.element(row).colour(); }

    host::Panel panel;
};

}  // namespace gauge_test
