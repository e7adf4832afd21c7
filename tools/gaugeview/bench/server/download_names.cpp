/*
 * Builds download names in two independent steps: module names are joined without repeats, and a
 * name is reduced to plain characters before the time and the ending are added.
 */
#include "download_names.h"

#include <algorithm>
#include <cctype>

namespace gaugeview {
namespace {

std::string fileSafe(const std::string& name) {
    std::string safe;
    // The cast matters: isalnum is undefined for a negative char, which a byte of UTF-8 text can
    // be.
    for (const char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '+') safe += c;
    return safe.empty() ? std::string("gauge") : safe;
}

}  // namespace

std::string timedDownloadName(const std::string& name, const std::string& ending, std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M", &local);
    return fileSafe(name) + "-" + stamp + ending;
}

std::string joinedModuleNames(const std::vector<std::string>& names) {
    std::vector<std::string> once;
    // First appearance sets the order: A, B, A gives "A+B".
    for (const std::string& name : names)
        if (std::find(once.begin(), once.end(), name) == once.end()) once.push_back(name);
    std::string joined;
    for (const std::string& name : once) joined += (joined.empty() ? "" : "+") + name;
    return joined;
}

}  // namespace gaugeview
