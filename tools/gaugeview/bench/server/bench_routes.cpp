/*
 * Turns requests into calls on the bench and what comes back into answers. The constructor builds
 * one list of routes, from the page's files and from table(), and binds each row's member function
 * to this object. A GET reads its query and gives a picture, text or JSON; a POST goes through
 * answerChange, which makes the change and then reads the whole state. Refusals are thrown and
 * become answers in failureAnswer, which the caller applies. Nothing here locks the bench, so
 * routes marked as reading it must run on its thread.
 */
#include "bench_routes.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <map>
#include <span>

#include "bench_gif.h"
#include "bench_json.h"
#include "bench_page.h"
#include "default_scenario.h"
#include "download_names.h"
#include "picture_difference.h"
#include "png_file.h"
#include "server_limits.h"

namespace gaugeview {
namespace {

using boost::beast::http::verb;
using nlohmann::json;

// In pixels: 32 x 1048576 = 33554432.
constexpr long long largestPicture = 32LL << 20;
constexpr int largestScale = 16;
// Bytes in the text of a "token" or a "value".
constexpr std::size_t longestValueText = 64;
// Bytes kept of a scenario's name; a longer name is cut, not refused.
constexpr std::size_t longestSourceName = 100;

// The index has passed wholeField's lower bound of 0 before the cast, so a negative number never
// turns into a huge std::size_t. An index within the field's range but past the last module is a
// 404, not a malformed field.
std::size_t moduleField(const json& body, const Bench& bench) {
    const long long index = wholeField(body, "module", 0, 1 << 20);
    if (static_cast<std::size_t>(index) >= bench.moduleCount())
        throw RequestError(404, "no module " + std::to_string(index) + ": the bench has " +
                                    std::to_string(bench.moduleCount()) + ", counted from 0");
    return static_cast<std::size_t>(index);
}

// Every reason needs a row here: at() throws std::out_of_range for one that is missing, and
// failureAnswer calls this from inside catch blocks, where that second exception would not be
// turned into an answer.
int statusFor(BenchError::Reason reason) {
    static const std::map<BenchError::Reason, int> statuses = {
        {BenchError::Reason::noSuchModule, 404}, {BenchError::Reason::stopped, 409},
        {BenchError::Reason::noScenario, 409},   {BenchError::Reason::tooLong, 422},
        {BenchError::Reason::noSuchState, 404},  {BenchError::Reason::badStateName, 422},
        {BenchError::Reason::notWritten, 500},
    };
    return statuses.at(reason);
}

// "SOURCE:LINE: what" names the line of a scenario error.
json scenarioErrorDetails(const std::string& message, const std::string& source) {
    json details = json::object();
    // Only a message that starts with this very source has a line to find, so the source must be
    // the same string the parser was given. With source "a.txt", the message "a.txt:12: bad" has
    // its digits from index 6 up to 8, and the line is 12.
    if (message.compare(0, source.size() + 1, source + ":") != 0) return details;
    const std::size_t start = source.size() + 1;
    std::size_t end = start;
    while (end < message.size() && std::isdigit(static_cast<unsigned char>(message[end]))) ++end;
    // There must be at least one digit and a colon right after the digits, so "a.txt: bad" gives
    // no line. At most eight digits are taken, which keeps std::stoi within an int: 99999999 is
    // the largest.
    if (end > start && end < message.size() && message[end] == ':' && end - start < 9)
        details["line"] = std::stoi(message.substr(start, end - start));
    return details;
}

// A name for the page's scenario in messages: the file's name without any
// folder, printable, short.
std::string sourceName(const std::string& given) {
    // Both kinds of slash end a folder, whichever system the page runs on. "flights/a:b.txt"
    // becomes "b.txt" without its folder and then loses nothing but the colon before it, giving
    // "ab.txt".
    std::string name =
        given.substr(given.find_last_of("/\\") == std::string::npos ? 0 : given.find_last_of("/\\") + 1);
    // Control characters would break up a message, and a colon would blur where the name ends in
    // "SOURCE:LINE:".
    name.erase(
        std::remove_if(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ':'; }),
        name.end());
    if (name.size() > longestSourceName) name.resize(longestSourceName);
    // A name can end up empty, as "flights/" does, and messages still need something to call the
    // scenario.
    return name.empty() ? "page scenario" : name;
}

// The name goes between the quotes unescaped, so it must hold no quote, backslash or line break.
// The callers here pass what timedDownloadName gives.
std::string attachment(const std::string& name) { return "attachment; filename=\"" + name + "\""; }

// A number is turned back into its digits, so numbers and names both take the one path through
// resolveToken. A missing, overlong or wrongly typed field is a 400; a token that does not
// resolve, or that no module reads, is a 422. A fraction such as 3.0 is neither an integer nor a
// string and is refused.
TokenTarget tokenField(const json& body, const Bench& bench) {
    const auto found = body.find("token");
    if (found == body.end()) throw RequestError(400, "the request lacks \"token\"");
    std::string text;
    if (found->is_string())
        text = found->get<std::string>();
    else if (found->is_number_integer() || found->is_number_unsigned())
        text = found->dump();
    else
        throw RequestError(400, "\"token\" must be a token number or name");
    if (text.size() > longestValueText) throw RequestError(400, "\"token\" is too long");
    std::string problem;
    const auto target = resolveToken(text, problem);
    if (!target) throw RequestError(422, problem);
    // Only the tokens the modules read: the page shows them, and the bench
    // keeps a value for each.
    const auto controls = bench.controls();
    if (std::none_of(controls.begin(), controls.end(),
                     [&](const Control& c) { return c.token == target->token; }))
        throw RequestError(422, "no module on the bench reads token " + std::to_string(target->token));
    return *target;
}

// The target comes first because the value is parsed for that token. "noText": true wins over any
// "value" sent with it. A JSON number is written out as text, so that it is parsed by the same
// function as a value typed into the page.
BenchValue valueField(const json& body, const TokenTarget& target) {
    try {
        if (flagField(body, "noText", false)) return noTextValue(target);
        const auto found = body.find("value");
        if (found == body.end()) throw RequestError(400, "the request lacks \"value\"");
        if (found->is_number()) return parseBenchValue(target, formatNumber(found->get<double>()));
        return parseBenchValue(target, textField(body, "value", longestValueText));
    } catch (const std::invalid_argument& error) {
        // Only std::invalid_argument is translated. The RequestErrors thrown above derive from
        // std::runtime_error, so they pass this handler and keep their own status.
        throw RequestError(422, error.what());
    }
}

// "builtin": true wins over any "text" in the body. The built-in scenario is parsed outside the
// try, so an error in it is not reported as an error in the page's text.
Scenario scenarioField(const json& body) {
    if (flagField(body, "builtin", false)) return parseScenario(defaultScenarioText(), "built-in flight");
    const std::string text = textField(body, "text", longestScenarioText);
    // The given name may be a long path, up to 4096 bytes, before sourceName shortens it. The
    // shortened name goes both to the parser and to scenarioErrorDetails, which finds the line
    // only if the two agree.
    const std::string source =
        sourceName(body.contains("source") ? textField(body, "source", 4096) : std::string());
    try {
        return parseScenario(text, source);
    } catch (const ScenarioError& error) {
        throw RequestError(422, error.what(), scenarioErrorDetails(error.what(), source));
    }
}

// The string is built from a pointer and a size, so zero bytes inside a file are kept.
Answer pageFileAnswer(const PageFile& file) {
    return Answer{200, contentTypeOf(file.name),
                  std::string(reinterpret_cast<const char*>(file.bytes), file.size)};
}

}  // namespace

