/*
 * Keeps a module in a child process and holds in the bench a copy of what that process last
 * answered. start() spawns the process, then call() sends one command over a socket as
 * length-prefixed MessagePack and reads back a picture head, the pixel rows if there are some, and
 * the state. All the waiting happens in await(), which also watches the process itself, its error
 * output and the time. A broken answer, an overrun or an exit leads to ended(), which records the
 * error, stops the process and lets keepLastGood() bring back the previous good run. Commands rely
 * on the order start, then frames, clicks or scenarios, because the fields and the socket are
 * shared between them.
 */
#include "isolated_module.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "child_processes.h"
#include "module_messages.h"
#include "module_process.h"
#include "scenario_player.h"

extern char** environ;

namespace gaugeview {
namespace {

using nlohmann::json;

// The longest sleep before await() looks at the process again: poll() wakes for the two
// descriptors, but not for a module that is merely taking too long.
constexpr int pollMilliseconds = 50;
constexpr int framesPerCommand = 250;
// Descriptors of ours are moved above the ones the child is given, so that
// giving one cannot overwrite another.
constexpr int firstFreeDescriptor = 10;

// Takes over the descriptor it is given: the old number is closed whether or not the duplicate was
// made, so the caller must use only the returned one.
int movedUp(int fd) {
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, firstFreeDescriptor);
    close(fd);
    if (moved < 0)
        throw std::runtime_error(std::string("no descriptor for the module's process: ") +
                                 std::strerror(errno));
    return moved;
}

}  // namespace

std::string thisProgram() {
    char path[4096];
    // readlink() writes no terminating zero, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "gaugeview";
    return std::string(path, static_cast<std::size_t>(length));
}

// Only stores the settings; no process exists until start().
IsolatedModule::IsolatedModule(std::string path, bool outside, ModuleProcessSettings settings)
    : path_(std::move(path)), outside_(outside), settings_(std::move(settings)) {}

IsolatedModule::~IsolatedModule() { stopProcess(); }

std::string IsolatedModule::name() const { return moduleNameOf(path_); }

// Starts the process and leaves its socket in socket_ and the rest with child_. It throws when
// something cannot be made, and start() turns that into the error shown.
void IsolatedModule::spawn() {
    if (settings_.program.empty()) throw std::runtime_error("no program is set to run the module in");
    auto trace = std::make_unique<SharedTrace>();
    int pair[2];
    // Close-on-exec keeps both ends out of other programs the bench starts; the copies made by
    // dup2 in the child do not carry the flag, so those stay open there.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        throw std::runtime_error(std::string("no socket for the module's process: ") + std::strerror(errno));
    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0) {
        close(pair[0]);
        close(pair[1]);
        throw std::runtime_error(std::string("no pipe for the module's process: ") + std::strerror(errno));
    }
    const int ours = movedUp(pair[0]), theirs = movedUp(pair[1]);
    const int errorsIn = movedUp(errorPipe[0]), errorsOut = movedUp(errorPipe[1]);
    const int traceFd = fcntl(trace->fd(), F_DUPFD_CLOEXEC, firstFreeDescriptor);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, theirs, moduleSocketFd);
    posix_spawn_file_actions_adddup2(&actions, traceFd, moduleTraceFd);
    posix_spawn_file_actions_adddup2(&actions, errorsOut, STDERR_FILENO);
    // The actions run in the order they were added, so this must stay after the three dup2
    // actions: their source descriptors, numbered from 10 up, are among those it closes.
    posix_spawn_file_actions_addclosefrom_np(&actions, moduleTraceFd + 1);
    // The process leads a group of its own, which ends with it; it starts
    // with no signal blocked and the stop signals as they are by default.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The attributes set below take effect only for the flags named here; a new attribute needs
    // its flag too.
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Group 0 means a new group whose number is the child's own process id.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none, stops;
    sigemptyset(&none);
    sigemptyset(&stops);
    for (const int signal : programStopSignals) sigaddset(&stops, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &stops);
    // posix_spawn() takes its arguments as pointers to writable characters, hence local copies,
    // which must live until the call returns.
    std::string program = settings_.program;
    std::string option = moduleProcessOption;
    char* arguments[] = {program.data(), option.data(), nullptr};
    int failed = 0;
    const pid_t child = startModuleProcess([&] {
        pid_t started = -1;
        // posix_spawn() returns its error number instead of setting errno, so it is kept in a
        // variable outside the lambda for the message below.
        failed = posix_spawn(&started, program.c_str(), &actions, &attributes, arguments, environ);
        return failed == 0 ? started : -1;
    });
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The bench must give up its copies of the child's ends. While it held one, the socket or the
    // error pipe would not report end of file after the child had gone.
    close(theirs);
    close(errorsOut);
    close(traceFd);
    if (child < 0) {
        close(ours);
        close(errorsIn);
        throw std::runtime_error("cannot start " + program + " for the module: " + std::strerror(failed));
    }
    // Only the bench's end becomes non-blocking; the two ends of a pair have separate flags. A
    // read or write that cannot go on then returns at once, and await() does the waiting under the
    // time limit.
    fcntl(ours, F_SETFL, fcntl(ours, F_GETFL) | O_NONBLOCK);
    socket_ = ours;
    child_.adopt(child, errorsIn, std::move(trace));
}

