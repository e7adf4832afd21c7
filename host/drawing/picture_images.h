// A module's 8-bit pictures as pixman images: the colour form, in which pure
// black is fully transparent and every other colour covers, and the mask
// form of a sprite's window, opaque wherever the window is not pure black;
// and as covering runs, which the host's own drawing copies.
#pragma once

#include <optional>
#include <unordered_map>

#include "host/drawing/canvas.h"
#include "host/drawing/picture_runs.h"
#include "host/loaded_module/picture.h"

namespace host {

struct PictureImage {
    const Picture* picture = nullptr;
    PixmanImage colour;  // premultiplied a8r8g8b8
    PixmanImage mask;    // a8
    std::optional<PictureRuns> runs;
};

PixmanImage colourImageOf(const Picture& picture);
PixmanImage maskImageOf(const Picture& picture);

// Converts each picture once; the pictures must outlive the cache.
class PictureImages {
public:
    pixman_image_t* colour(const Picture& picture);
    pixman_image_t* mask(const Picture& picture);
    const PictureRuns& runs(const Picture& picture);
    void clear() { images_.clear(); }

private:
    PictureImage& entry(const Picture& picture);
    std::unordered_map<const Picture*, PictureImage> images_;
};

}  // namespace host
