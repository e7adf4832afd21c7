// The bench's routes as a table: each a method, a path and what answers it.
// A GET reads the bench (or serves the page's files); a POST is a change,
// which a page may also send over its live socket, answered with the state
// and what the change adds to it (a click's "hit").
#pragma once

#include <atomic>
#include <boost/beast/http/verb.hpp>
#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "bench.h"
#include "bench_news.h"
#include "bench_requests.h"
#include "gif_making.h"

namespace gaugeview {

// The path of the page's live socket (a WebSocket).
inline constexpr const char* livePath = "/api/live";

struct Route {
    boost::beast::http::verb method;
    std::string path;
    // A GET's answer; on the bench's thread if it reads the bench.
    std::function<Answer(const Request&)> read = {};
    // A POST's change (on the bench's thread), and what its answer adds to
    // the state.
    std::function<nlohmann::json(const nlohmann::json& body)> change = {};
    std::size_t longestBody = 0;
    bool readsBench = true;
};

// The largest picture the bench encodes, in pixels after scaling.
bool tooLargeAt(const host::Canvas& canvas, int scale);

class BenchRoutes {
public:
    // The page starts with pictures at this scale.
    BenchRoutes(Bench& bench, int startScale);

    const std::vector<Route>& routes() const { return routes_; }
    // Null for a path no route has; the live socket's is no route.
    const Route* find(const std::string& path) const;
    // The state as the page sees it, with what happened to each module.
    nlohmann::json state() const;
    BenchNews& news() { return news_; }
    // A POST: the body read and checked, the change made, the state answered.
    Answer answerChange(const Route& route, const Request& request) const;

private:
    using Read = Answer (BenchRoutes::*)(const Request&) const;
    using Change = nlohmann::json (BenchRoutes::*)(const nlohmann::json& body);
    // Whether a route reads the bench, and so waits for its thread.
    static constexpr bool apart = false;
    // A row of the table: a GET's reading or a POST's change, and the
    // limits the route's request is held to.
    struct Entry {
        Entry(boost::beast::http::verb verb, const char* route, Read reading, std::size_t longest = 0,
              bool onBench = true)
            : method(verb), path(route), read(reading), longestBody(longest), readsBench(onBench) {}
        Entry(boost::beast::http::verb verb, const char* route, Change changing, std::size_t longest)
            : method(verb), path(route), change(changing), longestBody(longest) {}
        boost::beast::http::verb method;
        const char* path;
        Read read = nullptr;
        Change change = nullptr;
        std::size_t longestBody = 0;
        bool readsBench = true;
    };
    static std::span<const Entry> table();

    Answer getState(const Request&) const;
    // ?module=I[&scale=K][&download=1]
    Answer getPicture(const Request& request) const;
    Answer getScenarioLine(const Request&) const;
    Answer getBuiltinScenario(const Request&) const;
    Answer getBuildLog(const Request& request) const;
    Answer getKeptPicture(const Request& request) const;
    Answer getDifference(const Request& request) const;
    Answer getGifProgress(const Request&) const;
    Answer getGif(const Request&) const;
    nlohmann::json postValue(const nlohmann::json& body);
    nlohmann::json postReset(const nlohmann::json& body);
    nlohmann::json postClick(const nlohmann::json& body);
    nlohmann::json postView(const nlohmann::json& body);
    nlohmann::json postRestart(const nlohmann::json& body);
    nlohmann::json postScenario(const nlohmann::json& body);
    nlohmann::json postSeek(const nlohmann::json& body);
    nlohmann::json postClose(const nlohmann::json&);
    nlohmann::json postPlay(const nlohmann::json& body);
    nlohmann::json postScale(const nlohmann::json& body);
    nlohmann::json postKeep(const nlohmann::json& body);
    nlohmann::json postRestore(const nlohmann::json& body);
    nlohmann::json postLine(const nlohmann::json& body);
    nlohmann::json postGif(const nlohmann::json& body);

    struct KeptPicture {
        std::size_t module;
        const host::Canvas& picture;
        int scale;
    };
    // ?module=I&name=NAME&scale=K, checked.
    KeptPicture keptPictureAsked(const Request& request) const;
    // /api/difference?module=I&against=J: module I now against module J now.
    Answer differenceAgainst(const Request& request) const;
    static Answer pngAnswer(const host::Canvas& picture, int scale);

    std::vector<Route> routes_;
    Bench& bench_;
    // The flight's GIF, made beside the bench; and when it was asked for.
    std::unique_ptr<GifMaking> gifs_;
    std::atomic<std::time_t> gifAsked_{0};
    // Read off the modules whenever the state is read.
    mutable BenchNews news_;
};

// A failure on the bench's side as a status and a message.
Answer failureAnswer(const std::exception& error);

}  // namespace gaugeview