// Can be called in any state, also twice: each part is skipped when there is nothing to stop, and
// socket_ goes back to -1.
void IsolatedModule::stopProcess() {
    if (child_.running()) child_.end();
    if (socket_ >= 0) close(socket_);
    socket_ = -1;
}

// The common way out for a process that failed. running_ is cleared and the process stopped before
// keepLastGood(), which does nothing while the module still runs.
void IsolatedModule::ended(const std::string& problem) {
    error_ = path_ + ": " + problem;
    running_ = false;
    stopProcess();
    keepLastGood();
}

// Words a complaint about an answer; it names command_, so it makes sense only after call() has
// set that.
std::string IsolatedModule::sent(const std::string& what) const {
    return "the module's process sent " + what + ", in answer to the bench's " + command_ + " command, " +
           describeWhere(child_.trace());
}

namespace {

// What a process that stops answering had sent of its answer.
std::string partialNote(const MessageReader* partial, bool closed) {
    if (closed) return "; it had closed its end of the socket";
    if (partial == nullptr || !partial->started()) return "";
    return "; it had sent " + std::to_string(partial->received()) + " bytes of a message of " +
           std::to_string(partial->announced());
}

}  // namespace

// Waits until the socket is ready for the given events and returns true, or calls ended() and
// returns false; after false the caller must just return. With events 0 it waits only for the
// process to end or the time to run out, so it then returns false in every case. The partial
// reader serves only to tell how much of a message had come.
bool IsolatedModule::await(short events, ModuleChild::Clock::time_point deadline,
                           const MessageReader* partial) {
    const std::chrono::milliseconds limit(settings_.timeLimit * 1000LL);
    for (;;) {
        child_.look();
        // This check comes before the deadline, which call() sets one second later, so a module's
        // overrun is normally reported as such and the deadline catches what is left: with a limit
        // of 5 s, 5000 ms here and 6 s there.
        if (child_.overran(limit)) {
            ended(overranProblem(child_.trace(), settings_.timeLimit) + partialNote(partial, events == 0));
            return false;
        }
        if (child_.ended()) {
            const int status = child_.end();
            std::string problem = endProblem(status, child_.trace(), child_.errorLines().loaderMessage());
            // An empty text means the end had no explanation of its own, so the exit code or
            // "killed" is given instead.
            if (problem.empty())
                problem = "the module's process ended (" +
                          (WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                             : std::string("killed")) +
                          ") " + describeWhere(child_.trace());
            ended(problem);
            return false;
        }
        const auto now = ModuleChild::Clock::now();
        if (now >= deadline) {
            ended("the module's process did not send its whole answer to the bench's " + command_ +
                  " command within " + std::to_string(settings_.timeLimit + 1) + " s, " +
                  describeWhere(child_.trace()) + partialNote(partial, events == 0));
            return false;
        }
        // The cast rounds down, so 0.4 ms left would become a wait of 0 and the loop would spin;
        // adding 1 makes it 1 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
        // poll() skips an entry whose descriptor is -1. A closed socket would otherwise report a
        // hang-up at once, even with no events asked for.
        pollfd watched[] = {{events != 0 ? socket_ : -1, events, 0}, {child_.errorFd(), POLLIN, 0}};
        if (poll(watched, 2, static_cast<int>(std::min<long long>(left, pollMilliseconds))) < 0 &&
            errno != EINTR)
            continue;
        // Reading the error output during the wait keeps the pipe from filling up, which would
        // block a module that writes much to it.
        if (watched[1].revents != 0) child_.readErrors();
        if (watched[0].revents != 0) return true;
    }
}

