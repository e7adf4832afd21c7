/*
 * Runs one poll() loop over the connections that wait for a request. adopt() and retire() leave
 * sockets in two lists under the mutex and wake the loop through an event descriptor; run() moves
 * them into its own list, which no other thread touches. On each pass a connection stays, goes to
 * ready_ with its socket, is refused or is closed. stop() ends the loop and joins the thread,
 * after which adopt() and retire() close what they are given.
 */
#include "head_reader.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace gaugeview {
namespace {

using Clock = std::chrono::steady_clock;

// Where a request head ends, after its empty line; npos before.
std::size_t headEnd(const std::string& bytes) {
    // Either kind of empty line ends a head, and the earlier one counts. npos is the largest
    // size_t, so min() picks the one that was found, and gives npos when neither was. With CRLF
    // CRLF at 100 and no bare pair the head ends at 104.
    const std::size_t crlf = bytes.find("\r\n\r\n");
    const std::size_t lf = bytes.find("\n\n");
    return std::min(crlf == std::string::npos ? crlf : crlf + 4, lf == std::string::npos ? lf : lf + 2);
}

// Field names match in any case, and the colon must follow the name directly, so "Expectation:" is
// not taken for "Expect". The size check comes first because it keeps line[length] and the
// comparison within the line.
bool namedLine(const std::string& line, const char* name) {
    const std::size_t length = std::strlen(name);
    return line.size() > length && line[length] == ':' &&
           std::equal(name, name + length, line.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// The body's length when the head gives it plainly: one Content-Length in
// digits, no Transfer-Encoding, and no Expect (whose client waits for the
// server's word before it sends the body). Otherwise the server reads or
// refuses the body itself.
std::size_t bodyToAwait(const std::string& head, std::size_t longest) {
    std::size_t length = 0;
    int lengths = 0;
    // The search starts at the first line feed, so the request line itself is never taken for a
    // field.
    std::size_t start = head.find('\n');
    while (start != std::string::npos && start + 1 < head.size()) {
        const std::size_t end = head.find('\n', start + 1);
        std::string line =
            head.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (namedLine(line, "Transfer-Encoding") || namedLine(line, "Expect")) return 0;
        if (namedLine(line, "Content-Length")) {
            // Blanks around the value are trimmed. A value of blanks alone becomes empty, because
            // npos + 1 wraps to 0, and is then turned down below.
            std::string value = line.substr(line.find(':') + 1);
            value.erase(0, value.find_first_not_of(" \t"));
            value.erase(value.find_last_not_of(" \t") + 1);
            // Nine digits at most, so that stoul() can neither throw nor overflow.
            if (value.empty() || value.size() > 9 ||
                value.find_first_not_of("0123456789") != std::string::npos)
                return 0;
            length = std::stoul(value);
            ++lengths;
        }
        start = end;
    }
    // Two Content-Length lines give 0 even when they agree, and so does a length beyond the
    // longest. The request then counts as complete with its head.
    return lengths == 1 && length <= longest ? length : 0;
}

// Whether the waiting request can go to the workers.
bool complete(const std::string& received, std::size_t awaited) {
    // Once awaited is set it covers head and body together: a head of 120 bytes with a body of 50
    // is complete at 170 bytes. While it is 0, the end of the head is enough.
    return awaited != 0 ? received.size() >= awaited : headEnd(received) != std::string::npos;
}

int millisecondsUntil(Clock::time_point when) {
    // Clamped at 0 because poll() takes a negative time as no limit at all, which a deadline
    // already past would otherwise give. The cast cuts fractions, so the last part of a
    // millisecond is spent in polls that return at once.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60000));
}

// A status and {"error": message}, and the end of the connection.
std::string refusal(int status, const char* reason, const std::string& message) {
    const std::string body = nlohmann::json{{"error", message}}.dump();
    std::string answer = "HTTP/1.1 ";
    answer.append(std::to_string(status)).append(" ").append(reason).append("\r\n");
    answer.append("Content-Type: application/json; charset=utf-8\r\n");
    answer.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n");
    answer.append("Connection: close\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n\r\n");
    answer.append(body);
    return answer;
}

// How long a connection that has had its last answer is still read from before it is closed.
constexpr std::chrono::milliseconds lingerTime{500};

}  // namespace

HeadReader::HeadReader(HeadLimits limits, Ready ready) : limits_(limits), ready_(std::move(ready)) {
    // The descriptor must exist before the thread starts, since run() polls it from its first
    // pass. Non-blocking, so that neither wake() nor the loop's read can hang on it.
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) throw std::runtime_error("the bench cannot make an event descriptor");
    thread_ = std::thread([this] { run(); });
}

HeadReader::~HeadReader() {
    // The thread has to be joined before its descriptor closes; otherwise it could poll a number
    // that already belongs to something else.
    stop();
    close(wakeFd_);
}

void HeadReader::adopt(Connection connection) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Checked under the same mutex that stop() sets it under, so a connection is either in the
        // list before the thread's last look at it or closed here.
        if (!stopping_) {
            adopted_.push_back(std::move(connection));
            // Moving a Connection only copies the number of its socket. The -1 marks that the list
            // owns it now, and below decides between closing and waking.
            connection.socket = -1;
        }
    }
    if (connection.socket >= 0)
        close(connection.socket);
    else
        wake();
}

