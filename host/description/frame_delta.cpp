#include "host/description/frame_delta.h"

#include "host/description/wire_bytes.h"

namespace host {
namespace {

constexpr std::uint32_t deltaMagic = 0x4C444647;  // "GFDL"
constexpr std::uint32_t deltaVersion = 1;
constexpr std::size_t changeBytes = 8 + 7 * 4 + 8 + 1;  // its place and the least an element takes

}  // namespace

std::vector<std::uint8_t> FrameDeltaWriter::encode(const FrameDescription& frame) {
    if (told_.size() != frame.elements.size()) told_.assign(frame.elements.size(), {});
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < frame.elements.size(); ++i) {
        WireWriter element;
        writeElement(element, frame.elements[i]);
        if (element.data() != told_[i] || told_[i].empty()) {
            told_[i] = element.take();
            changed.push_back(i);
        }
    }
    WireWriter out;
    out.u32(deltaMagic);
    out.u32(deltaVersion);
    out.i32(frame.backgroundWidth);
    out.i32(frame.backgroundHeight);
    out.size(frame.elements.size());
    out.size(changed.size());
    for (const std::size_t index : changed) {
        out.u64(index);
        out.bytes(told_[index].data(), told_[index].size());
    }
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
        if (frame.elements.empty()) frame.elements.resize(elements);
        if (elements != frame.elements.size()) in.fail("another element count than the frame before");
        const std::size_t changed = in.size("the changed elements", elements, changeBytes);
        std::size_t next = 0;
        for (std::size_t i = 0; i < changed; ++i) {
            const std::uint64_t index = in.u64("a changed element");
            if (index >= elements || index < next)
                in.fail("changed element " + std::to_string(index) + " out of order");
            frame.elements[index] = ElementDescription{};
            readElement(in, limits, static_cast<std::size_t>(index), frame.elements[index]);
            next = static_cast<std::size_t>(index) + 1;
        }
        frame.drawn.clear();
        frame.mouseAreas.clear();
        frame.warnings.clear();
        readFrameRest(in, limits, frame);
        in.expectEnd("the frame delta");
        return std::nullopt;
    } catch (const WireError& error) {
        return std::string("frame delta: ") + error.what();
    }
}

}  // namespace host