// Sends four bytes of length in the machine's own byte order, then the bytes. The socket may take
// only part at a time, so the loop goes on from where the last write stopped.
bool IsolatedModule::send(const std::vector<std::uint8_t>& bytes) {
    const std::uint32_t length = static_cast<std::uint32_t>(bytes.size());
    std::vector<std::uint8_t> message(reinterpret_cast<const std::uint8_t*>(&length),
                                      reinterpret_cast<const std::uint8_t*>(&length) + sizeof length);
    message.insert(message.end(), bytes.begin(), bytes.end());
    for (std::size_t at = 0; at < message.size();) {
        // MSG_NOSIGNAL makes a write to a closed socket fail with an error instead of raising
        // SIGPIPE, whose default action would end the bench.
        const ssize_t written = ::send(socket_, message.data() + at, message.size() - at, MSG_NOSIGNAL);
        if (written > 0) {
            at += static_cast<std::size_t>(written);
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!await(POLLOUT, due_, nullptr)) return false;
        } else if (written < 0 && errno == EINTR) {
        } else {
            return await(0, due_, nullptr);  // its end is closed: wait for the process to end
        }
    }
    return true;
}

// Reads one message of at most the given size into bytes, which stay untouched on failure. The
// text in what names the expected content for the error message.
bool IsolatedModule::receive(std::vector<std::uint8_t>& bytes, std::uint32_t most, const std::string& what) {
    MessageReader reader;
    for (;;) {
        if (!await(POLLIN, due_, &reader)) return false;
        switch (reader.readFrom(socket_, most)) {
            case MessageReader::Step::done:
                bytes = reader.take();
                return true;
            case MessageReader::Step::tooLong:
                ended(sent("a message of " + std::to_string(reader.announced()) + " bytes, beyond the " +
                           std::to_string(most) + " the bench takes of " + what));
                return false;
            case MessageReader::Step::closed:
                // A closed socket alone does not say why; waiting for the process to end yields
                // its exit status and last error output.
                return await(0, due_, &reader);
            case MessageReader::Step::more:
                break;
        }
    }
}