// The leading 1LL makes the whole product a long long; in int it could overflow before the
// comparison. A picture of 1024 x 1024 at scale 5 has 26214400 pixels and passes, while scale 6
// gives 37748736 and is too large. A picture of exactly the limit passes.
bool tooLargeAt(const host::Canvas& canvas, int scale) {
    return 1LL * canvas.width() * canvas.height() * scale * scale > largestPicture;
}

// Tells the kinds of failure apart by their dynamic type, so the error must arrive by reference to
// the object thrown; a copy as std::exception would always end as a 500. A RequestError carries
// its own status and details, a BenchError has its reason mapped by statusFor, and the rest is a
// 500.
Answer failureAnswer(const std::exception& error) {
    if (const auto* refused = dynamic_cast<const RequestError*>(&error))
        return errorAnswer(refused->status(), refused->what(), refused->details());
    if (const auto* failed = dynamic_cast<const BenchError*>(&error))
        return errorAnswer(statusFor(failed->reason()), failed->what());
    return errorAnswer(500, std::string("the bench failed: ") + error.what());
}

// The news is brought up to date first, so that the builds and events added below belong to the
// same moment as the bench's state. This changes news_ even though the method is const, which is
// why it must run on the bench's thread. The loop relies on benchState listing the modules in the
// bench's own order.
json BenchRoutes::state() const {
    news_.observe(bench_);
    json state = benchState(bench_);
    for (std::size_t i = 0; i < bench_.moduleCount(); ++i) state["modules"][i]["build"] = news_.buildOf(i);
    state["events"] = news_.events();
    return state;
}

