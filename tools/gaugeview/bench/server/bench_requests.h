// What the bench's server reads from a request and how it answers: JSON
// bodies of a bounded size, their fields checked one by one, and every
// refusal as a status with a message.
#pragma once

#include <cstddef>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace gaugeview {

// A request as a route sees it, read whole and admitted.
struct Request {
    bool head = false;  // HEAD: answered as GET, without the body
    std::string path;
    std::map<std::string, std::string> query;  // decoded
    std::string contentType;
    std::string body;
};

// A route's answer; the server adds the headers every answer has.
struct Answer {
    int status = 200;
    std::string type;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers = {};
};

// A request that cannot be carried out: the status and the message the page
// shows, with details such as a scenario's line.
class RequestError : public std::runtime_error {
public:
    RequestError(int status, const std::string& message, nlohmann::json details = nlohmann::json::object())
        : std::runtime_error(message), status_(status), details_(std::move(details)) {}
    int status() const { return status_; }
    const nlohmann::json& details() const { return details_; }

private:
    int status_;
    nlohmann::json details_;
};

Answer jsonAnswer(const nlohmann::json& body, int status = 200);
// {"error": message, ...details}
Answer errorAnswer(int status, const std::string& message, nlohmann::json details = nlohmann::json::object());

bool sameLetters(const std::string& a, const std::string& b);
// A text from a request, shortened and made printable for a message.
std::string quoted(const std::string& text);

// The body as a JSON object: only JSON (a form on another site cannot send
// it without the browser asking first), at most `limit` bytes.
nlohmann::json parseBody(const Request& request, std::size_t limit);
// A JSON object from a text of at most `limit` bytes; a number beyond a
// double's range is refused with its field named.
nlohmann::json parseObject(const std::string& text, std::size_t limit);
long long wholeField(const nlohmann::json& body, const char* name, long long least, long long most);
bool flagField(const nlohmann::json& body, const char* name, bool absent);
std::string textField(const nlohmann::json& body, const char* name, std::size_t limit);
// A whole number from a query parameter, in digits only.
long long queryNumber(const Request& request, const char* name, long long least, long long most,
                      std::optional<long long> absent = std::nullopt);

// A request target's query ("a=1&b=%20") as names and values, decoded.
std::map<std::string, std::string> queryOf(const std::string& query);

}  // namespace gaugeview
