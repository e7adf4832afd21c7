// Names for what the bench gives to save: the gauge and the local time it
// was made, "Vannick-2027-01-05-0312.png", so that one download does not
// overwrite the one before.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace gaugeview {

// NAME-YYYY-MM-DD-HHMM plus the ending; NAME kept to letters, digits, '-'
// and '_' ("gauge" if nothing is left).
std::string timedDownloadName(const std::string& name, const std::string& ending, std::time_t when);

// The modules' names, each once, joined by '+': a line holds every module's clicks.
std::string joinedModuleNames(const std::vector<std::string>& names);

}  // namespace gaugeview
