// Describes every frame of one fixed run of a gauge module, as our host
// sees it: the built-in flight; then, in each state its mouse areas give
// it, a table of values at the formatting and angle edges, one token at a
// time. The same program is built twice, natively for the .so and for
// Windows for the .gau under Wine, so that the two builds' descriptions of
// the same run can be held against each other line by line.
//
//   frame_descriptions MODULE OUTPUT [ACTIONS]
//
// ACTIONS, from fuzz_actions, adds the fuzz target's kept inputs of this
// module, each played to the module newly loaded.
//
// OUTPUT gets the module's pictures, then one block per frame: its label,
// every element as the renderer reads it (doubles as their bits), the
// elements the drawing drew in its order, and the host's new warnings.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "default_scenario.h"
#include "edge_values.h"
#include "frame/host_services.h"
#include "frame/records.h"
#include "host/panel/panel.h"
#include "host/panel/tokens_read.h"
#include "scenario.h"

namespace {

// A double as its bits: both builds print it alike, whatever their printf.
std::string bits(double value) {
    // Copying the bytes reads the double without breaking the aliasing rules. The bits also tell
    // apart what a short decimal print may not, such as neighbouring doubles.
    std::uint64_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    char text[24];
    // Two halves of eight digits, the high one first, make sixteen digits in all: 1.5 becomes
    // 3ff8000000000000.
    std::snprintf(text, sizeof text, "%08" PRIx32 "%08" PRIx32, static_cast<std::uint32_t>(word >> 32),
                  static_cast<std::uint32_t>(word));
    return text;
}

// An absent result reads "none", while a result of 0.0 is sixteen zeros, so the two cannot be
// confused.
std::string result(const std::optional<double>& value) { return value ? bits(*value) : "none"; }

// Bytes outside printable ASCII as \xHH.
std::string escaped(const std::string& text) {
    // Tabs and line ends are escaped too, which keeps a module's text from splitting a field or a
    // line of the output. The backslash and the quote are escaped so that the result can be read
    // only one way. The unsigned byte matters where char is signed: 0xB0 would otherwise be
    // widened to a negative number and print as more than two digits.
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '\\' || c == '"') {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", byte);
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

// Writes a panel's state as lines of tab-separated fields, the first of which says what the line
// is about. It keeps references to the panel and the frame counter and does not close the file, so
// all three must outlive it. The counter belongs to the caller because the numbering runs on from
// the flight's panel to those of the replayed inputs.
class Describer {
public:
    // `frames` counts the frames of every panel described into `out`.
    Describer(host::Panel& panel, std::FILE* out, int& frames) : panel_(panel), out_(out), frames_(frames) {}

    void pictures() {
        // The set lists a picture once however many elements share it, and in ascending order of
        // id, the same in both builds.
        std::set<int> ids;
        for (const host::InstalledElement& element : panel_.elements())
            for (const host::Picture* picture : element.pictures) ids.insert(picture->id);
        for (const int id : ids) {
            const host::Picture& picture = panel_.picture(id);
            // FNV-1a over the palette and the pixels.
            std::uint32_t hash = 2166136261u;
            // The hash makes a changed colour or pixel show up in one short field. Its unsigned
            // 32-bit arithmetic wraps alike in both builds. It does not cover the width and
            // height, which are printed beside it.
            const auto add = [&](std::uint8_t byte) { hash = (hash ^ byte) * 16777619u; };
            for (const host::Colour& colour : picture.palette) {
                add(colour.r);
                add(colour.g);
                add(colour.b);
            }
            for (const std::uint8_t pixel : picture.pixels) add(pixel);
            std::fprintf(out_, "picture %d\tsize=%dx%d\tpixels=%08" PRIx32 "\n", id, picture.width,
                         picture.height, hash);
        }
    }

    // Runs the frame first and then writes what it left, so values and clicks must be applied
    // before the call. The label ends up as the last field of the frame's line and must hold no
    // tab; callers escape text values before they put them into one.
    void frame(const std::string& label) {
        panel_.runFrame();
        std::fprintf(out_, "frame %d\t%s\n", frames_++, label.c_str());
        const auto& elements = panel_.elements();
        for (std::size_t i = 0; i < elements.size(); ++i) element(i, elements[i]);
        std::string drawn;
        // The indices keep the order of drawing, so the same elements drawn in another order count
        // as a difference. When nothing was drawn the field is empty.
        for (const std::size_t index : panel_.drawn()) {
            if (!drawn.empty()) drawn += ',';
            drawn += std::to_string(index);
        }
        std::fprintf(out_, "drawn\t%s\n", drawn.c_str());
        for (const std::string& warning : panel_.warnings())
            std::fprintf(out_, "warning\t%s\n", escaped(warning).c_str());
        // Cleared so that the next frame lists only its own warnings. The calls go as well, so
        // whoever needs those made at the start has to read them before the first frame, as main
        // does.
        panel_.clearWarnings();
        panel_.clearCalls();
    }

private:
    void element(std::size_t index, const host::InstalledElement& element) {
        // The record is seen through its common header here. The casts below are valid only under
        // the matching kind, so a new branch must test the kind before it reads the fields of a
        // larger record.
        const gauge::ElementHeader& record = *element.record;
        const host::Picture* shown = element.shownPicture();
        std::fprintf(out_,
                     "element %zu\tkind=%s\tid=%d\tflags=%08" PRIx32
                     "\thidden=%d\tshows=%s\tat=%d,%d\toffset=%d,%d",
                     index, host::kindName(element.kind()), record.resourceId, record.imageFlags,
                     element.hidden() ? 1 : 0, shown ? std::to_string(shown->id).c_str() : "none",
                     record.positionX, record.positionY, record.offsetX, record.offsetY);
        // A text's callback is handed, and may return, the address of the
        // host's text, which is no number and differs from build to build.
        if (element.kind() == gauge::stringKind &&
            gauge::isTextToken(reinterpret_cast<const gauge::StringElement&>(record).variables[0].token))
            std::fprintf(out_, "\tresult=the text's address");
        else
            std::fprintf(out_, "\tresult=%s,%s,%s", result(element.results[0]).c_str(),
                         result(element.results[1]).c_str(), result(element.results[2]).c_str());
        if (element.kind() == gauge::needleKind) {
            const auto& needle = reinterpret_cast<const gauge::NeedleElement&>(record);
            std::fprintf(out_, "\tpoint=%d,%d", needle.needlePointX, needle.needlePointY);
        } else if (element.kind() == gauge::spriteKind) {
            const auto& sprite = reinterpret_cast<const gauge::SpriteElement&>(record);
            std::fprintf(out_, "\ttexture=%s,%s,%d,%d\tscales=%s,%s,%s", bits(sprite.textureScaleX).c_str(),
                         bits(sprite.textureScaleY).c_str(), sprite.textureCentreX, sprite.textureCentreY,
                         bits(sprite.x.scale).c_str(), bits(sprite.y.scale).c_str(),
                         bits(sprite.rotation.scale).c_str());
        } else if (element.kind() == gauge::stringKind) {
            const auto& string = reinterpret_cast<const gauge::StringElement&>(record);
            // The face name is bounded by the size of its array, since a name that fills the array
            // has no terminating null.
            const std::string face(string.fontFace, strnlen(string.fontFace, sizeof string.fontFace));
            std::fprintf(out_,
                         "\ttext=\"%s\"\tcolours=%06" PRIx32 ",%06" PRIx32 ",%06" PRIx32
                         "\tfont=%s,%d,%d\tformat=%08" PRIx32 "\tbox=%dx%d\tcharacters=%d",
                         escaped(element.text()).c_str(), string.foregroundColour, string.backgroundColour,
                         string.highlightColour, escaped(face).c_str(), string.fontWeight,
                         string.characterSet, string.formatFlags, string.boxWidth, string.boxHeight,
                         string.characterCount);
        }
        std::fputc('\n', out_);
    }

    host::Panel& panel_;
    std::FILE* out_;
    int& frames_;
};

// The built-in flight, frame by frame, as gaugeview plays it.
void playFlight(host::Panel& panel, const std::string& path, Describer& describer) {
    const gaugeview::Scenario scenario = gaugeview::parseScenario(gaugeview::defaultScenarioText(), "flight");
    const std::string module = gaugeview::moduleNameOf(path);
    gaugeview::Timeline timeline(scenario, module, panel.gaugeName());
    // Keeps only the clicks whose filter matches this gauge, in the scenario's order. The loop
    // below stops at the first click that is not yet due, so it counts on their times rising.
    std::vector<gaugeview::ScenarioClick> clicks;
    for (const gaugeview::ScenarioClick& click : scenario.clicks)
        if (gaugeview::filterMatches(click.gauge, module, panel.gaugeName())) clicks.push_back(click);
    std::size_t nextClick = 0;
    for (int frame = 0; frame < scenario.frameCount(); ++frame) {
        const double time = scenario.frameTime(frame);
        timeline.apply(time, panel.variables());
        // Every click due by now is played after the frame's values are set and before the frame
        // runs. The small allowance covers rounding: a click at 2.0 still falls in a frame whose
        // computed time is 1.9999999999.
        for (; nextClick < clicks.size() && clicks[nextClick].time <= time + 1e-9; ++nextClick)
            panel.click(clicks[nextClick].x, clicks[nextClick].y);
        describer.frame("flight at " + gaugeview::formatTime(time));
    }
}

// Every child area's centre, in list order.
std::vector<std::pair<int, int>> areaCentres(const host::Panel& panel) {
    std::vector<std::pair<int, int>> centres;
    const gauge::MouseArea* area = panel.mouseAreas();
    // The list has no count: a record of the end type closes it, and a null pointer means no areas
    // at all. Halving is in whole numbers, so an area at 10 with a width of 25 has its centre at
    // 10 + 12 = 22.
    for (int i = 0; area != nullptr && area[i].type != gauge::mouseListEnd; ++i)
        if (area[i].type == gauge::mouseChild)
            centres.emplace_back(area[i].boxX + area[i].boxWidth / 2, area[i].boxY + area[i].boxHeight / 2);
    return centres;
}

void setBase(host::VariableStore& store, std::int32_t token) {
    // The kind of the token chooses the setter, and whatever is neither text nor integer is taken
    // as a double. playValueTable sorts the tokens the same way, so the two must change together.
    if (gauge::isTextToken(token))
        store.setText(token, builds_agree::baseText);
    else if (gauge::isIntegerToken(token))
        store.setInteger(token, builds_agree::baseInteger);
    else
        store.setDouble(token, builds_agree::baseNumber);
}

// Each token at each edge value of its kind, the others at their base.
void playValueTable(host::Panel& panel, const std::set<std::int32_t>& tokens, const std::string& state,
                    Describer& describer) {
    // The base is set for all tokens first, since the flight or an earlier table may have left
    // other values. With one integer and one text token the table takes 1 + 6 + 9 = 16 frames: the
    // base, six integers, then eight texts and the missing text.
    for (const std::int32_t token : tokens) setBase(panel.variables(), token);
    describer.frame(state + ", every token at its base");
    for (const std::int32_t token : tokens) {
        const std::string name = state + ", token " + std::to_string(token);
        if (gauge::isTextToken(token)) {
            for (const char* text : builds_agree::edgeTexts) {
                panel.variables().setText(token, text);
                describer.frame(name + " = \"" + escaped(text) + "\"");
            }
            // A missing text is a case of its own beside the empty string, which is among the edge
            // texts.
            panel.variables().setNullText(token);
            describer.frame(name + " = no text");
        } else if (gauge::isIntegerToken(token)) {
            for (const std::int32_t value : builds_agree::edgeIntegers) {
                panel.variables().setInteger(token, value);
                describer.frame(name + " = " + std::to_string(value));
            }
        } else {
            for (const double value : builds_agree::edgeNumbers()) {
                panel.variables().setDouble(token, value);
                // The label gives the value as bits, so that it is the same in both builds and
                // tells 0.0 from -0.0 and a half from its nearest neighbours.
                describer.frame(name + " = " + bits(value));
            }
        }
        // Puts the token back before the next one moves; otherwise the following frames would
        // differ from the base in two tokens.
        setBase(panel.variables(), token);
    }
}

// Two digits make one byte, so "564F52" gives "VOR". An odd last digit is dropped, and an empty
// string gives an empty text.
std::string fromHex(const std::string& hex) {
    std::string text;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return text;
}

// Plays one line of the actions file. Only "frame" runs and describes a frame; clicks and values
// gather in the panel until then. A line of no known form is passed over. The frame number counts
// within one input and is the caller's, who sets it back to 0 for the next.
void applyAction(host::Panel& panel, const std::string& line, Describer& describer, const std::string& label,
                 int& frame) {
    // Empty to begin with, because a "set" line may lack its value: the scan then returns 2, and
    // "text" without digits sets an empty text. The widths 15 and 159 in the scan leave room for
    // the terminating null and must change along with these sizes.
    char kind[16] = "";
    char value[160] = "";
    int token = 0, x = 0, y = 0;
    if (line == "frame") {
        describer.frame(label + ", frame " + std::to_string(++frame));
    } else if (std::sscanf(line.c_str(), "click %d %d", &x, &y) == 2) {
        panel.click(x, y);
    } else if (std::sscanf(line.c_str(), "set %d %15s %159s", &token, kind, value) >= 2) {
        const std::string what = kind;
        if (what == "number") {
            // The number arrives as its bits in hex, so it reaches the module exactly. A value
            // that is no number makes the conversion throw, which ends the program through main's
            // handler.
            const std::uint64_t word = std::stoull(value, nullptr, 16);
            double number = 0;
            std::memcpy(&number, &word, sizeof number);
            panel.variables().setDouble(token, number);
        } else if (what == "integer") {
            // A long has 32 bits on Windows and 64 on 64-bit Linux; both hold the whole range of
            // the token's integer.
            panel.variables().setInteger(token, static_cast<std::int32_t>(std::stol(value)));
        } else if (what == "text") {
            panel.variables().setText(token, fromHex(value));
        } else {
            // Any other word for the kind gives the token no text.
            panel.variables().setNullText(token);
        }
    }
}

// Each kept input of this module on the module newly loaded.
void replayActions(const std::string& path, const std::string& actionsPath, std::FILE* out, int& frames) {
    std::FILE* actions = std::fopen(actionsPath.c_str(), "rb");
    if (actions == nullptr) throw std::runtime_error("cannot read " + actionsPath);
    std::unique_ptr<host::Panel> panel;
    std::unique_ptr<Describer> describer;
    std::string label;
    int frame = 0;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, actions) != nullptr) {
        std::string line(buffer, strcspn(buffer, "\r\n"));
        char input[128] = "", module[64] = "";
        // An "input" line names the input and its module and starts a new run; the lines up to the
        // next one are its actions.
        if (std::sscanf(line.c_str(), "input %127s %63s", input, module) == 2) {
            // The describer refers to the panel and so goes first, then the panel is killed and
            // only then destroyed.
            describer.reset();
            if (panel) panel->kill();
            panel.reset();  // closes the module: the next input meets it newly loaded
            // Comes after the reset on purpose: with no panel left, the action lines of another
            // module's input fall through the test below and are ignored.
            if (module != gaugeview::moduleNameOf(path)) continue;
            panel = std::make_unique<host::Panel>(path);
            panel->start();
            describer = std::make_unique<Describer>(*panel, out, frames);
            label = std::string("fuzz input ") + input;
            frame = 0;
        } else if (panel) {
            applyAction(*panel, line, *describer, label, frame);
        }
    }
    std::fclose(actions);
    // The last input has no header after it that would end its panel.
    if (panel) panel->kill();
}

}  // namespace

