/*
 * Answers whether an element's flags hide it, and finds a picture by binary search, which relies
 * on the ascending ids.
 */
#include "host/description/frame_description.h"

#include <algorithm>

#include "frame/records.h"

namespace host {

bool ElementDescription::hidden() const { return (imageFlags & gauge::hiddenFlag) != 0; }

const Picture* PictureSet::find(std::int32_t id) const {
    const auto found =
        std::lower_bound(pictures.begin(), pictures.end(), id,
                         [](const Picture& picture, std::int32_t wanted) { return picture.id < wanted; });
    // The search stops at the first id not below the wanted one: among 3, 6 and 9, 7 stops at 9,
    // hence the comparison.
    return found != pictures.end() && found->id == id ? &*found : nullptr;
}

}  // namespace host