// The body is parsed before the change, so a malformed one leaves the bench untouched, and the
// state is read after it, so the answer shows its effect. What the change returns is merged last
// and wins over a state field of the same name. The route must have a change: calling an empty
// std::function throws.
Answer BenchRoutes::answerChange(const Route& route, const Request& request) const {
    const json extra = route.change(parseBody(request, route.longestBody));
    json answer = state();
    answer.update(extra);
    return jsonAnswer(answer);
}

// Matches the path alone; whether the method fits is for the caller to check. The pointer leads
// into routes_, which is filled in the constructor and not altered afterwards, so it holds as long
// as this object does.
const Route* BenchRoutes::find(const std::string& path) const {
    const auto found =
        std::find_if(routes_.begin(), routes_.end(), [&](const Route& route) { return route.path == path; });
    return found == routes_.end() ? nullptr : &*found;
}

// The result refers to the kept canvas rather than copying it, so it must be used up within the
// same turn on the bench's thread, before a change can touch the kept states.
BenchRoutes::KeptPicture BenchRoutes::keptPictureAsked(const Request& request) const {
    const long long index = queryNumber(request, "module", 0, 1 << 20);
    if (static_cast<std::size_t>(index) >= bench_.moduleCount())
        throw RequestError(404, "no module " + std::to_string(index) + " on the bench");
    const auto name = request.query.find("name");
    if (name == request.query.end()) throw RequestError(400, "name the kept state: ?name=");
    const KeptState& state = bench_.keptState(name->second);
    // A kept state has one entry for each module, empty for a module that had no picture at the
    // time.
    const auto& picture = state.pictures.at(static_cast<std::size_t>(index));
    if (!picture)
        throw RequestError(404, bench_.module(static_cast<std::size_t>(index)).name() +
                                    " had drawn nothing when \"" + state.name + "\" was kept");
    const int scale = static_cast<int>(queryNumber(request, "scale", 1, largestScale, 1));
    if (tooLargeAt(*picture, scale))
        throw RequestError(422, "at scale " + std::to_string(scale) + " the picture is too large");
    return {static_cast<std::size_t>(index), *picture, scale};
}

Answer BenchRoutes::differenceAgainst(const Request& request) const {
    // Both indices go through the same checks, and the field's name tells queryNumber which one is
    // at fault. The pointers returned are only lent by the modules and are read before this
    // request ends.
    const auto moduleAsked = [&](const char* field) {
        const long long index = queryNumber(request, field, 0, 1 << 20);
        if (static_cast<std::size_t>(index) >= bench_.moduleCount())
            throw RequestError(404, "no module " + std::to_string(index) + " on the bench");
        const auto& module = bench_.module(static_cast<std::size_t>(index));
        if (module.picture() == nullptr) throw RequestError(404, module.name() + " has drawn nothing");
        return module.picture();
    };
    const host::Canvas* now = moduleAsked("module");
    const host::Canvas* other = moduleAsked("against");
    const int scale = static_cast<int>(queryNumber(request, "scale", 1, largestScale, 1));
    if (tooLargeAt(*now, scale))
        throw RequestError(422, "at scale " + std::to_string(scale) + " the picture is too large");
    // The other module is the base and the asked one is what is compared with it, the same order
    // as kept against now in getDifference.
    const PictureDifference difference = differenceOf(*other, *now);
    Answer answer = pngAnswer(difference.picture, scale);
    // The count comes from the unscaled pictures: one differing pixel shown at scale 4 as 16
    // pixels still counts as one.
    answer.headers.emplace_back("X-Differing-Pixels", std::to_string(difference.count));
    return answer;
}

// Encodes anew on each call, for pictures that belong to no module's current drawing. It does not
// check the size itself, so callers ask tooLargeAt first.
Answer BenchRoutes::pngAnswer(const host::Canvas& picture, int scale) {
    const std::vector<std::uint8_t> bytes = encodePng(picture, scale);
    return Answer{200, "image/png", std::string(bytes.begin(), bytes.end())};
}

