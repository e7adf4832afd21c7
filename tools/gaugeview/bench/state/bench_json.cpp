/*
 * Builds the JSON that describes the bench, without changing the bench. benchState gathers it from
 * the modules, the controls, the scenario and the kept states, with one helper for each kind of
 * entry. elementsOf and mouseAreasOf work from a frame description instead, matching it by index
 * with the results and the tree, while moduleState copies in the rows and areas its module already
 * holds. What is absent, such as a picture, a result or a scenario, becomes null, so the keys stay
 * the same. jsonText turns the finished value into text.
 */
#include "bench_json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "escaped_text.h"
#include "frame/records.h"
#include "host/drawing/element_drawing.h"
#include "scenario_player.h"

namespace gaugeview {
namespace {

using nlohmann::json;

const char* kindText(ValueKind kind) {
    switch (kind) {
        case ValueKind::number:
            return "number";
        case ValueKind::integer:
            return "integer";
        case ValueKind::text:
            return "text";
    }
    // Reached for a value outside the enumeration; the switch returns for each named kind.
    return "number";
}

// Sent as text because JSON has no nan or infinity: as a number, a nan would be written as null
// and look like a missing result.
json result(const std::optional<double>& value) { return value ? json(formatNumber(*value)) : json(nullptr); }

// The corners, not a size: left, top, right, bottom. The long long parameters let callers add a
// size to a position without overflowing int.
json box(long long x0, long long y0, long long x1, long long y1) { return json::array({x0, y0, x1, y1}); }

// A needle's picture turned clockwise by its angle about the pivot.
json needleBox(const host::Picture& picture, const host::ElementDescription& element, double degrees) {
    // With nan no comparison below would succeed, the limits would stay infinite, and casting them
    // to an integer is undefined.
    if (!std::isfinite(degrees)) return nullptr;
    const double radians = degrees * M_PI / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    // The limits start inside out, so the first corner replaces them all.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const int cornerX : {0, picture.width})
        for (const int cornerY : {0, picture.height}) {
            // The offset is the pivot's place inside the picture, so corners are measured from the
            // pivot. A 10 by 40 picture with offset (5, 30) spans -5 to 5 across and -30 to 10
            // down.
            const double x = cornerX - element.offsetX, y = cornerY - element.offsetY;
            // With y growing downwards this turns clockwise: at 90 degrees x becomes -y and y
            // becomes x, so the spans above become -10 to 30 across and -5 to 5 down.
            const double turnedX = x * c - y * s, turnedY = x * s + y * c;
            x0 = std::min(x0, turnedX);
            x1 = std::max(x1, turnedX);
            y0 = std::min(y0, turnedY);
            y1 = std::max(y1, turnedY);
        }
    // Floor for the least edges and ceil for the greatest widen the box to whole points, so no
    // part of the turned picture sticks out.
    return box(element.positionX + static_cast<long long>(std::floor(x0)),
               element.positionY + static_cast<long long>(std::floor(y0)),
               element.positionX + static_cast<long long>(std::ceil(x1)),
               element.positionY + static_cast<long long>(std::ceil(y1)));
}

// Null for a slot past the end of the element's list; boxOf turns a null picture into a null box.
const host::Picture* pictureAt(const host::ElementDescription& element, const host::PictureSet& pictures,
                               std::size_t k) {
    return k < element.pictures.size() ? pictures.find(element.pictures[k]) : nullptr;
}

// Where the element's picture or text lies in gauge points, as drawn now.
json boxOf(const host::ElementDescription& element, const host::PictureSet& pictures, double result) {
    const long long x = element.positionX, y = element.positionY;
    switch (element.kind) {
        case gauge::staticImageKind:
        case gauge::iconKind: {
            // The size comes from the picture shown at the moment, so an element that shows none
            // has no box.
            const host::Picture* shown =
                element.shownPicture ? pictures.find(*element.shownPicture) : nullptr;
            return shown ? box(x, y, x + shown->width, y + shown->height) : json(nullptr);
        }
        // Here the result is the angle in degrees; the other kinds ignore it.
        case gauge::needleKind: {
            const host::Picture* picture = pictureAt(element, pictures, 0);
            return picture ? needleBox(*picture, element, result) : json(nullptr);
        }
        // The second picture gives the size of the visible window, and the box stays put whatever
        // the result. With a number of pictures other than two there is no box.
        case gauge::spriteKind: {
            const host::Picture* window =
                element.pictures.size() == 2 ? pictureAt(element, pictures, 1) : nullptr;
            return window ? box(x, y, x + window->width, y + window->height) : json(nullptr);
        }
        case gauge::stringKind:
            // A negative width or height counts as 0, so the right and bottom edges cannot fall
            // before the left and top ones.
            return box(x, y, x + std::max(0, element.boxWidth), y + std::max(0, element.boxHeight));
        default:
            return nullptr;
    }
}

// Padded to eight digits: 0x20 comes out as 0x00000020. That is ten characters and the terminator,
// which fit the buffer.
std::string hexFlags(std::uint32_t flags) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(flags));
    return text;
}