// One whole exchange: send, picture head, perhaps pixels, state. All waits share the one deadline
// due_, so a process cannot gain time by sending in small pieces. Returns whether the process
// still runs afterwards; the reason for a failure is then in error_.
bool IsolatedModule::call(json command) {
    if (!child_.running()) return false;
    command_ = command.at("op").get<std::string>();
    // The values set since the last command go with this one.
    if (!pending_.empty() && command_ != "start") {
        json values = json::array();
        for (const BenchValue& value : pending_) values.push_back(valueMessage(value));
        command["values"] = values;
    }
    // Cleared for "start" too, which carries its own full list of values.
    pending_.clear();
    child_.restartClock();
    due_ = ModuleChild::Clock::now() + std::chrono::seconds(settings_.timeLimit + 1);
    if (!send(json::to_msgpack(command))) return false;
    std::vector<std::uint8_t> bytes;
    if (!receive(bytes, pictureHeadBound.bytes, pictureHeadBound.what)) return false;
    bool drawn = false;
    taken(bytes, pictureHeadBound, [&](json& head) { drawn = takePicture(head); });
    // taken() returns nothing, so a head that was refused shows only in the process having been
    // stopped.
    if (!child_.running()) return false;
    if (drawn && pictureReady_) {
        // The bench's own time in passing the picture on is not the module's.
        const auto passing = ModuleChild::Clock::now();
        // Called before the state is read: the picture is new here, while tokens, elements,
        // warnings and values are still those of the previous answer.
        pictureReady_(*this);
        due_ += ModuleChild::Clock::now() - passing;
    }
    if (!receive(bytes, stateBound.bytes, stateBound.what)) return false;
    taken(bytes, stateBound, [&](json& state) { take(state); });
    // A module can report through its state that it does not run and have drawn nothing; this is
    // where the earlier picture returns in that case.
    keepLastGood();
    return child_.running();
}

// Whatever the bytes hold, the module's process sent them: a message that
// is none, holds more than the bench takes or what no answer holds, ends
// it.
void IsolatedModule::taken(const std::vector<std::uint8_t>& bytes, const AnswerBound& bound,
                           const std::function<void(json&)>& use) {
    // Missing keys and wrong types throw inside use() and are caught here, so take() and
    // takePicture() read fields without checking for them.
    try {
        json message = messageFrom(bytes, bound.values);
        use(message);
    } catch (const TooManyValues&) {
        ended(sent("a message of more than " + std::to_string(bound.values) + " values, beyond the " +
                   std::to_string(bound.values) + " the bench takes of " + bound.what));
    } catch (const std::exception& error) {
        ended(sent("a damaged answer (" + std::string(error.what()) + ")"));
    }
}

void IsolatedModule::take(json& state) {
    gaugeName_ = state.at("gauge").get<std::string>();
    error_ = state.at("error").get<std::string>();
    running_ = state.at("running").get<bool>();
    serial_ = state.at("serial").get<int>();
    hit_ = state.at("hit").get<bool>();
    tokensRead_.clear();
    for (const json& token : state.at("tokensRead")) tokensRead_.insert(token.get<std::int32_t>());
    warnings_.clear();
    // The process counts serials from its own start, so the base of the earlier runs is added:
    // with a base of 12, its warning at 3 is kept as 15.
    for (const json& warning : state.at("warnings"))
        warnings_.push_back({warning.at("text").get<std::string>(), warning.at("count").get<int>(),
                             serialBase_ + warning.at("serial").get<int>()});
    clicks_ = state.at("clicks").get<std::vector<std::pair<int, int>>>();
    if (state.contains("elements")) {
        elements_ = std::move(state.at("elements"));
    } else {
        // Without a full list only changed elements come, as pairs of index and element. With 4
        // elements held, index 3 replaces the last and index 4 ends the process, as does a
        // negative one, which turns into a huge unsigned number.
        for (json& row : state.at("elementRows")) {
            const auto index = row.at(0).get<std::size_t>();
            if (index >= elements_.size())
                return ended("the module's process changed an element it had not described");
            elements_[index] = std::move(row.at(1));
        }
    }
    mouseAreas_ = std::move(state.at("mouseAreas"));
    values_ = std::make_unique<host::VariableStore>();
    storeFromMessage(state.at("values"), *values_);
    hasValues_ = state.at("hasValues").get<bool>();
}

