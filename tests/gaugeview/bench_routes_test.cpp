// The bench's routes against the protocol's document: each route it lists
// is there with its method, and each of the bench's API routes is listed.
#include "bench_routes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "bench.h"
#include "fixture.h"

namespace {

using boost::beast::http::verb;

// "| `GET` | `/api/picture?module=I`, `/api/state` | ..." -> each path, by method.
std::multimap<std::string, verb> documentedRoutes() {
    std::ifstream document(BENCH_PROTOCOL_DOC);
    std::multimap<std::string, verb> routes;
    // The lazy second group stops at the first " |", so only the cell after the method is
    // captured; headings and rows with another method in the first cell do not match.
    const std::regex row(R"(^\| `(GET|POST)` \| (.*?) \|)");
    // A path ends at a backtick, "?" or "[", so `/api/picture?module=I` yields "/api/picture", the
    // form looked up in the routes.
    const std::regex path("`(/[^`?\\[]*)");
    for (std::string line; std::getline(document, line);) {
        std::smatch found;
        if (!std::regex_search(line, found, row)) continue;
        const verb method = found[1] == "GET" ? verb::get : verb::post;
        // The regex iterators point into this string, so it must outlive the loop.
        const std::string paths = found[2];
        for (auto it = std::sregex_iterator(paths.begin(), paths.end(), path); it != std::sregex_iterator();
             ++it)
            routes.emplace((*it)[1], method);
    }
    return routes;
}

TEST(BenchRoutes, AreTheOnesTheProtocolDocumentLists) {
    gaugeview::Bench bench{gaugeview::BenchSetup{.modules = {MODULE_FIXTURE}, .process = {GAUGEVIEW}}};
    const gaugeview::BenchRoutes routes(bench, 3);
    const auto documented = documentedRoutes();
    // An unopened document gives an empty map, and the loop below would then pass without
    // comparing a thing.
    ASSERT_GT(documented.size(), 20u) << "read no table from " << BENCH_PROTOCOL_DOC;
    for (const auto& [path, method] : documented) {
        if (path == gaugeview::livePath) continue;  // the live socket is no route
        const gaugeview::Route* route = routes.find(path);
        ASSERT_NE(route, nullptr) << path;
        EXPECT_EQ(route->method, method) << path;
        EXPECT_EQ(static_cast<bool>(route->read), method == verb::get) << path;
        // A POST route must allow a body of some length; a GET route must have a limit of zero.
        EXPECT_EQ(route->longestBody > 0, method == verb::post) << path;
    }
    for (const gaugeview::Route& route : routes.routes()) {
        const auto [first, last] = documented.equal_range(route.path);
        bool listed = false;
        for (auto it = first; it != last; ++it) listed = listed || it->second == route.method;
        // Searching back from position 0 makes this a prefix test: routes outside "/api/" may stay
        // unlisted.
        EXPECT_TRUE(listed || route.path.rfind("/api/", 0) != 0) << route.path << " is not in the document";
    }
}

}  // namespace
