// Reads the bitmap ids a module's resource script lists.
#pragma once

#include <set>
#include <string>

namespace paint_test {

// Every line must read `ID BITMAP "ID.bmp"` (comments and blank lines
// aside); a line that does not, or an id listed twice, fails the test.
std::set<int> bitmapIdsInResourceScript(const std::string& path);

}  // namespace paint_test
