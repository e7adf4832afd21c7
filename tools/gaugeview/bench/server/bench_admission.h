// Whether the bench takes a request at all, from its head alone: one that
// frames its body in two ways or names its host twice could be read
// differently by a proxy on the way, and one that a browser sends for
// another site's page (an image, a form, a script's fetch, a WebSocket)
// must not reach the bench, GETs included.
#pragma once

#include <boost/beast/http/fields.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gaugeview {

struct Refusal {
    int status;
    std::string message;
};

// The Host header values under which the bench answers for an address and
// port: the address itself and, on a loopback address, localhost.
std::vector<std::string> hostNamesFor(const std::string& address, int port);
// Whether a Host header names the bench; letter case aside.
bool hostAllowed(const std::string& host, const std::vector<std::string>& allowed);

// Nothing when the bench takes the request. `authority` is the host that an
// absolute request target (http://HOST/path) names, if it names one;
// `hostNames` are the Host values the bench answers under (hostNamesFor),
// `url` its address for messages.
std::optional<Refusal> refusalOf(const boost::beast::http::fields& head,
                                 const std::optional<std::string>& authority,
                                 const std::vector<std::string>& hostNames, const std::string& url);

// Why a head whose body's length the parser could not read is refused: two
// lengths, or a length and a Transfer-Encoding. `parsed` are the fields the
// parser took before it stopped, `rest` the head's bytes from the field it
// stopped at.
Refusal framingRefusal(const boost::beast::http::fields& parsed, std::string_view rest);

}  // namespace gaugeview