// A Windows COLORREF (0x00BBGGRR) as the page writes colours.
std::string colourText(std::uint32_t colourRef) {
    // Red sits in the lowest byte, so the bytes are written in reverse: 0x00FF8000 gives #0080FF.
    // The top byte is dropped.
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colourRef & 0xFF, (colourRef >> 8) & 0xFF,
                  (colourRef >> 16) & 0xFF);
    return text;
}

json moduleState(std::size_t index, const IsolatedModule& module) {
    json state = {{"index", index},
                  {"name", module.name()},
                  {"gauge", module.gaugeName()},
                  {"path", module.path()},
                  {"running", module.running()},
                  {"error", module.error().empty() ? json(nullptr) : json(module.error())},
                  {"serial", module.serial()},
                  {"reloads", module.reloads()},
                  {"reloadClicks", module.reloadClicks()},
                  {"lastGood", module.showsLastGood()},
                  {"outside", module.outside()}};
    state["picture"] = pictureOf(module.picture());
    state["mouseAreas"] = module.mouseAreas();
    state["elements"] = module.elements();
    state["warnings"] = warningsOf(module.warnings());
    return state;
}

json controlState(const Bench& bench, const Control& control) {
    const ShownValue shown = bench.valueOf(control);
    json state = {{"token", control.token},
                  {"name", control.name},
                  {"meaning", control.meaning},
                  {"kind", kindText(control.kind)},
                  {"otherNames", control.otherNames},
                  {"readers", control.readers},
                  {"value", shown.text},
                  {"noText", shown.noText},
                  {"given", bench.given(control.token)}};
    // Controls without a slider still get the key, as null.
    if (control.slider)
        state["slider"] = {{"least", control.slider->least},
                           {"most", control.slider->most},
                           {"step", control.slider->step},
                           {"keyStep", control.slider->keyStep}};
    else
        state["slider"] = nullptr;
    return state;
}

json scenarioState(const Bench& bench) {
    const auto& scenario = bench.scenario();
    if (!scenario) return nullptr;
    json keys = json::array();
    // Key times are turned into frames, the same scale as the position and the frame count below.
    for (const ScenarioKey& key : scenario->keys)
        keys.push_back({{"label", key.label}, {"frame", frameAt(*scenario, key.time)}, {"gauge", key.gauge}});
    // A negative frame, such as the -1 a record starts with, is shown as frame 0.
    const int frame = std::max(0, bench.frame());
    return {{"source", scenario->source},
            {"fps", scenario->fps},
            {"frames", scenario->frameCount()},
            {"frame", frame},
            {"time", formatTime(scenario->frameTime(frame))},
            {"length", formatTime(scenario->length())},
            {"playing", bench.playing()},
            {"keys", keys}};
}

}  // namespace

