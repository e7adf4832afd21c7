// Windows module files cut short or with a damaged resource entry: Windows'
// loader refuses a broken file, and the host's own checks catch resource
// data that lies outside the module; each ends in a clear error.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <set>
#include <string>

#include "host/panel/panel.h"
#include "module_copies.h"

namespace {

using module_copies::Bytes;

TEST(DamagedGauFiles, CutShortAtAnyLength) {
    const Bytes file = module_copies::readFile(MODULE_FIXTURE);
    std::set<std::size_t> lengths = {0, 1, 2, 63, 64, 200, 511, 512, 1023, 1024, file.size() - 1};
    for (std::size_t length = 0; length < file.size(); length += file.size() / 23) lengths.insert(length);
    // Inside the last section too, which Wine's loader would map with zeros for what is missing.
    for (std::size_t length = file.size() - 1100; length < file.size(); length += 97) lengths.insert(length);
    for (const std::size_t length : lengths) {
        const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
        const module_copies::ScratchModule copy(MODULE_FIXTURE, "cut-" + std::to_string(length), cut);
        const std::string message = module_copies::loadError(copy.path());
        EXPECT_EQ(message.rfind(copy.path() + ": not a loadable module: ", 0), 0u)
            << "cut at " << length << ": " << message;
        if (length >= 64) {
            EXPECT_NE(message.find("past the end of the file (" + std::to_string(length) + " bytes)"),
                      std::string::npos)
                << "cut at " << length << ": " << message;
        }
        EXPECT_FALSE(module_copies::isLoaded(copy.path()));
    }
}

// A file that passes the host's own check but names a DLL that does not exist.
TEST(DamagedGauFiles, WhatTheLoaderRefusesIsNamed) {
    Bytes file = module_copies::readFile(MODULE_FIXTURE);
    const std::string imported = "USER32.dll";
    auto name = std::search(file.begin(), file.end(), imported.begin(), imported.end());
    ASSERT_NE(name, file.end());
    *(name + 4) = '9';
    const module_copies::ScratchModule copy(MODULE_FIXTURE, "missing-import", file);
    const std::string message = module_copies::loadError(copy.path());
    EXPECT_EQ(
        message.rfind(copy.path() + ": not a loadable module: Windows refuses to load it (error 126", 0), 0u)
        << message;
}

// The data entry of bitmap 100, the fixture's background, in the file.
std::size_t backgroundDataEntry(const Bytes& file) {
    host::Panel good(MODULE_FIXTURE);
    const auto module = static_cast<HMODULE>(good.resourceHandle());
    // A resource handle is the address of the resource's data entry.
    const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(100), MAKEINTRESOURCEA(2));
    EXPECT_NE(found, nullptr);
    return module_copies::LoadedLayout(file, module).fileOffsetOf(found);
}

TEST(DamagedGauFiles, ResourceDataOutsideTheModuleIsNamed) {
    const Bytes file = module_copies::readFile(MODULE_FIXTURE);
    const std::size_t entry = backgroundDataEntry(file);
    const struct {
        const char* label;
        std::size_t field;  // in IMAGE_RESOURCE_DATA_ENTRY
        std::uint32_t value;
    } patches[] = {
        {"data-offset", offsetof(IMAGE_RESOURCE_DATA_ENTRY, OffsetToData), 0x7FFF0000},
        {"data-size", offsetof(IMAGE_RESOURCE_DATA_ENTRY, Size), 0xFFFFFFF0},
    };
    for (const auto& patch : patches) {
        Bytes damaged = file;
        module_copies::write32(damaged, entry + patch.field, patch.value);
        const module_copies::ScratchModule copy(MODULE_FIXTURE, patch.label, damaged);
        const std::string message = module_copies::loadError(copy.path());
        EXPECT_EQ(
            message.rfind(copy.path() + ": element 1 (static image, resource 100) needs bitmap 100, whose "
                                        "resource data lies outside the module",
                          0),
            0u)
            << patch.label << ": " << message;
        EXPECT_FALSE(module_copies::isLoaded(copy.path()));
    }
}

}  // namespace
