# GoogleTest for the test programs, as GTest::gtest and GTest::gtest_main.
# The Linux builds for Debian's own processors (the pictures build, and the
# 32-bit native, sanitizer and coverage builds, all gcc with one C++ ABI)
# link Debian's compiled library, so that no build compiles it again. The
# Windows build needs it from mingw-w64 and the Pentium II build for that
# processor: those two compile it from Debian's sources, once a build.
if(TARGET GTest::gtest)
    return()
endif()

if(GAUGE_WINDOWS OR GAUGE_PENTIUM2)
    set(gtest_disable_pthreads ${GAUGE_WINDOWS} CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    # Its own CMakeLists names the libraries GTest::gtest and GTest::gtest_main too.
    add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
    # Debian's package answers only for the architecture it was built for.
    find_package(GTest 1.12 CONFIG REQUIRED)
endif()
