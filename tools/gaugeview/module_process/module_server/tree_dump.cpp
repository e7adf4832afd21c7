/*
 * Renders a panel's element tree as a fixed-width text table for people to read. dumpTree first
 * inverts the next lists, so that each element can name the one that lists it, then writes a
 * summary line, the column heads and a row per element. The helpers above it each turn one column
 * into text, with "-" for a value that is not there. Nothing in the panel is changed, and the
 * results shown are those already stored in the elements.
 */
#include "tree_dump.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "frame/records.h"

namespace gaugeview {
namespace {

// Six significant digits: 0.12345678 gives 0.123457. A missing result gives "-", which keeps it
// apart from a real 0.
std::string number(const std::optional<double>& value) {
    if (!value) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", *value);
    return text;
}

// Texts as C would write them: control bytes escaped.
std::string printable(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // Plain char may be signed; without the cast a byte such as 0xE9 would compare as negative
        // and be escaped as a control byte. As it is, bytes from 0x80 up pass unchanged, and a
        // quote becomes \x22.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

std::string pointText(int x, int y) {
    char text[32];
    std::snprintf(text, sizeof text, "(%d,%d)", x, y);
    return text;
}

// What the pictures column holds depends on the kind: an icon gives its resource id, its number of
// pictures and the id of the one shown; a sprite with resource id 120 gives "120, window 123".
std::string picturesOf(const host::InstalledElement& element) {
    char text[96];
    switch (element.kind()) {
        case gauge::iconKind: {
            const host::Picture* shown = element.shownPicture();
            std::snprintf(text, sizeof text, "%d+3k, %zu, shows %s", element.resourceId(),
                          element.pictures.size(), shown ? std::to_string(shown->id).c_str() : "none");
            return text;
        }
        case gauge::spriteKind:
            std::snprintf(text, sizeof text, "%d, window %d", element.resourceId(), element.resourceId() + 3);
            return text;
        case gauge::stringKind:
            return "-";
        default:
            return std::to_string(element.resourceId());
    }
}

// A sprite uses its three results as x, y and turn; the other kinds show just the first.
std::string resultsOf(const host::InstalledElement& element) {
    if (element.kind() == gauge::spriteKind)
        return "x " + number(element.results[0]) + ", y " + number(element.results[1]) + ", turn " +
               number(element.results[2]);
    std::string results = number(element.results[0]);
    if (element.kind() != gauge::stringKind) return results;
    // The record may be read as a StringElement only because the kind was checked above.
    const auto& string = reinterpret_cast<const gauge::StringElement&>(*element.record);
    char text[160];
    // The colour's lowest byte is printed first, as red: 0x0000FF80 appears as #80FF00.
    std::snprintf(text, sizeof text, "  text \"%s\" colour #%02X%02X%02X, box %dx%d, \"%.32s\"",
                  printable(element.text()).c_str(), string.foregroundColour & 0xFF,
                  (string.foregroundColour >> 8) & 0xFF, (string.foregroundColour >> 16) & 0xFF,
                  string.boxWidth, string.boxHeight, string.fontFace);
    return results + text;
}

}  // namespace

std::string dumpTree(const host::Panel& panel, int framesRun) {
    const auto& elements = panel.elements();
    // The element whose next list names each element.
    std::map<const gauge::ElementHeader*, std::size_t> listedBy;
    // A next list ends with a null pointer, and an element without one is skipped. emplace keeps
    // the first entry, so an element named by two lists is credited to the earlier one in tree
    // order.
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (const auto* list = elements[i].record->nextList)
            for (; *list != nullptr; ++list) listedBy.emplace(*list, i);

    std::string out;
    char line[512];
    // The size in the summary is that of the first element's first picture, or 0 x 0 if there is
    // none.
    const host::Picture* background =
        elements.empty() || elements[0].pictures.empty() ? nullptr : elements[0].pictures[0];
    std::snprintf(line, sizeof line, "%s (%s): %zu elements, %d x %d, after %d frame%s\n",
                  panel.gaugeName().c_str(), panel.path().c_str(), elements.size(),
                  background ? background->width : 0, background ? background->height : 0, framesRun,
                  framesRun == 1 ? "" : "s");
    out += line;
    out +=
        "   #  after  kind          pictures                   position     offset      flags       hidden  "
        "results\n";
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const host::InstalledElement& element = elements[i];
        const gauge::ElementHeader& record = *element.record;
        const auto parent = listedBy.find(element.record);
        // The map holds indexes from 0 while the # column counts from 1, hence the + 1.
        const std::string after = parent == listedBy.end() ? "-" : std::to_string(parent->second + 1);
        const std::string position = pointText(record.positionX, record.positionY);
        const std::string offset = pointText(record.offsetX, record.offsetY);
        std::snprintf(line, sizeof line, "%4zu  %5s  %-12s  %-25s  %-11s  %-10s  0x%08X  %-6s  %s\n", i + 1,
                      after.c_str(), host::kindName(element.kind()), picturesOf(element).c_str(),
                      position.c_str(), offset.c_str(), static_cast<unsigned>(record.imageFlags),
                      element.hidden() ? "yes" : "no", resultsOf(element).c_str());
        out += line;
    }
    return out;
}

}  // namespace gaugeview