// The routes as docs/bench-protocol.md lists them.
std::span<const BenchRoutes::Entry> BenchRoutes::table() {
    using R = BenchRoutes;
    // The type of the member pointer picks Entry's constructor: a const member taking a Request
    // becomes a reading, a non-const one taking JSON becomes a change. A row for a change must
    // state its longest body. The array is static because the span returned refers to it.
    static const Entry entries[] = {
        {verb::get, "/api/state", &R::getState},
        {verb::get, "/api/picture", &R::getPicture},
        {verb::get, "/api/scenario-line", &R::getScenarioLine},
        {verb::get, "/api/builtin-scenario", &R::getBuiltinScenario},
        {verb::get, "/api/build-log", &R::getBuildLog},
        {verb::post, "/api/value", &R::postValue, longestRequest},
        {verb::post, "/api/reset", &R::postReset, longestRequest},
        {verb::post, "/api/click", &R::postClick, longestRequest},
        {verb::post, "/api/view", &R::postView, longestRequest},
        {verb::post, "/api/restart", &R::postRestart, longestRequest},
        {verb::post, "/api/scenario", &R::postScenario, longestBody},
        {verb::post, "/api/scenario/seek", &R::postSeek, longestRequest},
        {verb::post, "/api/scenario/close", &R::postClose, longestRequest},
        {verb::post, "/api/play", &R::postPlay, longestRequest},
        {verb::post, "/api/scale", &R::postScale, longestRequest},
        {verb::post, "/api/keep", &R::postKeep, longestRequest},
        {verb::post, "/api/restore", &R::postRestore, longestRequest},
        {verb::get, "/api/kept-picture", &R::getKeptPicture},
        {verb::get, "/api/difference", &R::getDifference},
        {verb::post, "/api/gif", &R::postGif, longestRequest},
        // Neither reads the bench: they answer while it works.
        {verb::get, "/api/gif/progress", &R::getGifProgress, 0, apart},
        {verb::get, "/api/gif/file", &R::getGif, 0, apart},
        {verb::post, "/api/line", &R::postLine, longestBody},
    };
    return entries;
}

// The routes hold this object's address. That stays valid because the atomic member keeps the
// class from being copied or moved.
BenchRoutes::BenchRoutes(Bench& bench, int startScale)
    : bench_(bench), gifs_(std::make_unique<GifMaking>()), news_(bench) {
    bench_.setScale(startScale);
    for (const PageFile& file : pageFiles()) {
        // The file is captured by reference, so the entries of pageFiles() must outlive the
        // routes. These routes do not read the bench, and so are served even while it is busy.
        const auto serve = [&file](const Request&) { return pageFileAnswer(file); };
        routes_.push_back({verb::get, std::string("/") + file.name, serve, {}, 0, false});
        if (std::string_view(file.name) == "index.html")
            routes_.push_back({verb::get, "/", serve, {}, 0, false});
    }
    for (const Entry& entry : table()) {
        Route route{entry.method, entry.path};
        // The member pointer is copied into the closure. A row sets either read or change and the
        // other function stays empty, which is how the server tells a GET's route from a change.
        if (entry.read != nullptr)
            route.read = [this, read = entry.read](const Request& request) { return (this->*read)(request); };
        if (entry.change != nullptr)
            route.change = [this, change = entry.change](const json& body) { return (this->*change)(body); };
        route.longestBody = entry.longestBody;
        route.readsBench = entry.readsBench;
        routes_.push_back(std::move(route));
    }
}

Answer BenchRoutes::getState(const Request&) const { return jsonAnswer(state()); }

