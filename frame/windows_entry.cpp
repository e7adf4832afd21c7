// The module's DLL entry point: it reports success for every notification
// and does nothing of its own; the runtime's start-up and shutdown run
// around it.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