// Returns 2 for wrong arguments or an output that cannot be opened, 1 when the run or the final
// write fails, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: frame_descriptions MODULE OUTPUT [ACTIONS]\n");
        return 2;
    }
    // Binary mode matters on Windows, where text mode would write each line end as two characters
    // and make every line differ from the native output.
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "frame_descriptions: cannot write %s\n", argv[2]);
        return 2;
    }
    try {
        int frames = 0;
        {
            // The inner block destroys this panel before replayActions loads the same module
            // again.
            host::Panel panel(argv[1]);
            panel.start();
            std::set<std::int32_t> tokens = host::tokensInTree(panel);
            // Has to be read before the first frame, because describing a frame clears the panel's
            // calls. Together with the tokens of the element tree it gives one ascending set
            // without duplicates, so both builds vary the tokens in the same order.
            const std::set<std::int32_t> registered = host::tokensRegistered(panel.calls());
            tokens.insert(registered.begin(), registered.end());
            Describer describer(panel, out, frames);
            describer.pictures();
            playFlight(panel, argv[1], describer);
            const std::vector<std::pair<int, int>> areas = areaCentres(panel);
            playValueTable(panel, tokens, "as the flight left it", describer);
            // The clicks add up: each lands on the state that the earlier clicks left, and the
            // whole value table is played again after it.
            for (std::size_t i = 0; i < areas.size(); ++i) {
                const auto [x, y] = areas[i];
                panel.click(x, y);
                const std::string state = "after a click at " + std::to_string(x) + "," + std::to_string(y);
                describer.frame(state);
                playValueTable(panel, tokens, state, describer);
            }
            panel.kill();
        }
        if (argc == 4) replayActions(argv[1], argv[3], out, frames);
    } catch (const std::exception& error) {
        // The error also goes into the output, after the frames already described, so that it can
        // be compared with the other build's line at the same place.
        std::fprintf(out, "error\t%s\n", escaped(error.what()).c_str());
        std::fclose(out);
        std::fprintf(stderr, "frame_descriptions: %s\n", error.what());
        return 1;
    }
    // Buffered output may reach the disk only here, so a failure to close, for example on a full
    // disk, counts as a failed run.
    return std::fclose(out) == 0 ? 0 : 1;
}
