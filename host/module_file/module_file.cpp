/*
 * Reads a whole module file into memory, refusing with a HostError whatever is not a regular,
 * non-empty file within the size limit.
 */
#include "host/module_file/module_file.h"

#include <filesystem>
#include <fstream>

#include "host/module_file/host_error.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// What a path that is no regular file is, for the message.
const char* kindOf(fs::file_type type) {
    switch (type) {
        case fs::file_type::directory:
            return "a directory";
        case fs::file_type::character:
            return "a character device";
        case fs::file_type::block:
            return "a block device";
        case fs::file_type::fifo:
            return "a pipe";
        case fs::file_type::socket:
            return "a socket";
        default:
            return "no regular file";
    }
}

}  // namespace

void checkModuleFileKind(const std::string& path) {
    std::error_code error;
    // status() follows symbolic links, so a link to a regular file counts as one.
    const fs::file_status status = fs::status(path, error);
    // A missing path may set `error` as well, so this is tested first to give it its own message.
    if (status.type() == fs::file_type::not_found) throw HostError(path + ": no such module file");
    if (error) throw HostError(path + ": cannot be read (" + error.message() + ")");
    if (status.type() != fs::file_type::regular)
        throw HostError(path + ": not a module file: it is " + kindOf(status.type()) +
                        ", not a regular file");
}

std::vector<std::uint8_t> readModuleFile(const std::string& path) {
    checkModuleFileKind(path);
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) throw HostError(path + ": cannot be read (" + error.message() + ")");
    if (size == 0) throw HostError(path + ": not a loadable module: the file is empty");
    // Tested before the buffer is allocated, so the file's size cannot demand an arbitrary amount
    // of memory.
    if (size > largestModuleFile)
        throw HostError(path + ": not a loadable module: " + std::to_string(size) +
                        " bytes, more than the 64 MiB a gauge module may have");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream stream(path, std::ios::binary);
    // This fails when the file could not be opened and also when fewer bytes arrive than
    // file_size() gave, so a file shortened in between is refused instead of ending in zeros.
    if (!stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        throw HostError(path + ": cannot be read");
    return bytes;
}

}  // namespace host