// The checks run from cheap to costly: the index, the scale, whether there is a picture, its size,
// and only then the encoding.
Answer BenchRoutes::getPicture(const Request& request) const {
    const long long index = queryNumber(request, "module", 0, 1 << 20);
    if (static_cast<std::size_t>(index) >= bench_.moduleCount())
        throw RequestError(404, "no module " + std::to_string(index) + " on the bench");
    const int scale = static_cast<int>(queryNumber(request, "scale", 1, largestScale, 1));
    IsolatedModule& module = bench_.module(static_cast<std::size_t>(index));
    const host::Canvas* canvas = module.picture();
    if (canvas == nullptr)
        throw RequestError(404, module.name() + " has drawn nothing" +
                                    (module.error().empty() ? std::string() : ": " + module.error()));
    if (tooLargeAt(*canvas, scale))
        throw RequestError(422, "at scale " + std::to_string(scale) + " the picture would be " +
                                    std::to_string(1LL * canvas->width() * scale) + " x " +
                                    std::to_string(1LL * canvas->height() * scale) +
                                    " pixels; choose a smaller scale");
    // The parameter's presence is what counts, whatever its value.
    const bool download = request.query.count("download") != 0;
    const auto& bytes = module.png(scale);
    Answer answer{200, "image/png", std::string(bytes.begin(), bytes.end())};
    if (download)
        answer.headers.emplace_back("Content-Disposition",
                                    attachment(timedDownloadName(module.name(), ".png", std::time(nullptr))));
    // The serial lets the receiver tell which drawing these bytes show.
    answer.headers.emplace_back("X-Gauge-Serial", std::to_string(module.serial()));
    return answer;
}

Answer BenchRoutes::getScenarioLine(const Request&) const {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < bench_.moduleCount(); ++i) names.push_back(bench_.module(i).name());
    const std::string name = timedDownloadName(joinedModuleNames(names), ".scenario", std::time(nullptr));
    return Answer{200,
                  "text/plain; charset=utf-8",
                  bench_.scenarioLine() + "\n",
                  {{"Content-Disposition", attachment(name)}}};
}

Answer BenchRoutes::getBuiltinScenario(const Request&) const {
    return Answer{200, "text/plain; charset=utf-8", defaultScenarioText()};
}

// The whole output of a module's last build.
Answer BenchRoutes::getBuildLog(const Request& request) const {
    const long long index = queryNumber(request, "module", 0, 1 << 20);
    if (static_cast<std::size_t>(index) >= bench_.moduleCount())
        throw RequestError(404, "no module " + std::to_string(index) + " on the bench");
    // Null means there is no build output to show. The log is kept by news_, which the server
    // updates on the bench's thread, so this route must run there too.
    const std::string* log = news_.buildLog(static_cast<std::size_t>(index));
    if (log == nullptr)
        throw RequestError(404,
                           bench_.module(static_cast<std::size_t>(index)).name() + " has not been built");
    return Answer{200, "text/plain; charset=utf-8", *log};
}

json BenchRoutes::postValue(const json& body) {
    // Both fields are checked in full before set() is reached, so a refused request changes
    // nothing. The empty object returned here, as by the other changes, means that nothing is
    // added to the state.
    bench_.set(valueField(body, tokenField(body, bench_)));
    return json::object();
}

// {"token": ...} back to its start value, or {"all": true} every token.
json BenchRoutes::postReset(const json& body) {
    // "all": true wins over a "token" sent with it, which is then not even checked.
    if (flagField(body, "all", false))
        bench_.resetAll();
    else
        bench_.reset(tokenField(body, bench_));
    return json::object();
}

json BenchRoutes::postClick(const json& body) {
    const std::size_t module = moduleField(body, bench_);
    // The ranges are those of a 32-bit int, so the casts lose nothing. Points outside the picture,
    // negative ones included, are passed on, and the bench decides whether they hit.
    const int x = static_cast<int>(wholeField(body, "x", INT32_MIN, INT32_MAX));
    const int y = static_cast<int>(wholeField(body, "y", INT32_MIN, INT32_MAX));
    return json{{"hit", bench_.click(module, x, y)}};
}

json BenchRoutes::postView(const json& body) {
    // Without the field the current view is set again, so an empty body changes nothing.
    bench_.setOutside(flagField(body, "outside", bench_.outside()));
    return json::object();
}

json BenchRoutes::postRestart(const json& body) {
    bench_.restart(moduleField(body, bench_));
    return json::object();
}

json BenchRoutes::postScenario(const json& body) {
    Scenario scenario = scenarioField(body);
    // Copied before the move below: the handler needs the name once the scenario has been given
    // away.
    const std::string source = scenario.source;
    try {
        // A scenario that parsed may still be refused on loading, and it then gets the same status
        // and line details as a parsing error.
        bench_.load(std::move(scenario));
    } catch (const ScenarioError& error) {
        throw RequestError(422, error.what(), scenarioErrorDetails(error.what(), source));
    }
    return json::object();
}

json BenchRoutes::postSeek(const json& body) {
    // The bounds keep the number within an int, whose largest value is 2147483647.
    bench_.seek(static_cast<int>(wholeField(body, "frame", -1000000000, 1000000000)));
    return json::object();
}

