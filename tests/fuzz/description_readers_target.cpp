// Fuzz target: the readers of the descriptions' wire form on arbitrary
// bytes. The first byte chooses the reader (even: a frame, odd: a picture
// set), the rest is read within fixed limits. What a reader accepts must
// lie within them and write back to the very bytes read; an accepted
// frame is drawn with the target's own pictures. With
// FUZZ_DESCRIPTION_SEEDS=FOLDER the target writes its two seeds there
// and ends.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "frame/records.h"
#include "host/description/description_wire.h"
#include "host/description/frame_delta.h"
#include "host/drawing/renderer.h"

namespace {

// Counts for the whole run, printed at exit. An input counts even when it is empty, a frame or
// picture set once its reader accepts it and before it is checked. One input can add two to
// deltas, as checkDelta applies the same bytes to two starting frames.
struct Totals {
    long long inputs = 0;
    long long frames = 0;
    long long pictureSets = 0;
    long long deltas = 0;
} totals;

void printTotals() {
    std::printf("descriptions: %lld inputs, %lld read as frames, %lld as picture sets, %lld deltas applied\n",
                totals.inputs, totals.frames, totals.pictureSets, totals.deltas);
}

// Aborting is what makes the fuzzer keep the input as a crash. It also skips the exit handlers, so
// a failed run prints no totals.
[[noreturn]] void fail(const std::string& problem) {
    std::fprintf(stderr, "description readers: %s\n", problem.c_str());
    std::abort();
}

// Fills the picture with one palette index, then sets every third pixel to index 0, so both occur
// in each picture: of the 48 pixels of a 4 x 12 picture, 16 become 0.
host::Picture picture(int id, int width, int height, std::uint8_t index) {
    host::Picture made;
    made.id = id;
    made.width = width;
    made.height = height;
    made.palette[1] = {200, 40, 40};
    made.palette[2] = {1, 1, 1};
    // The cast comes before the product, so the multiplication is done in size_t and not in int.
    made.pixels.assign(static_cast<std::size_t>(width) * height, index);
    for (std::size_t i = 0; i < made.pixels.size(); i += 3) made.pixels[i] = 0;
    return made;
}

// A background, a needle, two icon pictures (one the sprite's window).
const host::PictureSet& pictures() {
    // Built once and shared by the limits, the drawing and the picture seed. Its 1024 + 48 + 64 +
    // 60 = 1196 pixels stay below pixelLimit, which the seed must do to be accepted.
    static const host::PictureSet set{
        {picture(100, 32, 32, 2), picture(103, 4, 12, 1), picture(106, 8, 8, 1), picture(109, 10, 6, 2)}};
    return set;
}

// The bound on the pixels of a whole set, not of one picture; the reader gets it and checkPictures
// sums against it.
constexpr std::uint64_t pixelLimit = 2048;

const host::FrameLimits& limits() {
    static const host::FrameLimits fixed = [] {
        host::FrameLimits made;
        made.elements = 12;
        // One room for each allowed element: checkWithinLimits indexes this list by element, so it
        // must be no shorter than the element limit.
        made.textRooms.assign(made.elements, 16);
        made.pictureIds = host::pictureIdsOf(pictures());
        made.backgroundWidth = 32;
        made.backgroundHeight = 32;
        made.mouseAreas = 8;
        made.warnings = 4;
        made.warningLength = 80;
        return made;
    }();
    return fixed;
}

// Serves both as the seed and as the frame that deltas are applied to, so it has to keep within
// limits(): 5 elements of 12, a text of 2 bytes in a room of 16, 3 mouse areas of 8 and 1 warning
// of 4. Its pictures all come from pictures().
host::FrameDescription seedFrame() {
    host::FrameDescription frame;
    frame.backgroundWidth = 32;
    frame.backgroundHeight = 32;
    host::ElementDescription background{.kind = gauge::staticImageKind, .resourceId = 100};
    background.pictures = {100};
    background.shownPicture = 100;
    host::ElementDescription needle{.kind = gauge::needleKind,
                                    .resourceId = 103,
                                    .positionX = 16,
                                    .positionY = 16,
                                    .offsetX = 2,
                                    .offsetY = 10};
    needle.pictures = {103};
    needle.shownPicture = 103;
    needle.angle = 30;
    host::ElementDescription icon{.kind = gauge::iconKind, .resourceId = 106, .positionX = 2, .positionY = 2};
    icon.pictures = {106, 109};
    icon.shownPicture = 109;
    host::ElementDescription sprite{.kind = gauge::spriteKind, .resourceId = 103, .positionX = 20};
    sprite.pictures = {103, 106};
    sprite.shownPicture = 103;
    sprite.shiftX = 1.5;
    sprite.rotation = 10;
    sprite.textureScaleX = 1;
    sprite.textureScaleY = 1;
    host::ElementDescription text{.kind = gauge::stringKind, .positionX = 1, .positionY = 20};
    text.text = "12";
    text.foregroundColour = 0x00FFFFFF;
    text.fontFace = "Arial";
    text.fontWeight = 400;
    text.boxWidth = 30;
    text.boxHeight = 10;
    text.characterCount = 8;
    text.formatFlags = 0x25;
    frame.elements = {background, needle, icon, sprite, text};
    // Indices into elements, strictly rising, as checkWithinLimits demands.
    frame.drawn = {0, 1, 2, 3, 4};
    frame.mouseAreas = {{gauge::mouseParent, 0, 0, 32, 32},
                        {gauge::mouseChild, 4, 4, 8, 8},
                        {gauge::mouseParentEnd, 0, 0, 0, 0}};
    frame.warnings = {"a warning"};
    return frame;
}

// Puts the choosing byte in front of the encoded bytes, the layout LLVMFuzzerTestOneInput takes
// apart. A failed open leaves the stream in error, so the one check at the end catches that too.
void writeSeed(const std::string& path, std::uint8_t reader, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.put(static_cast<char>(reader));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) fail("cannot write the seed " + path);
}

