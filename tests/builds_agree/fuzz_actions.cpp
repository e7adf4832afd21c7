// Turns the inputs that the gauge modules' fuzz target kept into plain
// actions, as that target plays them: for each input its module, then
// frame by frame the values it sets and the click before the frame. The
// values are written as their bits, so that both builds' describers replay
// exactly what the native fuzzer chose, whatever their maths library.
//
//   fuzz_actions OUTPUT MOST FOLDER...
//
// At most MOST inputs, in name order; a folder that does not exist is none.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "choices.h"
#include "gauge_deliverables.h"
#include "gauge_inputs.h"
#include "host/panel/panel.h"
#include "record_watch.h"

namespace {

class ActionWriter : public fuzz::ValueSink {
public:
    explicit ActionWriter(std::FILE* out) : out_(out) {}
    void setDouble(std::int32_t token, double value) override {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        std::fprintf(out_, "set %d number %016" PRIx64 "\n", token, bits);
    }
    void setInteger(std::int32_t token, std::int32_t value) override {
        std::fprintf(out_, "set %d integer %d\n", token, value);
    }
    void setText(std::int32_t token, const std::optional<std::string>& text) override {
        if (!text) {
            std::fprintf(out_, "set %d no-text\n", token);
            return;
        }
        std::fprintf(out_, "set %d text ", token);
        for (const char c : *text) std::fprintf(out_, "%02x", static_cast<unsigned char>(c));
        std::fputc('\n', out_);
    }

private:
    std::FILE* out_;
};

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: fuzz_actions OUTPUT MOST FOLDER...\n");
        return 2;
    }
    std::vector<std::filesystem::path> inputs;
    for (int i = 3; i < argc; ++i) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(argv[i], error))
            if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end(),
              [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
    inputs.resize(std::min(inputs.size(), static_cast<std::size_t>(std::stoul(argv[2]))));
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) return 2;
    try {
        for (const auto& path : inputs) {
            const std::vector<std::uint8_t> bytes = readBytes(path);
            fuzz::Choices choose(bytes.data(), bytes.size());
            const auto& module =
                gauge_modules::deliverables[choose.below(std::size(gauge_modules::deliverables))];
            host::Panel panel(module.path);
            (void)choose.flag();  // the outside view, which draws only
            panel.start();
            const fuzz::RecordWatch watch(panel);
            const std::vector<fuzz::Point> points = fuzz::clickPoints(panel);
            std::fprintf(out, "input %s %s\n", path.filename().c_str(), module.name);
            ActionWriter values(out);
            for (int frame = 1; frame <= fuzz::framesPerInput; ++frame) {
                if (const auto click = fuzz::chooseFrame(choose, values, watch.tokens(), points))
                    std::fprintf(out, "click %d %d\n", click->x, click->y);
                std::fprintf(out, "frame\n");
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fuzz_actions: %s\n", error.what());
        return 1;
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
