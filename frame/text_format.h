// USER32's wsprintfA formats the gauges' texts. The native build links a
// small stand-in of its own that behaves the same for what gauges format.
#pragma once

#if defined(_WIN32)
extern "C" __declspec(dllimport) int __cdecl wsprintfA(char* buffer, const char* format, ...);
#else
extern "C" __attribute__((visibility("hidden"))) int wsprintfA(char* buffer, const char* format, ...);
#endif
