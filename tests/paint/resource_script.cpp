/*
 * Collects the ids from a script's BITMAP lines. Bad lines, mismatched file names and repeats
 * become gtest failures, so it belongs inside a running test; a script that cannot be opened
 * throws instead.
 */
#include "resource_script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <stdexcept>

namespace paint_test {

std::set<int> bitmapIdsInResourceScript(const std::string& path) {
    std::ifstream script(path);
    if (!script) throw std::runtime_error("cannot read " + path);
    const std::regex entry(R"(^(\d+) BITMAP "(\d+)\.bmp"$)");
    std::set<int> ids;
    for (std::string line; std::getline(script, line);) {
        if (line.empty() || line.starts_with("//")) continue;
        std::smatch match;
        EXPECT_TRUE(std::regex_match(line, match, entry)) << line;
        // The check above is not fatal, and std::stoi would throw on the empty group of a failed
        // match.
        if (match.empty()) continue;
        EXPECT_EQ(match[1], match[2]) << line;
        EXPECT_TRUE(ids.insert(std::stoi(match[1])).second) << "listed twice: " << line;
    }
    return ids;
}

}  // namespace paint_test