void checkWithinLimits(const host::FrameDescription& frame) {
    const host::FrameLimits& fixed = limits();
    // Has to come before the loop, which would otherwise index textRooms past its end.
    if (frame.elements.size() > fixed.elements)
        fail("accepted " + std::to_string(frame.elements.size()) + " elements");
    for (std::size_t i = 0; i < frame.elements.size(); ++i) {
        const host::ElementDescription& element = frame.elements[i];
        if (element.text.size() > fixed.textRooms[i]) fail("accepted a text past its room");
        if (element.fontFace.size() > 32) fail("accepted a font face past 32 bytes");
    }
    // Each index must name an element and exceed the one before it, so duplicates fail as well: 0,
    // 2, 2 stops at the third entry.
    for (std::size_t i = 0; i < frame.drawn.size(); ++i)
        if (frame.drawn[i] >= frame.elements.size() || (i > 0 && frame.drawn[i] <= frame.drawn[i - 1]))
            fail("accepted drawn elements out of tree order");
    if (frame.mouseAreas.size() > fixed.mouseAreas || frame.warnings.size() > fixed.warnings)
        fail("accepted more mouse areas or warnings than allowed");
}

void checkDrawn(const host::FrameDescription& frame) {
    // A new renderer for each frame, so that a result depends on this input alone and a crash can
    // be replayed from it.
    host::Renderer renderer;
    renderer.usePictures(pictures());
    renderer.draw(frame);
    if (renderer.canvas().width() != frame.backgroundWidth ||
        renderer.canvas().height() != frame.backgroundHeight)
        fail("the canvas is not the background's size");
}

void checkFrame(const host::FrameDescription& frame, std::span<const std::uint8_t> bytes) {
    checkWithinLimits(frame);
    const std::vector<std::uint8_t> again = host::encodeFrame(frame);
    // Given both ends of both ranges, std::equal compares the lengths too, so bytes the reader
    // accepted but left unread also fail here.
    if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()))
        fail("an accepted frame does not write back to the bytes read");
    checkDrawn(frame);
}

