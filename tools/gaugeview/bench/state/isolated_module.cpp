#include "isolated_module.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "bench_json.h"
#include "described_view.h"
#include "scenario_player.h"
#include "wine_session.h"

namespace gaugeview {
namespace {

// A long seek goes in commands of a bounded number of frames, so that each
// answer is due within the time limit however many frames the seek runs.
constexpr int framesPerCommand = 250;
// The clicks of a replay in one command, well inside the largest command;
// more go in further commands, each due on its own.
constexpr std::size_t clicksPerCommand = 1u << 18;

// The native module server beside the program the bench was given, or
// where the build made it.
std::string nativeServerBeside(const std::string& program) {
    if (!program.empty()) {
        const auto beside = std::filesystem::path(program).parent_path() / "gaugeview_module";
        if (access(beside.c_str(), X_OK) == 0) return beside.string();
    }
    return nativeServerProgram();
}

std::vector<Setting> settingsOf(const std::vector<BenchValue>& values) {
    std::vector<Setting> settings;
    for (const BenchValue& value : values) settings.push_back({value.value, value.noText});
    return settings;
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

void IsolatedModule::stopProcess() {
    if (server_) {
        bytesBefore_ += server_->bytesReceived();
        commandsBefore_ += server_->commandsPosted();
    }
    module_.reset();
    server_.reset();  // ends the process, its group and every stray
}

void IsolatedModule::ended(const std::string& problem) {
    error_ = path_ + ": " + problem;
    stopProcess();
    keepLastGood();
}

void IsolatedModule::warn(const std::vector<std::string>& warnings) {
    for (const std::string& text : warnings) {
        auto known = std::find_if(warnings_.begin(), warnings_.end(),
                                  [&](const BenchWarning& warning) { return warning.text == text; });
        if (known == warnings_.end()) {
            if (warnings_.size() == benchWarningLimit) continue;
            known = warnings_.insert(warnings_.end(), BenchWarning{text});
        }
        ++known->count;
        known->serial = serial();
    }
}

void IsolatedModule::start(const std::vector<BenchValue>& values) {
    if (picture_ && hasValues_)
        lastGood_ =
            Shown{picture_->copy(), tokensRead_, std::move(values_), elements_, mouseAreas_, gaugeName_};
    stopProcess();
    showsLastGood_ = false;
    pending_.clear();
    scenario_.reset();
    serialBase_ += serial_;
    serial_ = 0;
    picture_.reset();
    described_ = false;
    encoded_ = {};
    gaugeName_.clear();
    error_.clear();
    warnings_.clear();
    tokensRead_.clear();
    clicks_.clear();
    elements_ = mouseAreas_ = nlohmann::json::array();
    hasValues_ = false;
    renderer_ = std::make_unique<host::Renderer>(host::RenderOptions{.outside = outside_});
    try {
        if (isWindowsModule(path_))
            server_ = std::make_unique<ServerProcess>(sharedWineSession(), settings_.timeLimit);
        else
            server_ =
                std::make_unique<ServerProcess>(nativeServerBeside(settings_.program), settings_.timeLimit);
        server_->setTool("the bench");
        module_ = std::make_unique<DescribedModule>(*server_, path_);
    } catch (const ServerEnded& problem) {
        ended(problem.what());
        return;
    } catch (const std::exception& error) {
        // A module that does not load names its file itself.
        const std::string message = server_ ? server_->asGiven(error.what(), path_) : error.what();
        module_.reset();
        server_.reset();
        error_ = message.rfind(path_ + ":", 0) == 0 ? message : path_ + ": " + message;
        keepLastGood();
        return;
    }
    gaugeName_ = module_->gaugeName();
    tokensRead_ = module_->tree().tokensRead;
    renderer_->usePictures(module_->pictures());
    values_ = std::make_unique<host::VariableStore>();
    for (const BenchValue& value : values) applyBenchValue(value, *values_);
    hasValues_ = true;
    pending_ = values;
    frames({}, 0);
}

void IsolatedModule::keepLastGood() {
    if (running() || picture_ || !lastGood_) return;
    picture_.emplace(lastGood_->picture.copy());
    tokensRead_ = lastGood_->tokensRead;
    values_ = std::make_unique<host::VariableStore>(*lastGood_->values);
    hasValues_ = true;
    elements_ = lastGood_->elements;
    mouseAreas_ = lastGood_->mouseAreas;
    if (gaugeName_.empty()) gaugeName_ = lastGood_->gaugeName;
    showsLastGood_ = true;
}

// The value reaches the module's server with the next command; the store
// the bench shows holds it at once.
void IsolatedModule::apply(const BenchValue& value) {
    if (!running()) return;
    pending_.push_back(value);
    if (values_) applyBenchValue(value, *values_);
}

void IsolatedModule::frames(const std::vector<std::pair<int, int>>& clicks, int count) {
    if (!running()) return;
    std::vector<BenchValue> values = std::move(pending_);
    pending_.clear();
    try {
        take(module_->frames(settingsOf(values), clicks, static_cast<std::uint32_t>(count)), count > 0);
    } catch (const ServerEnded& problem) {
        ended(problem.what());
    } catch (const std::exception& problem) {
        ended(problem.what());
    }
}

// The picture first, and out to the pages, then what the state says of the
// frame: the hand waits for the picture, not for its description.
void IsolatedModule::take(const FrameAnswer& answer, bool drawIt) {
    for (const auto& hit : answer.hits) clicks_.push_back(hit);
    warn(answer.frame.warnings);
    if (drawIt) draw();
    elements_ = elementsOf(answer.frame, renderer_->pictures(), answer.results, module_->tree());
    mouseAreas_ = mouseAreasOf(answer.frame, module_->tree());
    described_ = true;
}

void IsolatedModule::draw() {
    renderer_->draw(module_->told().frame);
    warn(renderer_->takeWarnings());
    ++serial_;
    picture_.emplace(renderer_->canvas().copy());
    if (pictureReady_) pictureReady_(*this);
}

void IsolatedModule::runFrames(int count) { frames({}, count); }

bool IsolatedModule::click(int x, int y) {
    if (!running()) return false;
    const std::size_t before = clicks_.size();
    frames({{x, y}}, 0);
    return running() && clicks_.size() > before;
}

std::vector<std::pair<int, int>> IsolatedModule::replay(const std::vector<std::pair<int, int>>& clicks,
                                                        int framesAfterAHit) {
    const std::size_t before = clicks_.size();
    bool settled = false;  // the last command hit, and ran the frames
    for (std::size_t from = 0; running() && from < clicks.size(); from += clicksPerCommand) {
        const std::size_t to = std::min(clicks.size(), from + clicksPerCommand);
        const bool last = to == clicks.size();
        const std::vector<std::pair<int, int>> chunk(clicks.begin() + static_cast<std::ptrdiff_t>(from),
                                                     clicks.begin() + static_cast<std::ptrdiff_t>(to));
        std::vector<BenchValue> values = std::move(pending_);
        pending_.clear();
        try {
            const auto frames = static_cast<std::uint32_t>(last ? framesAfterAHit : 0);
            const FrameAnswer& answer = module_->replay(settingsOf(values), chunk, frames);
            settled = frames > 0 && !answer.hits.empty();
            take(answer, settled);
        } catch (const ServerEnded& problem) {
            ended(problem.what());
        } catch (const std::exception& problem) {
            ended(problem.what());
        }
    }
    // Clicks that hit only in an earlier command: the frames they need.
    if (running() && !settled && clicks_.size() > before) runFrames(framesAfterAHit);
    if (!running()) return {};
    return {clicks_.begin() + static_cast<std::ptrdiff_t>(before), clicks_.end()};
}

void IsolatedModule::setOutside(bool outside) {
    if (outside == outside_) return;
    outside_ = outside;
    // A failed module keeps its last picture as it was.
    if (!running()) return;
    renderer_ = std::make_unique<host::Renderer>(host::RenderOptions{.outside = outside_});
    renderer_->usePictures(module_->pictures());
    // The tree as the last drawing left it, in the new view.
    if (described_ && picture_) draw();
}

void IsolatedModule::beginScenario(const Scenario& scenario) {
    if (!running()) return;
    try {
        module_->beginScenario(scenario);
        scenario_ = scenario;
    } catch (const ServerEnded& problem) {
        ended(problem.what());
    } catch (const std::exception& problem) {
        ended(problem.what());
    }
}

void IsolatedModule::endScenario() { scenario_.reset(); }

void IsolatedModule::playFrames(const Scenario& scenario, int first, int last) {
    if (!scenario_) return;
    Timeline timeline(scenario, name(), gaugeName_);
    for (int from = first; running() && from <= last; from += framesPerCommand) {
        const int to = std::min(last, from + framesPerCommand - 1);
        // Values set by hand since the last command go first, as they would
        // on a panel.
        if (!pending_.empty()) frames({}, 0);
        if (!running()) return;
        try {
            const FrameAnswer& answer = module_->play(from, to);
            // The store the bench shows as the scenario left it.
            timeline.apply(scenario.frameTime(to), *values_);
            take(answer, to == last);
        } catch (const ServerEnded& problem) {
            ended(problem.what());
        } catch (const std::exception& problem) {
            ended(problem.what());
        }
    }
}

const std::vector<std::uint8_t>& IsolatedModule::png(int scale) {
    if (!picture_) {
        encoded_ = {};
        return encoded_.bytes;
    }
    if (encoded_.serial != serial() || encoded_.scale != scale)
        encoded_ = {serial(), scale, encodePng(*picture_, scale)};
    return encoded_.bytes;
}

}  // namespace gaugeview
