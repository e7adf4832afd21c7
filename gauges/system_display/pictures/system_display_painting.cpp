#include "system_display_painting.h"

#include "cruise_page.h"
#include "door_page.h"
#include "engine_page.h"
#include "spoilers.h"
#include "system_display_screen.h"
#include "wheel_page.h"

namespace system_display {

paint::Canvas paintBackground() {
    paint::Canvas background(screenSize, screenSize);
    background.fill(paint::opaqueBlack);
    return background;
}

paint::Canvas paintSpoilerArrows() {
    paint::Canvas arrows(screenSize, spoilerArrowsHeight);
    // The marks are drawn again so the picture holds exactly what the wheel
    // page has beneath it in these rows, plus the arrows.
    drawSpoilerMarks(arrows, spoilerArrowsTop);
    drawSpoilerArrows(arrows, spoilerArrowsTop);
    return arrows;
}

std::vector<paint::NumberedPicture> paintAllPictures() {
    std::vector<paint::NumberedPicture> pictures;
    pictures.push_back({backgroundId, paintBackground()});
    for (int k = 0; k < wheelPictureCount; ++k)
        pictures.push_back({wheelPageFirstId + idStep * k, paintWheelPage(k)});
    pictures.push_back({cruisePageId, paintCruisePage()});
    pictures.push_back({spoilerArrowsId, paintSpoilerArrows()});
    pictures.push_back({enginePageId, paintEnginePage()});
    pictures.push_back({doorPageId, paintDoorPage()});
    return pictures;
}

}  // namespace system_display
