#include "isolated_module.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "module_messages.h"
#include "module_process.h"
#include "scenario_player.h"

extern char** environ;

namespace gaugeview {
namespace {

using nlohmann::json;

constexpr int pollMilliseconds = 50;
// Descriptors of ours are moved above the ones the child is given, so that
// giving one cannot overwrite another.
constexpr int firstFreeDescriptor = 10;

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
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "gaugeview";
    return std::string(path, static_cast<std::size_t>(length));
}

IsolatedModule::IsolatedModule(std::string path, bool outside, ModuleProcessSettings settings)
    : path_(std::move(path)), outside_(outside), settings_(std::move(settings)) {}

IsolatedModule::~IsolatedModule() { stopProcess(); }

std::string IsolatedModule::name() const { return moduleNameOf(path_); }

void IsolatedModule::spawn() {
    if (settings_.program.empty()) throw std::runtime_error("no program is set to run the module in");
    trace_ = std::make_unique<SharedTrace>();
    int pair[2];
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
    const int traceFd = fcntl(trace_->fd(), F_DUPFD_CLOEXEC, firstFreeDescriptor);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, theirs, moduleSocketFd);
    posix_spawn_file_actions_adddup2(&actions, traceFd, moduleTraceFd);
    posix_spawn_file_actions_adddup2(&actions, errorsOut, STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, moduleTraceFd + 1);
    std::string program = settings_.program;
    std::string option = moduleProcessOption;
    char* arguments[] = {program.data(), option.data(), nullptr};
    pid_t child = -1;
    const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(theirs);
    close(errorsOut);
    close(traceFd);
    if (failed != 0) {
        close(ours);
        close(errorsIn);
        throw std::runtime_error("cannot start " + program + " for the module: " + std::strerror(failed));
    }
    process_ = child;
    socket_ = ours;
    errors_ = errorsIn;
    errorLines_ = ErrorLines();
}

