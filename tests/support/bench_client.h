// A client of the bench's server for the tests and the benchmark, on
// Boost.Beast: HTTP requests, each with a deadline, and a page's live
// socket whose messages are read one by one. Beast stays in
// bench_client.cpp: its headers would make every test that talks to the
// bench slow to compile.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bench_client {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Reply {
    int status = 0;
    std::string body;
    Headers headers;
    // The first header of that name, letter case aside; empty if none.
    std::string header(const std::string& name) const;
};

class Client {
public:
    explicit Client(int port, std::chrono::milliseconds within = std::chrono::seconds(10));
    ~Client();
    // Keeps the connection between requests, as a browser does.
    void keepAlive(bool keep) { keep_ = keep; }

    // Nothing when no answer came within the time; error() says why.
    std::optional<Reply> get(const std::string& path, const Headers& headers = {});
    std::optional<Reply> post(const std::string& path, const std::string& body,
                              const std::string& type = "application/json", const Headers& headers = {});
    const std::string& error() const { return error_; }

private:
    std::optional<Reply> send(const std::string& method, const std::string& path, const Headers& headers,
                              const std::string* body, const std::string& type);
    std::optional<Reply> once(const std::string& method, const std::string& path, const Headers& headers,
                              const std::string* body, const std::string& type, bool& reused);

    struct Connection;

    int port_;
    std::chrono::milliseconds within_;
    bool keep_ = false;
    std::unique_ptr<Connection> connection_;
    std::string error_;
};

// A message on a page's live socket.
struct LiveMessage {
    bool binary = false;
    std::string bytes;
    // A picture: the module, the serial and the PNG.
    std::size_t module() const;
    int serial() const;
    std::string png() const { return bytes.substr(8); }
    nlohmann::json json() const { return nlohmann::json::parse(bytes); }
};

class LivePage {
public:
    // Opens the socket as a page of the bench at that port would; with a
    // receive buffer of that many bytes, if given.
    explicit LivePage(int port, const Headers& headers = {}, int receiveBuffer = 0);
    ~LivePage();
    bool open() const { return open_; }
    const std::string& error() const { return error_; }
    // The answer to the upgrade when the bench refused it.
    int refusedWith() const { return refused_; }

    void send(const std::string& text);
    // The next message, or nothing when none came within the time.
    std::optional<LiveMessage> next(std::chrono::milliseconds within = std::chrono::seconds(10));
    // Messages until one for which `until` holds, which is returned; nothing
    // when none came within the time.
    std::optional<LiveMessage> nextWhere(const std::function<bool(const LiveMessage&)>& until,
                                         std::chrono::milliseconds within = std::chrono::seconds(10));

private:
    struct Socket;

    std::unique_ptr<Socket> socket_;
    bool open_ = false;
    int refused_ = 0;
    std::string error_;
};

// The page's part: each change of a state message put in place along its path.
void applyChanges(nlohmann::json& state, const nlohmann::json& changes);

}  // namespace bench_client
