// The scale's element records, for the callbacks that write into them.
#pragma once

#include "frame/records.h"

namespace vertical_speed {

extern gauge::StringElement upperGreenText;
extern gauge::StringElement upperAmberText;
extern gauge::StringElement lowerGreenText;
extern gauge::StringElement lowerAmberText;

}  // namespace vertical_speed
