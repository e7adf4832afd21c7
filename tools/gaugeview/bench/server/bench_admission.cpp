/*
 * Puts a request's head through three checks, and the first that fails decides the refusal: the
 * framing (400), the host names (403), then what a browser says of the sender (403). The names
 * built by hostNamesFor serve both the host check and the Origin check, so both accept the same
 * set. A second framingRefusal only words the refusal for a head the parser gave up on, by
 * counting fields in the parsed part and in the raw rest.
 */
#include "bench_admission.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>

#include "bench_requests.h"

namespace gaugeview {
namespace {

namespace http = boost::beast::http;

// Any IPv4 address whose first byte is 127 counts, and IPv6's single loopback address. Text that
// is no numeric address, "localhost" included, gives false.
bool isLoopback(const std::string& address) {
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, address.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// An IPv6 address needs brackets, or its own colons could not be told from the one before the
// port.
std::string hostPart(const std::string& address) {
    return address.find(':') == std::string::npos ? address : "[" + address + "]";
}

std::string text(boost::beast::string_view view) { return std::string(view.data(), view.size()); }

std::optional<Refusal> framingRefusal(const http::fields& head) {
    if (head.count(http::field::host) > 1)
        return Refusal{400, "the request names its host twice (two Host headers)"};
    if (head.count(http::field::content_length) > 1)
        return Refusal{400, "the request gives its length twice (two Content-Length headers)"};
    const bool encoded = head.count(http::field::transfer_encoding) != 0;
    if (head.count(http::field::content_length) != 0 && encoded)
        return Refusal{400, "the request gives both a Content-Length and a Transfer-Encoding"};
    // A body whose coding does not end in chunked has no end the bench can
    // find: what follows could be read as the next request.
    if (encoded) {
        std::string coding = text(head[http::field::transfer_encoding]);
        // Only the last coding in the list decides: "gzip, chunked" is cut down to "chunked" and
        // passes, "chunked, gzip" to "gzip" and is refused.
        coding.erase(0, coding.find_last_of(',') == std::string::npos ? 0 : coding.find_last_of(',') + 1);
        coding.erase(0, coding.find_first_not_of(" \t"));
        coding.erase(coding.find_last_not_of(" \t") + 1);
        if (!sameLetters(coding, "chunked"))
            return Refusal{400, "the bench reads a body sent with a Transfer-Encoding only as chunked, not " +
                                    quoted(text(head[http::field::transfer_encoding]))};
    }
    return std::nullopt;
}

// Browsers say who made the request: the page's own fetches are
// "same-origin", an address typed or a bookmark "none". A client that is no
// browser (curl, the tests) sends neither this nor Origin.
std::optional<Refusal> senderRefusal(const http::fields& head, const std::vector<std::string>& hostNames) {
    if (head.count("Sec-Fetch-Site") != 0) {
        const std::string site = text(head["Sec-Fetch-Site"]);
        // "same-site" is refused along with "cross-site", since a page served from another port of
        // the same host sends that.
        if (!sameLetters(site, "same-origin") && !sameLetters(site, "none"))
            return Refusal{
                403, "the bench takes no requests from other sites (Sec-Fetch-Site: " + quoted(site) + ")"};
    }
    if (head.count(http::field::origin) != 0) {
        const std::string origin = text(head[http::field::origin]);
        // An Origin holds scheme, host and port, so only plain http under one of the bench's names
        // matches; the "null" that browsers send for an opaque origin is refused.
        const bool ours = std::any_of(hostNames.begin(), hostNames.end(), [&](const std::string& name) {
            return sameLetters(origin, "http://" + name);
        });
        if (!ours)
            return Refusal{403, "the bench takes no requests from other pages (" + quoted(origin) + ")"};
    }
    return std::nullopt;
}

// The colon must follow the name at once. The length test comes first because it keeps both the
// index and the comparison inside the line.
bool namedLine(std::string_view line, std::string_view name) {
    return line.size() > name.size() && line[name.size()] == ':' &&
           std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace

// A loopback address on port 8080 gives two names, the address and localhost, each with the port;
// on port 80 it gives four, with and without the port.
std::vector<std::string> hostNamesFor(const std::string& address, int port) {
    std::vector<std::string> names = {hostPart(address) + ":" + std::to_string(port)};
    if (isLoopback(address)) names.push_back("localhost:" + std::to_string(port));
    // A browser leaves out the port it takes by default.
    if (port == 80) {
        names.push_back(hostPart(address));
        if (isLoopback(address)) names.push_back("localhost");
    }
    return names;
}

bool hostAllowed(const std::string& host, const std::vector<std::string>& allowed) {
    return std::any_of(allowed.begin(), allowed.end(),
                       [&](const std::string& name) { return sameLetters(host, name); });
}

// Without an authority the Host header is simply tested twice. A missing Host reads as empty text,
// so it is refused like any other name not in the list.
std::optional<Refusal> refusalOf(const http::fields& head, const std::optional<std::string>& authority,
                                 const std::vector<std::string>& hostNames, const std::string& url) {
    if (auto refusal = framingRefusal(head)) return refusal;
    // An absolute target names the host itself; the Host header must agree.
    for (const std::string& host :
         {authority.value_or(text(head[http::field::host])), text(head[http::field::host])})
        if (!hostAllowed(host, hostNames))
            return Refusal{403, "this bench answers only at " + url + ", not for the host " + quoted(host)};
    return senderRefusal(head, hostNames);
}

// Counting starts from the parsed fields: one Content-Length there and another in `rest` make two,
// though neither part alone shows the repeat. The scan stops at the blank line so that body text
// is not counted as fields. If nothing is doubled or mixed, the length's own value is taken as the
// reason.
Refusal framingRefusal(const http::fields& parsed, std::string_view rest) {
    auto lengths = parsed.count(http::field::content_length);
    auto encodings = parsed.count(http::field::transfer_encoding);
    std::size_t start = 0;
    while (start < rest.size()) {
        std::size_t end = rest.find('\n', start);
        if (end == std::string_view::npos) end = rest.size();
        const std::string_view line = rest.substr(start, end - start);
        if (line.empty() || line == "\r") break;  // the head's end
        lengths += namedLine(line, "Content-Length") ? 1 : 0;
        encodings += namedLine(line, "Transfer-Encoding") ? 1 : 0;
        start = end + 1;
    }
    if (lengths > 0 && encodings > 0)
        return {400, "the request gives both a Content-Length and a Transfer-Encoding"};
    if (lengths > 1) return {400, "the request gives its length twice (two Content-Length headers)"};
    if (encodings > 1) return {400, "the request gives its Transfer-Encoding twice"};
    return {400, "the request's Content-Length is no length"};
}

}  // namespace gaugeview
