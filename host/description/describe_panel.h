// A running panel described for a drawing: the frame after each drawElements
// and the pictures once after the load.
#pragma once

#include "host/description/description_wire.h"
#include "host/description/frame_description.h"
#include "host/panel/panel.h"

namespace host {

// Everything a drawing reads now, the panel's warnings included.
FrameDescription describeFrame(const Panel& panel);

// Into `frame`, reusing its storage, without the warnings: what a drawer in
// the panel's own process describes at every drawing. A drawing of the
// background alone reads only the elements it draws: with `drawn`, the
// others are described by their kind, resource id and image flags only,
// their other fields left as they were.
enum class DescribedElements { every, drawn };
void describeDrawing(const Panel& panel, FrameDescription& frame, DescribedElements which);

PictureSet describePictures(const Panel& panel);

// What the panel's load declared, which its frames stay within.
FrameLimits frameLimitsOf(const Panel& panel);

}  // namespace host
