// What the bench's server reads from a request and how it answers: JSON
// bodies of a bounded size, their fields checked one by one, and every
// refusal as a status with a message.
#pragma once

#include <httplib.h>

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

namespace gaugeview {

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

void sendJson(httplib::Response& response, const nlohmann::json& body, int status = 200);
// {"error": message, ...details}
void sendError(httplib::Response& response, int status, const std::string& message,
               nlohmann::json details = nlohmann::json::object());

bool sameLetters(const std::string& a, const std::string& b);
// A text from a request, shortened and made printable for a message.
std::string quoted(const std::string& text);

// The body as a JSON object: only JSON (a form on another site cannot send
// it without the browser asking first), at most `limit` bytes.
nlohmann::json parseBody(const httplib::Request& request, std::size_t limit);
long long wholeField(const nlohmann::json& body, const char* name, long long least, long long most);
bool flagField(const nlohmann::json& body, const char* name, bool absent);
std::string textField(const nlohmann::json& body, const char* name, std::size_t limit);
// A whole number from a query parameter, in digits only.
long long queryNumber(const httplib::Request& request, const char* name, long long least, long long most,
                      std::optional<long long> absent = std::nullopt);

}  // namespace gaugeview