void HeadReader::retire(int socket) {
    // Ends the sending side only: what was already written still goes out, followed by the end of
    // the stream, while the client's bytes can still be read.
    shutdown(socket, SHUT_WR);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!stopping_) {
            retired_.push_back(socket);
            socket = -1;
        }
    }
    if (socket >= 0)
        close(socket);
    else
        wake();
}

void HeadReader::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake();
    // A second call, such as the destructor's after an earlier stop(), finds the thread joined
    // already and does nothing more.
    if (thread_.joinable()) thread_.join();
}

void HeadReader::wake() {
    // The descriptor adds up what is written until it is read, so a wake that comes before poll()
    // is not lost, and several wakes cost one pass.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
}

void HeadReader::run() {
    std::vector<Waiting> waiting;
    std::vector<pollfd> polled;
    for (;;) {
        std::vector<Connection> adopted;
        std::vector<int> retired;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) break;
            // Swapped out so that the mutex is free during the socket calls and during ready_,
            // from which workers may call adopt().
            adopted.swap(adopted_);
            retired.swap(retired_);
        }
        const auto now = Clock::now();
        for (const int socket : retired)
            waiting.push_back({Connection{socket, {}, 0}, now + lingerTime, true, true});
        for (Connection& connection : adopted) {
            const bool fresh = connection.answered == 0;
            // Only a connection with no answer yet can be turned away; one that comes back from a
            // worker is kept even at the limit. Connections being retired count towards it as
            // well.
            if (fresh && waiting.size() >= limits_.mostConnections) {
                const std::string answer =
                    refusal(503, "Service Unavailable", "the bench has too many connections open; try again");
                [[maybe_unused]] const ssize_t sent =
                    send(connection.socket, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
                close(connection.socket);
                continue;
            }
            const int yes = 1;  // an answer goes out at once, not after the client's delayed ACK
            setsockopt(connection.socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            // Leftover bytes mean that the next request has begun, so the head's deadline applies
            // rather than the idle one.
            const bool started = fresh || !connection.received.empty();
            const auto deadline = now + (started ? limits_.headTime : limits_.idleTime);
            waiting.push_back({std::move(connection), deadline, started});
        }

        // The wake descriptor takes place 0, so waiting[i] is at polled[i + 1]. The waiting list
        // must not change between here and the loop that reads the results.
        polled.assign(1, pollfd{wakeFd_, POLLIN, 0});
        auto nearest = Clock::now() + std::chrono::seconds(60);
        bool ripe = false;  // a pipelined head may be complete already: look at once
        for (const Waiting& w : waiting) {
            polled.push_back(pollfd{w.connection.socket, POLLIN, 0});
            nearest = std::min(nearest, w.deadline);
            ripe = ripe || (!w.retiring && complete(w.connection.received, w.awaited));
        }
        poll(polled.data(), polled.size(), ripe ? 0 : millisecondsUntil(nearest));
        if (polled[0].revents != 0) {
            std::uint64_t count;
            [[maybe_unused]] const ssize_t got = read(wakeFd_, &count, sizeof count);
        }

        // The list is rebuilt on each pass: whatever is not moved into it has been closed or
        // handed on.
        std::vector<Waiting> still;
        still.reserve(waiting.size());
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            Waiting& w = waiting[i];
            bool done = false;
            // Any event leads to a read, hang-ups and errors too, since recv() then reports the
            // end or the error and the connection is closed.
            if (polled[i + 1].revents != 0) receive(w, done);
            if (done) continue;
            if (w.retiring) {
                w.connection.received.clear();  // dropped
                if (Clock::now() >= w.deadline)
                    close(w.connection.socket);
                else
                    still.push_back(std::move(w));
                continue;
            }
            const std::size_t end = headEnd(w.connection.received);
            if (w.awaited == 0 && end != std::string::npos) {
                const std::size_t body =
                    bodyToAwait(w.connection.received.substr(0, end), limits_.longestBody);
                // A body that came whole with its head leaves awaited at 0, and the head alone
                // makes the request complete. Otherwise the head's deadline gives way to the
                // body's, once.
                if (body > 0 && w.connection.received.size() < end + body) {
                    w.awaited = end + body;
                    w.deadline = Clock::now() + limits_.bodyTime;
                }
            }
            // Completeness is looked at before the deadline, so a request whose last bytes arrive
            // just in time still goes on.
            if (complete(w.connection.received, w.awaited)) {
                // Called on this thread with no lock held. The socket belongs to the callee from
                // here, and a callee that takes long delays every other connection.
                ready_(std::move(w.connection));
            } else if (w.awaited == 0 && w.connection.received.size() > limits_.longestHead) {
                // Only while the head is awaited: a body may well bring the received bytes beyond
                // this limit.
                refuse(w, still, 431, "Request Header Fields Too Large",
                       "the request head is longer than the bench takes (" +
                           std::to_string(limits_.longestHead) + " bytes)");
            } else if (Clock::now() >= w.deadline) {
                if (w.awaited != 0)
                    refuse(w, still, 408, "Request Timeout",
                           "the request body did not arrive within " +
                               std::to_string(limits_.bodyTime.count()) + " ms of its head");
                else if (w.started)
                    refuse(w, still, 408, "Request Timeout",
                           "the request head did not arrive within " +
                               std::to_string(limits_.headTime.count()) + " ms");
                else
                    close(w.connection.socket);  // idle between requests: done
            } else {
                still.push_back(std::move(w));
            }
        }
        waiting.swap(still);
    }
    // Reached only once stopping_ is set, so nothing can be added to the two lists any more and
    // each socket left is closed once.
    for (Waiting& w : waiting) close(w.connection.socket);
    std::lock_guard<std::mutex> lock(mutex_);
    for (Connection& c : adopted_) close(c.socket);
    for (const int socket : retired_) close(socket);
    adopted_.clear();
    retired_.clear();
}

