// Modules the host cannot use: a clear error naming the file and the
// problem, never a crash.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fixture.h"
#include "module_copies.h"

namespace {

using module_copies::loadError;

// A module file the host must refuse, with a fragment of the message that has to explain why.
struct BadModule {
    const char* path;
    const char* problem;
};

class BadModules : public ::testing::TestWithParam<BadModule> {};

TEST_P(BadModules, AreRefusedWithTheFileAndTheProblem) {
    // The message is searched for both parts and not compared whole, so its other wording may
    // change. A module that loads by mistake gives an empty message and fails both searches.
    const std::string message = loadError(GetParam().path);
    EXPECT_NE(message.find(GetParam().path), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().problem), std::string::npos) << message;
}

// For the two bitmaps of the wrong format, the message must lead to the culprit by bitmap number,
// element and resource.
INSTANTIATE_TEST_SUITE_P(
    Host, BadModules,
    ::testing::Values(BadModule{MODULE_FIXTURE_WRONG_VERSION, "wrong gauge header version 609, expected 610"},
                      BadModule{MODULE_FIXTURE_WRONG_IDENTIFIER, "wrong module identifier 0x12"},
                      BadModule{MODULE_FIXTURE_WITHOUT_LINKAGE, "exports no Linkage"},
                      BadModule{MODULE_FIXTURE_MISSING_BITMAP, "needs bitmap 306, which the module lacks"},
                      BadModule{MODULE_FIXTURE_DEEP_BITMAP,
                                "bitmap 303 of element 3 (icon, resource 300) is not a "
                                "panel picture: 24 bits per pixel, not 8"},
                      BadModule{MODULE_FIXTURE_COMPRESSED_BITMAP,
                                "bitmap 303 of element 3 (icon, resource 300) is not "
                                "a panel picture: compressed"}));

TEST(Host, MissingFileIsNamed) {
    // The test never creates this file; it relies on nothing of that name lying beside the
    // fixture.
    const std::string path = std::string(MODULE_FIXTURE) + ".absent";
    const std::string message = loadError(path);
    EXPECT_NE(message.find(path + ": no such module file"), std::string::npos) << message;
}

// A path that names something other than a module file says what it names.
TEST(Host, WhatIsNoRegularFileIsNamed) {
    const std::string folder = std::string(MODULE_FIXTURE) + ".folder";
    std::filesystem::create_directory(folder);
    const std::string inFolder = loadError(folder);
    // The folder is removed before the check, so a failed expectation does not leave it behind.
    std::filesystem::remove(folder);
    EXPECT_NE(inFolder.find(folder + ": not a module file: it is a directory, not a regular file"),
              std::string::npos)
        << inFolder;
#ifndef _WIN32
    // Here the whole message is compared, since the path is fixed. The case is left out on
    // Windows, which has no such device file.
    const std::string device = loadError("/dev/null");
    EXPECT_EQ(device, "/dev/null: not a module file: it is a character device, not a regular file");
#endif
}

TEST(Host, AnEmptyFileIsNamed) {
    const std::string path = std::string(MODULE_FIXTURE) + ".empty";
    // The unnamed stream creates the file and closes it at the end of the statement, so an empty
    // file is in place before the load.
    std::ofstream{path};
    const std::string message = loadError(path);
    std::remove(path.c_str());
    EXPECT_NE(message.find(path + ": not a loadable module: the file is empty"), std::string::npos)
        << message;
}

TEST(Host, FileThatIsNoModuleIsNamed) {
    const std::string path = std::string(MODULE_FIXTURE) + ".text";
    // The stream is a temporary here too: its destruction writes the text out before the host
    // opens the file.
    std::ofstream(path) << "this is not a gauge module\n";
    const std::string message = loadError(path);
    std::remove(path.c_str());
    EXPECT_NE(message.find(path + ": not a loadable module"), std::string::npos) << message;
}

// The counterpart to the refusals: a good module gives an empty message, so loadError does not
// simply report a problem for everything.
TEST(Host, TheFixtureItselfLoads) { EXPECT_EQ(loadError(MODULE_FIXTURE), ""); }

}  // namespace
