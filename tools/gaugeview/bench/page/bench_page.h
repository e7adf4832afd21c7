// The bench's page and its script and style, built into the program.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace gaugeview {

struct PageFile {
    const char* name;  // "index.html", "bench.js", ...
    const unsigned char* bytes;
    std::size_t size;
};

std::span<const PageFile> pageFiles();
const char* contentTypeOf(std::string_view name);

}  // namespace gaugeview