// Answers at most what the socket's buffer takes at once (a client that
// does not read holds nothing), then waits for the client to close.
void HeadReader::refuse(Waiting& waiting, std::vector<Waiting>& still, int status, const char* reason,
                        const std::string& message) {
    const std::string answer = refusal(status, reason, message);
    [[maybe_unused]] const ssize_t sent =
        send(waiting.connection.socket, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    shutdown(waiting.connection.socket, SHUT_WR);
    // From here the connection is only read from and dropped. It moves into the list of the
    // current pass, so the caller must not use its entry again.
    waiting.retiring = true;
    waiting.deadline = Clock::now() + lingerTime;
    waiting.connection.received.clear();
    still.push_back(std::move(waiting));
}

void HeadReader::receive(Waiting& waiting, bool& done) {
    char bytes[8192];
    // One read for each pass, so that a busy client cannot hold up the others. What is left keeps
    // the socket readable and the next poll() returns for it.
    const ssize_t got = recv(waiting.connection.socket, bytes, sizeof bytes, MSG_DONTWAIT);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        close(waiting.connection.socket);  // the client went away
        done = true;
        return;
    }
    if (got < 0) return;
    if (waiting.retiring) return;
    // Only the first byte of a request moves the deadline from idle to head time. Later bytes do
    // not extend it, so a client that trickles its head still runs out of time.
    if (!waiting.started) {
        waiting.started = true;
        waiting.deadline = Clock::now() + limits_.headTime;
    }
    waiting.connection.received.append(bytes, static_cast<std::size_t>(got));
}

}  // namespace gaugeview
