/*
 * Judges a request by its headers alone, in a fixed order: framing first, then the host, then the
 * sender. refusalOf runs the checks and hands back the first Refusal it meets, with the status and
 * message to answer with; nullopt means that each check let the request through.
 */
#include "bench_admission.h"

#include <algorithm>

#include "bench_requests.h"
#include "bench_server.h"

namespace gaugeview {
namespace {

std::optional<Refusal> framingRefusal(const httplib::Request& request) {
    if (request.get_header_value_count("Host") > 1)
        return Refusal{400, "the request names its host twice (two Host headers)"};
    if (request.get_header_value_count("Content-Length") > 1)
        return Refusal{400, "the request gives its length twice (two Content-Length headers)"};
    if (request.has_header("Content-Length") && request.has_header("Transfer-Encoding"))
        return Refusal{400, "the request gives both a Content-Length and a Transfer-Encoding"};
    return std::nullopt;
}

// Browsers say who made the request: the page's own fetches are
// "same-origin", an address typed or a bookmark "none". A client that is no
// browser (curl, the tests) sends neither this nor Origin.
std::optional<Refusal> senderRefusal(const httplib::Request& request,
                                     const std::vector<std::string>& hostNames) {
    // A missing header passes; one that is there must match, so "cross-site" and "same-site" are
    // both refused.
    if (request.has_header("Sec-Fetch-Site")) {
        const std::string site = request.get_header_value("Sec-Fetch-Site");
        if (!sameLetters(site, "same-origin") && !sameLetters(site, "none"))
            return Refusal{
                403, "the bench takes no requests from other sites (Sec-Fetch-Site: " + quoted(site) + ")"};
    }
    if (request.has_header("Origin")) {
        const std::string origin = request.get_header_value("Origin");
        const bool ours = std::any_of(hostNames.begin(), hostNames.end(), [&](const std::string& name) {
            return sameLetters(origin, "http://" + name);
        });
        if (!ours)
            return Refusal{403, "the bench takes no requests from other pages (" + quoted(origin) + ")"};
    }
    return std::nullopt;
}

}  // namespace

std::optional<Refusal> refusalOf(const httplib::Request& request, const std::vector<std::string>& hostNames,
                                 const std::string& url) {
    if (auto refusal = framingRefusal(request)) return refusal;
    // Without a Host header this is an empty string, which is no name in the list, so the request
    // gets the 403.
    const std::string host = request.get_header_value("Host");
    if (!hostAllowed(host, hostNames))
        return Refusal{403, "this bench answers only at " + url + ", not for the host " + quoted(host)};
    return senderRefusal(request, hostNames);
}

}  // namespace gaugeview
