// The display's element records, for the callbacks that write into them.
#pragma once

#include "frame/records.h"

namespace system_display {

extern gauge::IconElement wheelPage;
extern gauge::StaticImageElement cruisePage;
extern gauge::IconElement doorPage;

}  // namespace system_display
