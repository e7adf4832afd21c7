/*
 * Moves the tool's channel from the standard input and output to private copies, then exchanges
 * framed messages over them. The Windows and POSIX branches each supply the constructor and the
 * two loops readExactly and writeExactly; read and write, shared by both, add a four-byte length
 * on top. The constructor has to run before module code does, since until then whatever the module
 * prints would land between messages. A failed read or write may stop inside a message, so the
 * stream can't be picked up again after a false.
 */
#include "server_channel.h"

#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace gaugeview::server {

#if defined(_WIN32)

namespace {

// The copy is not inheritable (the FALSE), so processes the module starts do not receive the
// channel through it. If duplication fails it stays INVALID_HANDLE_VALUE.
HANDLE privateCopy(HANDLE handle) {
    HANDLE copy = INVALID_HANDLE_VALUE;
    DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS);
    return copy;
}

}  // namespace

ServerChannel::ServerChannel() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE), output = GetStdHandle(STD_OUTPUT_HANDLE);
    in_ = privateCopy(input);
    out_ = privateCopy(output);
    // The standard handles lead nowhere from now on, and no longer name
    // the channel at all.
    HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    SetStdHandle(STD_INPUT_HANDLE, nul);
    SetStdHandle(STD_OUTPUT_HANDLE, nul);
    CloseHandle(input);
    CloseHandle(output);
    std::fflush(stdout);
    (void)std::freopen("NUL", "rb", stdin);
    (void)std::freopen("NUL", "wb", stdout);
}

bool ServerChannel::readExactly(void* into, std::size_t size) {
    auto* at = static_cast<std::uint8_t*>(into);
    while (size > 0) {
        DWORD got = 0;
        // One call asks for 1 MiB at most, which also keeps the count within a DWORD; a body of
        // 2.5 MiB takes at least three turns.
        const DWORD asked = size > 0x100000 ? 0x100000 : static_cast<DWORD>(size);
        if (!ReadFile(static_cast<HANDLE>(in_), at, asked, &got, nullptr) || got == 0) return false;
        at += got;
        size -= got;
    }
    return true;
}

bool ServerChannel::writeExactly(const void* bytes, std::size_t size) {
    const auto* at = static_cast<const std::uint8_t*>(bytes);
    while (size > 0) {
        DWORD put = 0;
        const DWORD asked = size > 0x100000 ? 0x100000 : static_cast<DWORD>(size);
        if (!WriteFile(static_cast<HANDLE>(out_), at, asked, &put, nullptr) || put == 0) return false;
        at += put;
        size -= put;
    }
    return true;
}

#else

ServerChannel::ServerChannel() {
    // Copies go to descriptor 10 or above, clear of the standard ones replaced below, and close on
    // exec, so a program the module starts does not hold the channel open.
    in_ = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 10);
    out_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 10);
    const int nul = open("/dev/null", O_RDWR);
    std::fflush(stdout);
    dup2(nul, STDIN_FILENO);
    dup2(nul, STDOUT_FILENO);
    // If a standard descriptor was closed at the start, open may have returned one of 0 to 2,
    // which must then stay open.
    if (nul > STDERR_FILENO) close(nul);
}

bool ServerChannel::readExactly(void* into, std::size_t size) {
    auto* at = static_cast<std::uint8_t*>(into);
    while (size > 0) {
        const ssize_t got = ::read(in_, at, size);
        if (got <= 0) return false;
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool ServerChannel::writeExactly(const void* bytes, std::size_t size) {
    const auto* at = static_cast<const std::uint8_t*>(bytes);
    while (size > 0) {
        const ssize_t put = ::write(out_, at, size);
        if (put <= 0) return false;
        at += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

#endif

bool ServerChannel::read(std::vector<std::uint8_t>& message, std::uint32_t longest) {
    std::uint8_t head[4];
    if (!readExactly(head, sizeof head)) return false;
    const std::uint32_t length =
        head[0] | head[1] << 8 | head[2] << 16 | static_cast<std::uint32_t>(head[3]) << 24;
    // Checked before the resize, so an excessive length allocates nothing; its body stays unread
    // in the stream.
    if (length > longest) return false;
    message.resize(length);
    return length == 0 || readExactly(message.data(), length);
}

bool ServerChannel::write(std::span<const std::uint8_t> message) {
    const auto length = static_cast<std::uint32_t>(message.size());
    // Low byte first: 300 bytes are announced as 2C 01 00 00.
    const std::uint8_t head[4] = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                                  static_cast<std::uint8_t>(length >> 16),
                                  static_cast<std::uint8_t>(length >> 24)};
    return writeExactly(head, sizeof head) && writeExactly(message.data(), message.size());
}

// Adds no length of its own: the caller's bytes must already begin with one.
void ServerChannel::writeRaw(const void* bytes, std::size_t size) { (void)writeExactly(bytes, size); }

}  // namespace gaugeview::server