json elementsOf(const host::FrameDescription& frame, const host::PictureSet& pictures,
                const std::vector<std::array<std::optional<double>, 3>>& results, const DescribedTree& tree) {
    // frame.drawn lists indices from 0; flags by element make the lookup below direct, and an
    // index past the elements is ignored.
    std::vector<bool> drawn(frame.elements.size(), false);
    for (const std::size_t index : frame.drawn)
        if (index < drawn.size()) drawn[index] = true;
    json rows = json::array();
    for (std::size_t i = 0; i < frame.elements.size(); ++i) {
        const host::ElementDescription& element = frame.elements[i];
        const std::array<std::optional<double>, 3> noResults{};
        // The results and the tree may be shorter than the element list: a missing entry reads as
        // three empty results, or as no parent. noResults is a named object so that the reference
        // stays valid for the whole pass.
        const auto& result3 = i < results.size() ? results[i] : noResults;
        const std::size_t parent = i < tree.parents.size() ? tree.parents[i] : 0;
        // Rows count from 1, which leaves 0 free to mean no parent. drawn is cast because
        // vector<bool> yields a proxy, not a bool. Without a first result the box is worked out
        // for 0, which for a needle is the unturned picture.
        json row = {{"index", i + 1},
                    {"after", parent == 0 ? json(nullptr) : json(parent)},
                    {"kind", host::kindName(element.kind)},
                    {"resource", element.resourceId},
                    {"pictures", element.pictures},
                    {"shows", element.shownPicture ? json(*element.shownPicture) : json(nullptr)},
                    {"results", json::array({result(result3[0]), result(result3[1]), result(result3[2])})},
                    {"hidden", element.hidden()},
                    {"drawn", static_cast<bool>(drawn[i])},
                    {"position", json::array({element.positionX, element.positionY})},
                    {"offset", json::array({element.offsetX, element.offsetY})},
                    {"flags", hexFlags(element.imageFlags)},
                    {"box", boxOf(element, pictures, result3[0].value_or(0.0))}};
        if (element.kind == gauge::stringKind) {
            row["text"] = gaugeText(element.text);
            // Counts the raw text, before gaugeText converts it.
            row["length"] = element.text.size();
            row["colour"] = colourText(element.foregroundColour);
        }
        rows.push_back(row);
    }
    return rows;
}

json mouseAreasOf(const host::FrameDescription& frame, const DescribedTree& tree) {
    json areas = json::array();
    for (std::size_t i = 0; i < frame.mouseAreas.size(); ++i) {
        const host::MouseAreaDescription& area = frame.mouseAreas[i];
        // Skipped areas still advance i, since tree.mouseAreas is matched by the position in the
        // full list and not by the position in the output.
        if (area.type != gauge::mouseChild) continue;
        const DescribedTree::Area facts =
            i < tree.mouseAreas.size() ? tree.mouseAreas[i] : DescribedTree::Area{};
        // Widened to long long before adding, as the sum of two ints could overflow.
        areas.push_back({{"box", box(area.boxX, area.boxY, static_cast<long long>(area.boxX) + area.boxWidth,
                                     static_cast<long long>(area.boxY) + area.boxHeight)},
                         {"cursor", facts.cursor},
                         {"active", facts.active}});
    }
    return areas;
}

json pictureOf(const host::Canvas* canvas) {
    if (canvas == nullptr) return nullptr;
    return {{"x", canvas->originX()},
            {"y", canvas->originY()},
            {"width", canvas->width()},
            {"height", canvas->height()}};
}

json warningsOf(const std::vector<BenchWarning>& warnings) {
    json list = json::array();
    for (const BenchWarning& warning : warnings)
        list.push_back({{"text", warning.text}, {"count", warning.count}, {"serial", warning.serial}});
    return list;
}

json benchState(const Bench& bench) {
    json modules = json::array();
    for (std::size_t i = 0; i < bench.moduleCount(); ++i) modules.push_back(moduleState(i, bench.module(i)));
    json controls = json::array();
    for (const Control& control : bench.controls()) controls.push_back(controlState(bench, control));
    json kept = json::array();
    // Name and line suffice here; the pictures of a kept state are not part of this JSON.
    for (const KeptState& state : bench.kept()) kept.push_back({{"name", state.name}, {"line", state.line}});
    return {{"version", bench.version()},       {"identity", bench.identity()}, {"outside", bench.outside()},
            {"scale", bench.scale()},           {"modules", modules},           {"controls", controls},
            {"scenario", scenarioState(bench)}, {"line", bench.scenarioLine()}, {"kept", kept}};
}

// The -1 keeps the text on one line and false leaves letters beyond ASCII as UTF-8. The default
// error handler would throw on bytes that are not UTF-8.
std::string jsonText(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace gaugeview
