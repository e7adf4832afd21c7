// A module file's bytes, read whole so that they can be checked before the
// platform's loader sees the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Far beyond any gauge module, and short of what a 32-bit host can hold.
inline constexpr std::uintmax_t largestModuleFile = 64 << 20;

// Throws HostError naming the file when it is missing or no regular file
// (a directory, a device such as /dev/null), saying which.
void checkModuleFileKind(const std::string& path);

// Throws HostError naming the file when it is no regular file, cannot be
// read, is empty or is larger than any module can be; nothing is allocated
// before its size is known.
std::vector<std::uint8_t> readModuleFile(const std::string& path);

}  // namespace host
