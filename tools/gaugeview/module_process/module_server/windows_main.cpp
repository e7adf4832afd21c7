// gaugeview_module.exe: the module server for a .gau, our host's Windows
// build run under Wine by gaugeview and the bench.
//
//   gaugeview_module.exe [TRACE]
//
// TRACE names a file the tool shares (in /dev/shm, through Wine's Z:), in
// which the host keeps its call trace for the tool to read; without one the
// trace stays in this process. The process reports a crash of its own
// before it ends, with where the module was, so that no debugger starts
// and writes into the channel; the processes the module starts end with it.
#include <windows.h>

#include <cstdio>
#include <new>
#include <string>

#include "call_place.h"
#include "host/loaded_module/call_trace.h"
#include "module_server.h"
#include "server_protocol.h"

namespace {

using gaugeview::server::Answer;

gaugeview::server::ServerChannel* channel = nullptr;
host::CallTrace* trace = nullptr;

struct ExceptionName {
    DWORD code;
    const char* name;
};

constexpr ExceptionName exceptionNames[] = {
    {EXCEPTION_ACCESS_VIOLATION, "EXCEPTION_ACCESS_VIOLATION, an access violation"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "EXCEPTION_ILLEGAL_INSTRUCTION, an illegal instruction"},
    {EXCEPTION_PRIV_INSTRUCTION, "EXCEPTION_PRIV_INSTRUCTION, a privileged instruction"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "EXCEPTION_INT_DIVIDE_BY_ZERO, an integer division by zero"},
    {EXCEPTION_INT_OVERFLOW, "EXCEPTION_INT_OVERFLOW, an integer overflow"},
    {EXCEPTION_STACK_OVERFLOW, "EXCEPTION_STACK_OVERFLOW, a stack overflow"},
    {EXCEPTION_BREAKPOINT, "EXCEPTION_BREAKPOINT, a breakpoint"},
    {EXCEPTION_DATATYPE_MISALIGNMENT, "EXCEPTION_DATATYPE_MISALIGNMENT, a misaligned access"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED, array bounds exceeded"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, "EXCEPTION_FLT_DIVIDE_BY_ZERO, a floating-point division by zero"},
    {EXCEPTION_FLT_INVALID_OPERATION, "EXCEPTION_FLT_INVALID_OPERATION, an invalid floating-point operation"},
    {EXCEPTION_FLT_OVERFLOW, "EXCEPTION_FLT_OVERFLOW, a floating-point overflow"},
    {EXCEPTION_FLT_UNDERFLOW, "EXCEPTION_FLT_UNDERFLOW, a floating-point underflow"},
    {EXCEPTION_FLT_INEXACT_RESULT, "EXCEPTION_FLT_INEXACT_RESULT, an inexact floating-point result"},
    {EXCEPTION_FLT_STACK_CHECK, "EXCEPTION_FLT_STACK_CHECK, the x87 stack overran"},
    {EXCEPTION_FLT_DENORMAL_OPERAND, "EXCEPTION_FLT_DENORMAL_OPERAND, a denormal operand"},
};

// The crash as the last answer, then the end: exit status 3, as the C
// runtime's abort gives.
LONG WINAPI reportCrash(EXCEPTION_POINTERS* exception) {
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    char name[96];
    std::snprintf(name, sizeof name, "exception 0x%08lX", static_cast<unsigned long>(code));
    const char* known = name;
    for (const ExceptionName& entry : exceptionNames)
        if (entry.code == code) known = entry.name;
    const std::string problem =
        std::string("the module crashed (") + known + ") " + gaugeview::describeWhere(*trace);
    const auto length = static_cast<std::uint32_t>(1 + 8 + problem.size());
    std::string message(4, '\0');
    for (int i = 0; i < 4; ++i) message[i] = static_cast<char>(length >> (8 * i));
    message += static_cast<char>(Answer::crashed);
    const std::uint64_t textLength = problem.size();
    for (int i = 0; i < 8; ++i) message += static_cast<char>(textLength >> (8 * i));
    message += problem;
    if (channel != nullptr) channel->writeRaw(message.data(), message.size());
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

// The trace in the file the tool shares, or one of this process's own.
host::CallTrace* sharedTrace(const char* path) {
    static host::CallTrace own;
    if (path == nullptr) return &own;
    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return &own;
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, sizeof(host::CallTrace), nullptr);
    CloseHandle(file);
    if (mapping == nullptr) return &own;
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(host::CallTrace));
    if (view == nullptr) return &own;
    return static_cast<host::CallTrace*>(view);
}

// The processes the module starts belong to a job that ends them when this
// process ends, however it ends.
void endHelpersWithUs() {
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    if (job == nullptr) return;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    AssignProcessToJobObject(job, GetCurrentProcess());
}

}  // namespace

int main(int argc, char** argv) {
    // No dialog of any kind: a module's fault is ours to report.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    endHelpersWithUs();
    trace = sharedTrace(argc > 1 ? argv[1] : nullptr);
    gaugeview::server::ServerChannel serverChannel;
    channel = &serverChannel;
    SetUnhandledExceptionFilter(reportCrash);
    return gaugeview::server::serveModule(serverChannel, *trace);
}
