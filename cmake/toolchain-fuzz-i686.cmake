# The fuzz build: the native 32-bit Linux build compiled by clang, whose
# libFuzzer drives the fuzz targets.
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-native-i686.cmake)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