json BenchRoutes::postClose(const json&) {
    bench_.close();
    return json::object();
}

// The flight played by the bench itself, for every page.
json BenchRoutes::postPlay(const json& body) {
    // An empty body means play. The steady clock is also the one the server advances the flight
    // by, and times from different clocks cannot be mixed.
    if (flagField(body, "playing", true))
        bench_.play(std::chrono::steady_clock::now());
    else
        bench_.pause();
    return json::object();
}

json BenchRoutes::postScale(const json& body) {
    bench_.setScale(static_cast<int>(wholeField(body, "scale", 1, largestBenchScale)));
    return json::object();
}

json BenchRoutes::postKeep(const json& body) {
    bench_.keep(textField(body, "name", longestStateName));
    return json::object();
}

json BenchRoutes::postRestore(const json& body) {
    bench_.restore(textField(body, "name", longestStateName));
    return json::object();
}

// A scenario line's state brought back: a bench started afresh takes
// a page's values and clicks again.
json BenchRoutes::postLine(const json& body) {
    try {
        // The source "the line" must be the same text here and in the handler, or the error's line
        // number would not be found.
        bench_.applyLine(textField(body, "text", longestScenarioText), "the line");
    } catch (const ScenarioError& error) {
        throw RequestError(422, error.what(), scenarioErrorDetails(error.what(), "the line"));
    }
    return json::object();
}

// The loaded flight as one module's GIF, made by gaugeview beside the
// bench: {"module", "scale"} starts it, /api/gif/progress says how far it
// has come, /api/gif/file gives it once made.
json BenchRoutes::postGif(const json& body) {
    const std::size_t module = moduleField(body, bench_);
    // Without a "scale" the GIF takes the scale the bench shows now.
    const int scale = body.contains("scale")
                          ? static_cast<int>(wholeField(body, "scale", 1, largestBenchScale))
                          : bench_.scale();
    // The order is put together here, on the bench's thread, where no other change can come in
    // between. start() gives false while another GIF is being made.
    if (!gifs_->start(gifOrderOf(bench_, module, scale)))
        throw RequestError(409, "a GIF is being made: wait for it to end");
    // Written on the bench's thread and read by getGif, which runs apart from it; hence the
    // atomic.
    gifAsked_ = std::time(nullptr);
    return json{{"gif", gifProgressJson(gifs_->progress())}};
}

Answer BenchRoutes::getGifProgress(const Request&) const {
    return jsonAnswer(gifProgressJson(gifs_->progress()));
}

// The GIF made last, named after its gauge and when it was asked for.
Answer BenchRoutes::getGif(const Request&) const {
    const GifProgress progress = gifs_->progress();
    auto bytes = gifs_->gif();
    // Having no bytes has two causes, told apart by the stage: a making that failed gives its
    // error, anything else asks for a GIF to be made first.
    if (!bytes)
        throw RequestError(404, progress.stage == GifProgress::Stage::failed
                                    ? "the GIF was not made: " + progress.error
                                    : "no GIF is ready: make one first");
    return Answer{200,
                  "image/gif",
                  std::move(*bytes),
                  {{"Content-Disposition", attachment(timedDownloadName(progress.name, ".gif", gifAsked_))}}};
}

Answer BenchRoutes::getKeptPicture(const Request& request) const {
    const auto [module, kept, scale] = keptPictureAsked(request);
    return pngAnswer(kept, scale);
}

// Now against a kept state, or against another module now (a gauge's .so
// beside its .gau): the pixels that differ marked, and counted.
Answer BenchRoutes::getDifference(const Request& request) const {
    // "against" takes precedence: a "name" sent with it is ignored.
    if (request.query.count("against") != 0) return differenceAgainst(request);
    const auto [module, kept, scale] = keptPictureAsked(request);
    // The kept picture has been checked by now, but the module may have no picture at present, so
    // that is asked separately.
    const host::Canvas* now = bench_.module(module).picture();
    if (now == nullptr) throw RequestError(404, bench_.module(module).name() + " has drawn nothing");
    const PictureDifference difference = differenceOf(kept, *now);
    Answer answer = pngAnswer(difference.picture, scale);
    answer.headers.emplace_back("X-Differing-Pixels", std::to_string(difference.count));
    return answer;
}

}  // namespace gaugeview