// Takes the head and, if it announces pixels, the message with the rows that follows. Returns true
// only when picture_ was updated; false means either no pixels or a process already ended.
bool IsolatedModule::takePicture(const json& message) {
    serial_ = message.at("serial").get<int>();
    if (!message.at("pixels").get<bool>()) return false;
    // The rows of the picture that changed since the last; all of them for
    // a picture of another size or place. Sizes in 64 bits: a product of
    // two that wraps in 32 would pass for a small one.
    const json& place = message.at("picture");
    const int width = place.at("width").get<int>(), height = place.at("height").get<int>();
    const int x = place.at("x").get<int>(), y = place.at("y").get<int>();
    const int first = message.at("rows").at(0).get<int>(), count = message.at("rows").at(1).get<int>();
    // For example 65536 × 65536 is 2^32, which 32 bits would store as 0. Negative sides count as 0
    // here and are refused just below.
    const auto pixelCount = std::uint64_t(std::max(width, 0)) * std::uint64_t(std::max(height, 0));
    if (width <= 0 || height <= 0 || width > widestPicture || height > widestPicture ||
        pixelCount > mostPicturePixels) {
        ended(sent("a picture of " + std::to_string(width) + " × " + std::to_string(height) +
                   " pixels, which the bench does not take (at most " + std::to_string(widestPicture) +
                   " a side and " + std::to_string(mostPicturePixels) + " pixels)"));
        return false;
    }
    const bool whole = first == 0 && count == height;
    const bool samePlace = picture_ && picture_->width() == width && picture_->height() == height &&
                           picture_->originX() == x && picture_->originY() == y;
    // The sum is made in 64 bits because first near the largest int plus count would overflow.
    // Rows 40 and count 10 of a 120-row picture are accepted only over a picture of the same size
    // and origin; otherwise the other 110 rows would hold nothing sent.
    if (first < 0 || count < 0 || std::int64_t(first) + count > height || (!whole && !samePlace)) {
        ended(sent("rows " + std::to_string(first) + " to " + std::to_string(std::int64_t(first) + count) +
                   " of a picture " + std::to_string(height) + " rows high" +
                   (whole || samePlace ? "" : ", and only them, of a picture it had not sent whole")));
        return false;
    }
    // The band is bounded by the rows it was said to hold.
    const std::uint64_t expected = std::uint64_t(width) * std::uint64_t(count) * sizeof(std::uint32_t);
    const std::string band = "pixels for " + std::to_string(count) + " rows of " + std::to_string(width);
    std::vector<std::uint8_t> pixels;
    if (!receive(pixels, static_cast<std::uint32_t>(expected), band)) return false;
    if (pixels.size() != expected) {
        ended(sent(std::to_string(pixels.size()) + " bytes of " + band + ", which take " +
                   std::to_string(expected)));
        return false;
    }
    // Replaced only now that the pixels are in, so a failed transfer leaves the previous picture
    // intact.
    if (!samePlace) picture_.emplace(width, height, x, y);
    for (int row = 0; row < count; ++row)
        std::memcpy(picture_->row(first + row),
                    pixels.data() + static_cast<std::size_t>(row) * width * sizeof(std::uint32_t),
                    static_cast<std::size_t>(width) * sizeof(std::uint32_t));
    return true;
}

// Starts the module afresh, also when one is running. What is shown is set aside first, then the
// fields are cleared, then the process is spawned; a failure finds the old view in lastGood_ and
// the new error in error_.
void IsolatedModule::start(const std::vector<BenchValue>& values) {
    stopProcess();
    // A last good view being shown also has a picture and values, so it is set aside again and
    // survives several failed starts in a row.
    if (picture_ && hasValues_)
        lastGood_ =
            Shown{picture_->copy(), tokensRead_, std::move(values_), elements_, mouseAreas_, gaugeName_};
    showsLastGood_ = false;
    pending_.clear();
    // Adds the old run's count before it is zeroed, so numbers built on the base go on rising
    // across restarts.
    serialBase_ += serial_;
    serial_ = 0;
    picture_.reset();
    encoded_ = {};
    gaugeName_.clear();
    error_.clear();
    running_ = false;
    warnings_.clear();
    tokensRead_.clear();
    clicks_.clear();
    elements_ = mouseAreas_ = json::array();
    hasValues_ = false;
    try {
        spawn();
    } catch (const std::exception& error) {
        error_ = path_ + ": " + error.what();
        // ended() was not involved in a failed spawn, so the earlier view is brought back here.
        keepLastGood();
        return;
    }
    json list = json::array();
    for (const BenchValue& value : values) list.push_back(valueMessage(value));
    call({{"op", "start"}, {"path", path_}, {"outside", outside_}, {"values", list}});
}