void IsolatedModule::stopProcess() {
    if (process_ > 0) {
        kill(process_, SIGKILL);
        while (waitpid(process_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (socket_ >= 0) close(socket_);
    if (errors_ >= 0) close(errors_);
    process_ = -1;
    socket_ = errors_ = -1;
}

void IsolatedModule::ended(const std::string& problem) {
    error_ = path_ + ": " + problem;
    running_ = false;
    stopProcess();
}

bool IsolatedModule::receive(std::vector<std::uint8_t>& bytes) {
    for (;;) {
        pollfd watched[] = {{socket_, POLLIN, 0}, {errors_, POLLIN, 0}};
        if (poll(watched, 2, pollMilliseconds) < 0 && errno != EINTR) return false;
        if (watched[1].revents & POLLIN) {
            char buffer[4096];
            const ssize_t got = read(errors_, buffer, sizeof buffer);
            if (got > 0) errorLines_.add(buffer, static_cast<std::size_t>(got));
        }
        if (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) return readMessage(socket_, bytes);
        if (callOverran(**trace_, settings_.timeLimit)) {
            ended(overranProblem(**trace_, settings_.timeLimit));
            return false;
        }
    }
}

bool IsolatedModule::call(json command) {
    if (process_ <= 0) return false;
    // The values set since the last command go with this one.
    if (!pending_.empty() && command.at("op") != "start") {
        json values = json::array();
        for (const BenchValue& value : pending_) values.push_back(valueMessage(value));
        command["values"] = values;
    }
    pending_.clear();
    std::vector<std::uint8_t> bytes;
    if (writeMessage(socket_, command) && receive(bytes)) {
        const bool drawn = takePicture(messageFrom(bytes));
        if (process_ <= 0) return false;  // sent a picture it did not describe
        if (drawn && pictureReady_) pictureReady_(*this);
        if (receive(bytes)) {
            take(messageFrom(bytes));
            return true;
        }
    }
    if (process_ <= 0) return false;  // ended for running too long
    // The process has gone: read what it said last, and how it ended.
    int status = 0;
    while (waitpid(process_, &status, 0) < 0 && errno == EINTR) {
    }
    process_ = -1;
    char buffer[4096];
    for (ssize_t got; (got = read(errors_, buffer, sizeof buffer)) > 0;)
        errorLines_.add(buffer, static_cast<std::size_t>(got));
    errorLines_.finish();
    std::string problem = endProblem(status, **trace_, errorLines_.loaderMessage());
    if (problem.empty())
        problem = "the module's process ended (exit " +
                  std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ") " +
                  describeWhere(**trace_);
    ended(problem);
    return false;
}

void IsolatedModule::take(const json& state) {
    gaugeName_ = state.at("gauge").get<std::string>();
    error_ = state.at("error").get<std::string>();
    running_ = state.at("running").get<bool>();
    serial_ = state.at("serial").get<int>();
    hit_ = state.at("hit").get<bool>();
    tokensRead_.clear();
    for (const json& token : state.at("tokensRead")) tokensRead_.insert(token.get<std::int32_t>());
    warnings_.clear();
    for (const json& warning : state.at("warnings"))
        warnings_.push_back({warning.at("text").get<std::string>(), warning.at("count").get<int>(),
                             serialBase_ + warning.at("serial").get<int>()});
    clicks_ = state.at("clicks").get<std::vector<std::pair<int, int>>>();
    if (state.contains("elements")) {
        elements_ = state.at("elements");
    } else {
        for (const json& row : state.at("elementRows")) {
            const auto index = row.at(0).get<std::size_t>();
            if (index >= elements_.size())
                return ended("the module's process changed an element it had not described");
            elements_[index] = row.at(1);
        }
    }
    mouseAreas_ = state.at("mouseAreas");
    values_ = std::make_unique<host::VariableStore>();
    storeFromMessage(state.at("values"), *values_);
    hasValues_ = state.at("hasValues").get<bool>();
}

bool IsolatedModule::takePicture(const json& message) {
    serial_ = message.at("serial").get<int>();
    if (!message.at("pixels").get<bool>()) return false;
    // The rows of the picture that changed since the last; all of them for
    // a picture of another size or place.
    std::vector<std::uint8_t> pixels;
    const json& place = message.at("picture");
    const int width = place.at("width").get<int>(), height = place.at("height").get<int>();
    const int x = place.at("x").get<int>(), y = place.at("y").get<int>();
    const int first = message.at("rows").at(0).get<int>(), count = message.at("rows").at(1).get<int>();
    const bool whole = first == 0 && count == height;
    const bool samePlace = picture_ && picture_->width() == width && picture_->height() == height &&
                           picture_->originX() == x && picture_->originY() == y;
    if (width <= 0 || height <= 0 || first < 0 || count < 0 || first > height - count ||
        (!whole && !samePlace) || !readMessage(socket_, pixels) ||
        pixels.size() != static_cast<std::size_t>(width) * count * sizeof(std::uint32_t)) {
        ended("the module's process sent a picture it did not describe");
        return false;
    }
    if (!samePlace) picture_.emplace(width, height, x, y);
    for (int row = 0; row < count; ++row)
        std::memcpy(picture_->row(first + row),
                    pixels.data() + static_cast<std::size_t>(row) * width * sizeof(std::uint32_t),
                    static_cast<std::size_t>(width) * sizeof(std::uint32_t));
    return true;
}

void IsolatedModule::start(const std::vector<BenchValue>& values) {
    stopProcess();
    pending_.clear();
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
        return;
    }
    json list = json::array();
    for (const BenchValue& value : values) list.push_back(valueMessage(value));
    call({{"op", "start"}, {"path", path_}, {"outside", outside_}, {"values", list}});
}

// The value reaches the module's process with the next command; the store
// the bench shows holds it at once.
void IsolatedModule::apply(const BenchValue& value) {
    if (process_ <= 0) return;
    pending_.push_back(value);
    if (values_) applyBenchValue(value, *values_);
}

void IsolatedModule::runFrames(int count) {
    if (running()) call({{"op", "frames"}, {"count", count}});
}

bool IsolatedModule::click(int x, int y) {
    if (!running() || !call({{"op", "click"}, {"x", x}, {"y", y}})) return false;
    return hit_;
}

void IsolatedModule::setOutside(bool outside) {
    if (outside == outside_) return;
    outside_ = outside;
    if (running()) call({{"op", "outside"}, {"outside", outside}});
}

void IsolatedModule::beginScenario(const Scenario& scenario) {
    call({{"op", "begin"},
          {"text", bytesMessage(scenario.text)},
          {"source", bytesMessage(scenario.source)},
          {"fps", scenario.fps}});
}

void IsolatedModule::endScenario() { call({{"op", "end"}}); }

void IsolatedModule::playFrames(const Scenario&, int first, int last) {
    if (running()) call({{"op", "play"}, {"first", first}, {"last", last}});
}

const std::vector<std::uint8_t>& IsolatedModule::png(int scale, PngSpeed speed) {
    if (!picture_) {
        encoded_ = {};
        return encoded_.bytes;
    }
    if (encoded_.serial != serial() || encoded_.scale != scale || encoded_.speed != speed)
        encoded_ = {serial(), scale, speed, encodePng(*picture_, speed, scale)};
    return encoded_.bytes;
}

}  // namespace gaugeview