// A delta onto no frame yet and onto one told before: what it leaves is
// within the limits, draws, and is told again alike from scratch.
void checkDelta(std::span<const std::uint8_t> bytes) {
    for (const bool fresh : {true, false}) {
        host::FrameDescription frame = fresh ? host::FrameDescription{} : seedFrame();
        // A result that tests true is a refusal; the frame is then dropped unchecked, whatever the
        // delta had changed in it.
        if (host::applyFrameDelta(bytes, limits(), frame)) continue;
        ++totals.deltas;
        checkWithinLimits(frame);
        // A new writer has told no frame before, so its delta must carry all that an empty frame
        // needs to become this one. The two are then compared by their encoded bytes.
        const std::vector<std::uint8_t> whole = host::FrameDeltaWriter().encode(frame);
        host::FrameDescription again;
        if (host::applyFrameDelta(whole, limits(), again) || host::encodeFrame(again) != host::encodeFrame(frame))
            fail("a frame a delta left is not told again alike");
        checkDrawn(frame);
    }
}

void checkPictures(const host::PictureSet& set, std::span<const std::uint8_t> bytes) {
    std::uint64_t pixels = 0;
    for (const host::Picture& held : set.pictures) {
        // The signs are tested first because the product alone would not show them: -4 x -4 also
        // gives 16.
        if (held.width < 1 || held.height < 1 ||
            held.pixels.size() != static_cast<std::size_t>(held.width) * held.height)
            fail("accepted a picture of " + std::to_string(held.width) + " x " + std::to_string(held.height) +
                 " holding " + std::to_string(held.pixels.size()) + " pixels");
        pixels += held.pixels.size();
    }
    if (pixels > pixelLimit) fail("accepted " + std::to_string(pixels) + " pixels");
    const std::vector<std::uint8_t> again = host::encodePictures(set);
    if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()))
        fail("an accepted picture set does not write back to the bytes read");
}

}  // namespace

// Runs once, before any input. When seeds are asked for it exits before printTotals is registered,
// so that run prints no totals.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = std::getenv("FUZZ_DESCRIPTION_SEEDS")) {
        writeSeed(std::string(folder) + "/frame", 0, host::encodeFrame(seedFrame()));
        writeSeed(std::string(folder) + "/pictures", 1, host::encodePictures(pictures()));
        // The leading bytes 0, 1 and 2 send the seeds to the frame, picture and delta branches in
        // turn.
        writeSeed(std::string(folder) + "/delta", 2, host::FrameDeltaWriter().encode(seedFrame()));
        std::exit(0);
    }
    std::atexit(printTotals);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ++totals.inputs;
    // Without a first byte there is nothing to choose by, and size - 1 would wrap around to a huge
    // length.
    if (size == 0) return 0;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    // The remainder by 3 chooses: 0 a frame, 1 a picture set, 2 a delta. A first byte of 7 thus
    // reads pictures, and any byte value leads to some reader.
    if (data[0] % 3 == 2) {
        checkDelta(bytes);
    } else if (data[0] % 3 == 0) {
        // The reader returns either the frame or an error text; a refusal must say why, so an
        // empty text counts as a failure.
        const auto read = host::readFrame(bytes, limits());
        if (const auto* frame = std::get_if<host::FrameDescription>(&read)) {
            ++totals.frames;
            checkFrame(*frame, bytes);
        } else if (std::get<std::string>(read).empty()) {
            fail("a refused frame without an error text");
        }
    } else {
        const auto read = host::readPictures(bytes, {.pixels = pixelLimit});
        if (const auto* set = std::get_if<host::PictureSet>(&read)) {
            ++totals.pictureSets;
            checkPictures(*set, bytes);
        } else if (std::get<std::string>(read).empty()) {
            fail("a refused picture set without an error text");
        }
    }
    return 0;
}
