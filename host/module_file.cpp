/*
 * Reads a whole file into memory, throwing a HostError that starts with the path when a step
 * fails.
 */
#include "module_file.h"

#include <filesystem>
#include <fstream>

#include "host_error.h"

namespace host {

std::vector<std::uint8_t> readModuleFile(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) throw HostError(path + ": cannot be read (" + error.message() + ")");
    // Tested before the buffer is allocated, so an oversized file costs no memory.
    if (size > largestModuleFile)
        throw HostError(path + ": not a loadable module: " + std::to_string(size) +
                        " bytes, more than the 64 MiB a gauge module may have");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream stream(path, std::ios::binary);
    // A failed open and a short read both end here.
    if (!stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        throw HostError(path + ": cannot be read");
    return bytes;
}

}  // namespace host
