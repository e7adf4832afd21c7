/*
 * Tells a frame as its changes against the one encoded before it, and brings a reader's copy up to
 * date from those bytes. The writer keeps each element's wire form in two parts and compares them
 * byte by byte with the new frame's to choose between silence, the changing part alone and the
 * whole element. It records a frame as told while encoding it, so every delta it returns must be
 * applied, once and in order. The reader changes the caller's frame in place as it goes, so an
 * error midway leaves it partly updated.
 */
#include "host/description/frame_delta.h"

#include "host/description/wire_bytes.h"

namespace host {
namespace {

constexpr std::uint32_t deltaMagic = 0x4C444647;  // "GFDL"
constexpr std::uint32_t deltaVersion = 2;
// A changed element: its place and how it is told, then at least its flags.
constexpr std::size_t changeBytes = 4 + 1 + 4;

// How a changed element is told: whole, or only what a frame changes.
enum class Telling : std::uint8_t { whole = 0, changing = 1 };

}  // namespace

std::vector<std::uint8_t> FrameDeltaWriter::encode(const FrameDescription& frame) {
    // A new element count forgets everything told, so each element counts as unknown and is told
    // whole.
    if (told_.size() != frame.elements.size()) told_.assign(frame.elements.size(), {});
    // Gathered apart from the output, since the number of changed elements goes before them and is
    // known only after the loop.
    WireWriter changes;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < frame.elements.size(); ++i) {
        const ElementDescription& element = frame.elements[i];
        WireWriter lasting, changing;
        writeElementLasting(lasting, element);
        writeElementChanging(changing, element);
        std::vector<std::uint8_t> stays = lasting.take();
        Told& last = told_[i];
        // A changed lasting part makes the element unknown again: the changing part alone could
        // not bring the reader's copy up to date.
        const bool known = last.told && last.lasting == stays;
        if (known && last.changing == changing.data()) continue;
        ++changed;
        changes.u32(static_cast<std::uint32_t>(i));
        if (known) {
            changes.u8(static_cast<std::uint8_t>(Telling::changing));
            changes.bytes(changing.data().data(), changing.data().size());
        } else {
            changes.u8(static_cast<std::uint8_t>(Telling::whole));
            writeElement(changes, element);
        }
        // Only now may the buffers be moved out, as the changing bytes were still being copied
        // above.
        last = {true, std::move(stays), changing.take()};
    }
    WireWriter out;
    out.u32(deltaMagic);
    out.u32(deltaVersion);
    out.i32(frame.backgroundWidth);
    out.i32(frame.backgroundHeight);
    out.size(frame.elements.size());
    out.size(changed);
    out.bytes(changes.data().data(), changes.data().size());
    writeFrameRest(out, frame);
    return out.take();
}

std::optional<std::string> applyFrameDelta(std::span<const std::uint8_t> bytes, const FrameLimits& limits,
                                           FrameDescription& frame) {
    try {
        WireReader in(bytes);
        if (in.u32("the magic number") != deltaMagic)
            in.fail("the bytes are no frame delta (wrong magic number)");
        if (in.u32("the version") != deltaVersion) in.fail("the frame delta is of another version");
        const std::int32_t width = in.i32("the background's width");
        const std::int32_t height = in.i32("the background's height");
        if (width < 1 || width > limits.backgroundWidth || height < 1 || height > limits.backgroundHeight)
            in.fail("a background beyond the one the load declared");
        frame.backgroundWidth = width;
        frame.backgroundHeight = height;
        const std::size_t elements = in.size("the element count", limits.elements);
        // An empty frame takes its size from the delta, already held to the limit; a later delta
        // must repeat that count.
        if (frame.elements.empty()) frame.elements.resize(elements);
        if (elements != frame.elements.size()) in.fail("another element count than the frame before");
        // With 26 bytes left at most 2 changes of 9 bytes can follow, so a count of 3 is refused
        // before the loop.
        const std::size_t changed = in.size("the changed elements", elements, changeBytes);
        std::size_t next = 0;
        for (std::size_t i = 0; i < changed; ++i) {
            const std::uint32_t index = in.u32("a changed element");
            // Places must strictly ascend: after element 4 `next` is 5, so a second 4 is refused,
            // as is any place past the last element.
            if (index >= elements || index < next)
                in.fail("changed element " + std::to_string(index) + " out of order");
            const auto told = in.u8("how an element is told");
            if (told == static_cast<std::uint8_t>(Telling::whole)) {
                // Starts from defaults, so that no field of the element's former telling remains
                // where the new one has none.
                frame.elements[index] = ElementDescription{};
                readElement(in, limits, index, frame.elements[index]);
            } else if (told == static_cast<std::uint8_t>(Telling::changing)) {
                readElementChanging(in, limits, index, frame.elements[index]);
            } else {
                in.fail("element " + std::to_string(index + 1) + " told in an unknown way");
            }
            next = static_cast<std::size_t>(index) + 1;
        }
        frame.drawn.clear();
        frame.mouseAreas.clear();
        frame.warnings.clear();
        readFrameRest(in, limits, frame);
        in.expectEnd("the frame delta");
        return std::nullopt;
    } catch (const WireError& error) {
        // Only wire errors become text; others, such as a failed allocation, pass on to the
        // caller.
        return std::string("frame delta: ") + error.what();
    }
}

}  // namespace host
