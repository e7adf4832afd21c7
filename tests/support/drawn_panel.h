// A module driven through our host with the drawing attached, for tests
// that look at the screen.
#pragma once

#include <string>

#include "host/drawing/canvas.h"
#include "host/drawing/renderer.h"
#include "host/panel/panel.h"

namespace drawn {

struct DrawnPanel {
    explicit DrawnPanel(const std::string& path, host::RenderOptions options = {})
        : panel(path), renderer(options) {
        panel.attachDrawer(&renderer);
        panel.start();
    }
    // Runs frames (update, generate, draw) and returns the last picture.
    const host::Canvas& frames(int count = 1) {
        for (int i = 0; i < count; ++i) panel.runFrame();
        return renderer.canvas();
    }
    host::Panel panel;
    host::Renderer renderer;
};

}  // namespace drawn
