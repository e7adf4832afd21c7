// USER32's wsprintfA and the C runtime's sprintf format the gauges' texts.
// The native build links stand-ins of its own for both, which behave as
// USER32's and msvcrt's for what gauges format.
#pragma once

#include <cstdio>

#if defined(_WIN32)
extern "C" __declspec(dllimport) int __cdecl wsprintfA(char* buffer, const char* format, ...);
#else
extern "C" __attribute__((visibility("hidden"))) int wsprintfA(char* buffer, const char* format, ...);
// msvcrt's sprintf: the C library's, but for exact halves, which msvcrt
// rounds away from zero.
extern "C" __attribute__((visibility("hidden"))) int nativeRuntimeSprintf(char* buffer, const char* format,
                                                                          ...) noexcept;
#endif

// The C runtime's sprintf: in a .gau msvcrt's own, which mingw-w64's C++
// headers would otherwise replace with a printf of their own linked into the
// module; natively its stand-in. The caller's buffer must hold the whole text.
template <typename... Arguments>
inline int runtimeSprintf(char* buffer, const char* format, Arguments... arguments) noexcept {
#if defined(_WIN32)
    return __ms_sprintf(buffer, format, arguments...);
#else
    return nativeRuntimeSprintf(buffer, format, arguments...);
#endif
}
