// Fuzz target: the host's readers of module bytes on arbitrary input, as
// their contract allows: the ELF image check, the resource file reader and
// the bitmap decoder (on the input itself and on every bitmap the resource
// reader finds in it). Nothing they return may claim more than the input
// holds.
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <variant>

#include "host/loaded_module/picture.h"
#include "host/module_file/elf_image_check.h"
#include "host/module_file/resource_file.h"

namespace {

struct Totals {
    long long inputs = 0;
    long long resourceFiles = 0;
    long long bitmaps = 0;
} totals;

void printTotals() {
    std::printf("readers: %lld inputs, %lld read as resource files, %lld bitmaps decoded\n", totals.inputs,
                totals.resourceFiles, totals.bitmaps);
}

[[noreturn]] void fail(const std::string& problem) {
    std::fprintf(stderr, "readers: %s\n", problem.c_str());
    std::abort();
}

void decode(int id, std::span<const std::uint8_t> bytes) {
    const auto decoded = host::decodeBitmap(id, bytes);
    const auto* picture = std::get_if<host::Picture>(&decoded);
    if (picture == nullptr) return;
    ++totals.bitmaps;
    if (picture->width <= 0 || picture->height <= 0 ||
        picture->pixels.size() != static_cast<std::size_t>(picture->width) * picture->height)
        fail("a decoded bitmap of " + std::to_string(picture->width) + "x" + std::to_string(picture->height) +
             " holds " + std::to_string(picture->pixels.size()) + " pixels");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::atexit(printTotals);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    ++totals.inputs;

    const auto image = host::checkElfImage(input);
    if (const auto* elf = std::get_if<host::ElfImage>(&image))
        for (const auto& section : elf->sections)
            if (!section.bytes.empty() &&
                (section.bytes.data() < data || section.bytes.data() + section.bytes.size() > data + size))
                fail("section " + section.name + " lies outside the file");

    const auto table = host::readBitmapResources(input);
    if (const auto* bitmaps = std::get_if<host::BitmapTable>(&table)) {
        ++totals.resourceFiles;
        std::size_t held = 0;
        for (const auto& [id, bytes] : *bitmaps) {
            held += bytes.size();
            decode(id, bytes);
        }
        if (held > size) fail("the resource file's bitmaps hold more bytes than the file");
    }
    decode(1, input);
    return 0;
}
