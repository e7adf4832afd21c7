/*
 * Builds the JSON that describes the bench, reading it without changing it. benchState is the top:
 * it goes through the modules, controls, scenario and kept states and puts their parts together.
 * elementsOf and mouseAreasOf work on a panel itself, while moduleState takes the rows and areas
 * that the module already holds. What does not exist, such as a picture, a scenario or a slider,
 * is mostly sent as null, so the keys stay the same. jsonText makes the final text.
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
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new kind lacks its case.
    return "number";
}

// Null keeps a missing result apart from a result of zero.
json result(const std::optional<double>& value) { return value ? json(formatNumber(*value)) : json(nullptr); }

// Two opposite corners, not a corner and a size: a picture 20 wide and 10 high at (5, 7) gives [5,
// 7, 25, 17].
json box(long long x0, long long y0, long long x1, long long y1) { return json::array({x0, y0, x1, y1}); }

// A needle's picture turned clockwise by its angle about the pivot.
json needleBox(const host::Picture& picture, const gauge::ElementHeader& record, double degrees) {
    // An angle that is NaN or infinite gives no place, and converting the NaN corners to integers
    // below would be undefined.
    if (!std::isfinite(degrees)) return nullptr;
    const double radians = degrees * M_PI / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    // The box starts inside out, so the first corner sets all four sides.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const int cornerX : {0, picture.width})
        for (const int cornerY : {0, picture.height}) {
            // Corners are taken from the pivot, and since y grows downwards this turns clockwise.
            // A picture 10 wide and 40 high with its pivot at (5, 40), turned by 90 degrees, spans
            // about 0 to 40 in x and -5 to 5 in y: it pointed up and now points right.
            const double x = cornerX - record.offsetX, y = cornerY - record.offsetY;
            const double turnedX = x * c - y * s, turnedY = x * s + y * c;
            x0 = std::min(x0, turnedX);
            x1 = std::max(x1, turnedX);
            y0 = std::min(y0, turnedY);
            y1 = std::max(y1, turnedY);
        }
    // The pivot lies at the record's position. Rounding outwards keeps partly covered points
    // inside the box; as the computed cosine of 90 degrees is not quite 0, a side can land one
    // point further out.
    return box(record.positionX + static_cast<long long>(std::floor(x0)),
               record.positionY + static_cast<long long>(std::floor(y0)),
               record.positionX + static_cast<long long>(std::ceil(x1)),
               record.positionY + static_cast<long long>(std::ceil(y1)));
}

// Where the element's picture or text lies in gauge points, as drawn now.
json boxOf(const host::InstalledElement& element) {
    const gauge::ElementHeader& record = *element.record;
    // Widened first, so that adding a width or height below is done in long long and cannot
    // overflow an int.
    const long long x = record.positionX, y = record.positionY;
    switch (element.kind()) {
        case gauge::staticImageKind:
        case gauge::iconKind: {
            const host::Picture* shown = element.shownPicture();
            return shown ? box(x, y, x + shown->width, y + shown->height) : json(nullptr);
        }
        case gauge::needleKind:
            return element.pictures.empty() ? json(nullptr)
                                            : needleBox(*element.pictures[0], record, element.result());
        case gauge::spriteKind:
            // A sprite has a box only with exactly two pictures, and the second one gives the
            // size. The box stays at the record's position, whatever the sprite's results are.
            return element.pictures.size() == 2
                       ? box(x, y, x + element.pictures[1]->width, y + element.pictures[1]->height)
                       : json(nullptr);
        case gauge::stringKind: {
            const auto& string = reinterpret_cast<const gauge::StringElement&>(record);
            // A negative width or height counts as 0, so the second corner never comes before the
            // first.
            return box(x, y, x + std::max(0, string.boxWidth), y + std::max(0, string.boxHeight));
        }
        default:
            return nullptr;
    }
}

std::string hexFlags(std::uint32_t flags) {
    // The text takes 11 of the 16 bytes: "0x", eight digits and the ending zero.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(flags));
    return text;
}

// A Windows COLORREF (0x00BBGGRR) as the page writes colours.
std::string colourText(std::uint32_t colourRef) {
    char text[16];
    // Red is in the lowest byte, so the bytes come out in reverse: 0x00102030 becomes "#302010".
    // The top byte is dropped.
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
    // Asked once, so that the text and its noText mark belong to the same reading.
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
    // Key times are sent as frame numbers, the unit that Bench::seek takes.
    for (const ScenarioKey& key : scenario->keys)
        keys.push_back({{"label", key.label}, {"frame", frameAt(*scenario, key.time)}, {"gauge", key.gauge}});
    // A frame below 0 is sent as the first one, and the time below is worked out from the same
    // number.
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

json elementsOf(const host::Panel& panel) {
    const auto& elements = panel.elements();
    // Maps each record to the element whose list names it. The lists end with a null pointer, and
    // emplace keeps the first entry, so a record listed twice belongs to the earlier element.
    std::map<const gauge::ElementHeader*, std::size_t> listedBy;
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (const auto* list = elements[i].record->nextList)
            for (; *list != nullptr; ++list) listedBy.emplace(*list, i);
    std::vector<bool> drawn(elements.size(), false);
    // The panel reports indexes into its elements; one beyond the end is passed over rather than
    // written outside the vector.
    for (const std::size_t index : panel.drawn())
        if (index < drawn.size()) drawn[index] = true;

    json rows = json::array();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const host::InstalledElement& element = elements[i];
        const gauge::ElementHeader& record = *element.record;
        json pictures = json::array();
        for (const host::Picture* picture : element.pictures) pictures.push_back(picture->id);
        const host::Picture* shown = element.shownPicture();
        const auto parent = listedBy.find(element.record);
        // Rows are numbered from 1: an element listed by the panel's first element has "after" 1,
        // and one that no list names has null.
        json row = {{"index", i + 1},
                    {"after", parent == listedBy.end() ? json(nullptr) : json(parent->second + 1)},
                    {"kind", host::kindName(element.kind())},
                    {"resource", record.resourceId},
                    {"pictures", pictures},
                    {"shows", shown ? json(shown->id) : json(nullptr)},
                    {"results", json::array({result(element.results[0]), result(element.results[1]),
                                             result(element.results[2])})},
                    {"hidden", element.hidden()},
                    {"drawn", static_cast<bool>(drawn[i])},
                    {"position", json::array({record.positionX, record.positionY})},
                    {"offset", json::array({record.offsetX, record.offsetY})},
                    {"flags", hexFlags(record.imageFlags)},
                    {"box", boxOf(element)}};
        if (element.kind() == gauge::stringKind) {
            row["text"] = gaugeText(element.text());
            // Counts the element's own text, before gaugeText has worked on it, so it can differ
            // from the length of the text in the row.
            row["length"] = element.text().size();
            row["colour"] = colourText(element.colour());
        }
        rows.push_back(row);
    }
    return rows;
}

json mouseAreasOf(const host::Panel& panel) {
    json areas = json::array();
    const gauge::MouseArea* area = panel.mouseAreas();
    // No mouse list gives an empty array, not null, so a reader can loop over it either way.
    if (area == nullptr) return areas;
    // The list carries no count; the entry of type mouseListEnd is what stops the loop. Entries
    // other than mouseChild are passed over, while an area without a callback is still listed, as
    // not active.
    for (; area->type != gauge::mouseListEnd; ++area) {
        if (area->type != gauge::mouseChild) continue;
        areas.push_back(
            {{"box", box(area->boxX, area->boxY, static_cast<long long>(area->boxX) + area->boxWidth,
                         static_cast<long long>(area->boxY) + area->boxHeight)},
             {"cursor", area->cursorCode},
             {"active", area->callback != nullptr}});
    }
    return areas;
}

json pictureOf(const host::Canvas* canvas) {
    if (canvas == nullptr) return nullptr;
    // An origin and a size here, unlike the corners that box gives.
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
    // The index sent is the one that Bench::module takes.
    for (std::size_t i = 0; i < bench.moduleCount(); ++i) modules.push_back(moduleState(i, bench.module(i)));
    json controls = json::array();
    for (const Control& control : bench.controls()) controls.push_back(controlState(bench, control));
    json kept = json::array();
    for (const KeptState& state : bench.kept()) kept.push_back({{"name", state.name}, {"line", state.line}});
    return {{"version", bench.version()},       {"identity", bench.identity()}, {"outside", bench.outside()},
            {"scale", bench.scale()},           {"modules", modules},           {"controls", controls},
            {"scenario", scenarioState(bench)}, {"line", bench.scenarioLine()}, {"kept", kept}};
}

// The default error handler would throw at the first byte that is not valid UTF-8. An indent of -1
// keeps the text on one line, and false leaves characters beyond ASCII unescaped.
std::string jsonText(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace gaugeview
