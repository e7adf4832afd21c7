// Every function that crosses between a gauge module and the panel host uses
// the Windows standard calling convention, in both builds.
#pragma once

#define GAUGE_CALL __attribute__((stdcall))

#if defined(_WIN32)
#define GAUGE_EXPORT
#else
#define GAUGE_EXPORT __attribute__((visibility("default")))
#endif

static_assert(sizeof(void*) == 4, "gauge modules and their host are 32-bit programs");
