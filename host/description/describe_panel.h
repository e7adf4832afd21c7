// A running panel described for a drawing: the frame after each drawElements
// and the pictures once after the load.
#pragma once

#include "host/description/description_wire.h"
#include "host/description/frame_description.h"
#include "host/panel/panel.h"

namespace host {

// Everything a drawing reads now, the panel's warnings included.
FrameDescription describeFrame(const Panel& panel);
// The same but the warnings, into `frame`, reusing its storage: what a
// drawer in the panel's own process describes at every drawing.
void describeDrawing(const Panel& panel, FrameDescription& frame);

PictureSet describePictures(const Panel& panel);

// What the panel's load declared, which its frames stay within.
FrameLimits frameLimitsOf(const Panel& panel);

}  // namespace host