void IsolatedModule::keepLastGood() {
    // A picture drawn by the current run is kept even if the module has failed since; the older
    // one is used only when this run drew none.
    if (running() || picture_ || !lastGood_) return;
    picture_.emplace(lastGood_->picture.copy());
    tokensRead_ = lastGood_->tokensRead;
    // Copied rather than moved, so that lastGood_ stays complete and apply() cannot change it
    // through values_.
    values_ = std::make_unique<host::VariableStore>(*lastGood_->values);
    hasValues_ = true;
    elements_ = lastGood_->elements;
    mouseAreas_ = lastGood_->mouseAreas;
    if (gaugeName_.empty()) gaugeName_ = lastGood_->gaugeName;
    showsLastGood_ = true;
}

// The value reaches the module's process with the next command; the store
// the bench shows holds it at once.
void IsolatedModule::apply(const BenchValue& value) {
    // Without a process the value is dropped here; start() is handed its values by the caller.
    if (!child_.running()) return;
    pending_.push_back(value);
    if (values_) applyBenchValue(value, *values_);
}

void IsolatedModule::runFrames(int count) {
    if (running()) call({{"op", "frames"}, {"count", count}});
}

bool IsolatedModule::click(int x, int y) {
    // hit_ is read only after a complete answer, so a failed click cannot return the result of an
    // earlier one.
    if (!running() || !call({{"op", "click"}, {"x", x}, {"y", y}})) return false;
    return hit_;
}

void IsolatedModule::setOutside(bool outside) {
    if (outside == outside_) return;
    // Stored even when the module is not running, because the next start() sends it.
    outside_ = outside;
    if (running()) call({{"op", "outside"}, {"outside", outside}});
}

void IsolatedModule::beginScenario(const Scenario& scenario) {
    // Needs no check of its own: call() returns at once when there is no process.
    call({{"op", "begin"},
          {"text", bytesMessage(scenario.text)},
          {"source", bytesMessage(scenario.source)},
          {"fps", scenario.fps}});
}

void IsolatedModule::endScenario() { call({{"op", "end"}}); }

// A long seek goes in commands of a bounded number of frames, so that each
// answer is due within the time limit however many frames the seek runs;
// only the last draws.
void IsolatedModule::playFrames(const Scenario&, int first, int last) {
    // Frames 0 to 599 go as 0–249, 250–499 and 500–599, and only the third draws. The loop stops
    // as soon as the module fails, and sends nothing if first is beyond last.
    for (int from = first; running() && from <= last; from += framesPerCommand) {
        const int to = std::min(last, from + framesPerCommand - 1);
        call({{"op", "play"}, {"first", from}, {"last", to}, {"draw", to == last}});
    }
}

// Returns the picture as PNG, or empty bytes if there is none. The reference points into the
// cache, whose content changes with the next start() or a call for another serial or scale, so a
// caller who needs the bytes longer must copy them.
const std::vector<std::uint8_t>& IsolatedModule::png(int scale) {
    if (!picture_) {
        encoded_ = {};
        return encoded_.bytes;
    }
    // Encodes only when the serial or the scale differs from the cached one; alternating between
    // two scales encodes each time.
    if (encoded_.serial != serial() || encoded_.scale != scale)
        encoded_ = {serial(), scale, encodePng(*picture_, scale)};
    return encoded_.bytes;
}

}  // namespace gaugeview
