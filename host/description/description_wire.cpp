/*
 * Turns frame descriptions and picture sets into bytes and back, checking on the way in what a
 * drawing will later rely on. Each writer has a reader that takes the same fields in the same
 * order, so the two must change together. An element travels in two halves, a lasting one that
 * starts with its kind and a changing one that is laid out by that kind. Readers measure counts,
 * ids and text lengths against the limits the load declared. Inside, a failed check throws
 * WireError; readFrame and readPictures turn it into a message for the caller.
 */
#include "host/description/description_wire.h"

#include <algorithm>
#include <climits>

#include "frame/records.h"
#include "host/description/wire_bytes.h"

namespace host {
namespace {

constexpr std::uint32_t frameMagic = 0x4D524647;     // "GFRM"
constexpr std::uint32_t picturesMagic = 0x43495047;  // "GPIC"
// expectHeader accepts exactly this number, so a change to the order or width of any field calls
// for a new one, or old bytes would be read as the wrong fields.
constexpr std::uint32_t wireVersion = 1;
constexpr std::size_t fontFaceBytes = sizeof(gauge::StringElement::fontFace);

// The fewest bytes each listed item takes on the wire.
constexpr std::size_t elementBytes = 7 * 4 + 8 + 1;
// The element's 37 bytes above are seven 4-byte words (the kind, the resource id, four coordinates
// and the image flags), an 8-byte picture count and the shown-picture flag. Fields that depend on
// the kind are left out, as a static image has none.
constexpr std::size_t drawnBytes = 8;
constexpr std::size_t mouseAreaBytes = 5 * 4;
// An empty warning still takes its 8-byte length.
constexpr std::size_t warningBytes = 8;
constexpr std::size_t pictureIdBytes = 4;
constexpr std::size_t paletteBytes = 256 * 3;
// 4 + 8 + 8 + 768 = 788 bytes, before any pixel.
constexpr std::size_t pictureBytes = 4 + 8 + 8 + paletteBytes;

}  // namespace

// The kind goes first because the reader picks the closing fields by it. The order here is that of
// readElementLasting.
void writeElementLasting(WireWriter& out, const ElementDescription& element) {
    out.i32(element.kind);
    out.i32(element.resourceId);
    out.i32(element.positionX);
    out.i32(element.positionY);
    out.i32(element.offsetX);
    out.i32(element.offsetY);
    out.size(element.pictures.size());
    for (const std::int32_t id : element.pictures) out.i32(id);
    switch (element.kind) {
        case gauge::needleKind:
            out.i32(element.needlePointX);
            out.i32(element.needlePointY);
            break;
        case gauge::spriteKind:
            out.f64(element.textureScaleX);
            out.f64(element.textureScaleY);
            out.i32(element.textureCentreX);
            out.i32(element.textureCentreY);
            break;
        case gauge::stringKind:
            out.text(element.fontFace);
            out.i32(element.fontWeight);
            out.i32(element.boxWidth);
            out.i32(element.boxHeight);
            out.i32(element.characterCount);
            out.u32(element.formatFlags);
            break;
        default:
            break;
    }
}

// Carries no kind: whoever reads this half needs the element's kind from a lasting half read
// before.
void writeElementChanging(WireWriter& out, const ElementDescription& element) {
    out.u32(element.imageFlags);
    // The flag tells the reader whether an id follows, so no id has to stand for "no picture".
    out.u8(element.shownPicture ? 1 : 0);
    if (element.shownPicture) out.i32(*element.shownPicture);
    switch (element.kind) {
        case gauge::needleKind:
            out.f64(element.angle);
            break;
        case gauge::spriteKind:
            out.f64(element.shiftX);
            out.f64(element.shiftY);
            out.f64(element.rotation);
            break;
        case gauge::stringKind:
            out.text(element.text);
            out.u32(element.foregroundColour);
            out.u32(element.backgroundColour);
            out.u32(element.highlightColour);
            break;
        default:
            break;
    }
}

// Lasting half first, since the changing half cannot be read without the kind.
void writeElement(WireWriter& out, const ElementDescription& element) {
    writeElementLasting(out, element);
    writeElementChanging(out, element);
}

namespace {

// The magic number is tested before the version, so that bytes of another sort are reported as
// such and not as a wrong version.
void expectHeader(WireReader& in, std::uint32_t magic, const char* what) {
    if (in.u32("the magic number") != magic)
        throw WireError(std::string("the bytes are no ") + what + " (wrong magic number)");
    const std::uint32_t version = in.u32("the version");
    if (version != wireVersion)
        throw WireError(std::string("the ") + what + " is of version " + std::to_string(version) + ", not " +
                        std::to_string(wireVersion));
}

// The binary search needs limits.pictureIds in ascending order, as describePictures and
// pictureIdsOf produce them; in an unsorted list a declared id could be missed.
std::int32_t readPictureId(WireReader& in, const FrameLimits& limits, const char* what) {
    const std::int32_t id = in.i32(what);
    if (!std::binary_search(limits.pictureIds.begin(), limits.pictureIds.end(), id))
        in.fail(std::string(what) + " " + std::to_string(id) + " is no picture the load declared");
    return id;
}

bool knownKind(std::int32_t kind) {
    return kind == gauge::staticImageKind || kind == gauge::needleKind || kind == gauge::stringKind ||
           kind == gauge::iconKind || kind == gauge::spriteKind;
}

void readElementLasting(WireReader& in, const FrameLimits& limits, ElementDescription& element) {
    element.kind = in.i32("kind");
    // Refused at once: an unknown kind has no known closing fields, so everything after it would
    // be read from the wrong place.
    if (!knownKind(element.kind)) in.fail("the kind " + std::to_string(element.kind) + " is unknown");
    element.resourceId = in.i32("resource id");
    element.positionX = in.i32("position");
    element.positionY = in.i32("position");
    element.offsetX = in.i32("offset");
    element.offsetY = in.i32("offset");
    // An element may list no more pictures than the load declared ids. The bound is applied before
    // the reserve, so a corrupt count does not set the size of the allocation.
    const std::size_t pictures = in.size("picture count", limits.pictureIds.size(), pictureIdBytes);
    element.pictures.clear();
    element.pictures.reserve(pictures);
    for (std::size_t k = 0; k < pictures; ++k)
        element.pictures.push_back(readPictureId(in, limits, "picture"));
    switch (element.kind) {
        case gauge::needleKind:
            element.needlePointX = in.i32("needle point");
            element.needlePointY = in.i32("needle point");
            break;
        case gauge::spriteKind:
            in.f64(element.textureScaleX, "texture scale");
            in.f64(element.textureScaleY, "texture scale");
            element.textureCentreX = in.i32("texture centre");
            element.textureCentreY = in.i32("texture centre");
            break;
        case gauge::stringKind:
            // The bound is the whole array, as describeKind can copy a name that fills it without
            // a terminator.
            element.fontFace = in.text("font face", fontFaceBytes);
            element.fontWeight = in.i32("font weight");
            element.boxWidth = in.i32("box width");
            element.boxHeight = in.i32("box height");
            element.characterCount = in.i32("character count");
            element.formatFlags = in.u32("format flags");
            break;
        default:
            break;
    }
}

// Works on an element whose kind is already set and known; it picks the fields by that kind and
// does not check it again.
void readChanging(WireReader& in, const FrameLimits& limits, std::size_t index, ElementDescription& element) {
    element.imageFlags = in.u32("image flags");
    // The element may be one read before, and a picture it showed then must not outlast a flag of
    // 0.
    element.shownPicture.reset();
    if (in.flag("shown-picture flag")) element.shownPicture = readPictureId(in, limits, "shown picture");
    switch (element.kind) {
        case gauge::needleKind:
            in.f64(element.angle, "angle");
            break;
        case gauge::spriteKind:
            in.f64(element.shiftX, "x shift");
            in.f64(element.shiftY, "y shift");
            in.f64(element.rotation, "rotation");
            break;
        case gauge::stringKind:
            // The room comes from the load, by element index. An index beyond the list gets room
            // 0, as does an element that declared no text.
            element.text = in.text("text", index < limits.textRooms.size() ? limits.textRooms[index] : 0);
            element.foregroundColour = in.u32("foreground colour");
            element.backgroundColour = in.u32("background colour");
            element.highlightColour = in.u32("highlight colour");
            break;
        default:
            break;
    }
}

}  // namespace

// For an element whose lasting half is already in place; those fields are left as they are. Errors
// name elements from 1, so index 0 is reported as "element 1".
void readElementChanging(WireReader& in, const FrameLimits& limits, std::size_t index,
                         ElementDescription& element) {
    in.setPlace("element " + std::to_string(index + 1));
    readChanging(in, limits, index, element);
    in.setPlace({});
}

void readElement(WireReader& in, const FrameLimits& limits, std::size_t index, ElementDescription& element) {
    in.setPlace("element " + std::to_string(index + 1));
    readElementLasting(in, limits, element);
    readChanging(in, limits, index, element);
    in.setPlace({});
}

namespace {

// The declared side is an upper bound, not the one value allowed: with a limit of 119, sides 1 to
// 119 pass, while 0 and 120 are refused. The target is written after the check, so a refused value
// does not reach it.
void readSide(WireReader& in, const char* what, std::int32_t limit, std::int32_t& side) {
    const std::int32_t value = in.i32(what);
    if (value < 1 || value > limit)
        throw WireError(std::string(what) + " is " + std::to_string(value) + ", not within 1 to the " +
                        std::to_string(limit) + " the load declared");
    side = value;
}

}  // namespace

// frame.elements must have its final size before the call, since the drawn indices are checked
// against it. The drawn list and the warnings are appended to, so both must come in empty.
void readFrameRest(WireReader& in, const FrameLimits& limits, FrameDescription& frame) {
    const std::size_t drawn = in.size("the drawn count", frame.elements.size(), drawnBytes);
    frame.drawn.reserve(drawn);
    for (std::size_t i = 0; i < drawn; ++i) {
        const std::uint64_t index = in.u64("a drawn element");
        if (index >= frame.elements.size())
            throw WireError("drawn element " + std::to_string(index) + " is beyond the " +
                            std::to_string(frame.elements.size()) + " elements");
        // Strictly ascending: 0, 2, 5 passes, while 0, 2, 2 and 0, 5, 2 are refused. This also
        // keeps an element from being drawn twice in one frame.
        if (!frame.drawn.empty() && index <= frame.drawn.back())
            throw WireError("drawn element " + std::to_string(index) + " does not follow " +
                            std::to_string(frame.drawn.back()) + " in tree order");
        frame.drawn.push_back(static_cast<std::size_t>(index));
    }

    const std::size_t areas = in.size("the mouse-area count", limits.mouseAreas, mouseAreaBytes);
    frame.mouseAreas.resize(areas);
    for (std::size_t i = 0; i < areas; ++i) {
        MouseAreaDescription& area = frame.mouseAreas[i];
        in.setPlace("mouse area " + std::to_string(i + 1));
        area.type = in.i32("type");
        // The end mark of the module's own list is refused here too: on the wire the count ends
        // the list, and describeDrawing does not copy the mark.
        if (area.type != gauge::mouseParent && area.type != gauge::mouseChild &&
            area.type != gauge::mouseParentEnd)
            in.fail("the type " + std::to_string(area.type) + " is unknown");
        area.boxX = in.i32("box");
        area.boxY = in.i32("box");
        area.boxWidth = in.i32("box");
        area.boxHeight = in.i32("box");
    }
    // Without this, an error in the warnings would be blamed on the last mouse area.
    in.setPlace({});

    const std::size_t warnings = in.size("the warning count", limits.warnings, warningBytes);
    frame.warnings.reserve(warnings);
    for (std::size_t i = 0; i < warnings; ++i)
        frame.warnings.push_back(in.text("a warning", limits.warningLength));
}

namespace {

// The order is fixed by the format: the elements have to be read before the rest, which refers to
// them by index.
FrameDescription readFrameFrom(WireReader& in, const FrameLimits& limits) {
    expectHeader(in, frameMagic, "frame description");
    FrameDescription frame;
    readSide(in, "the background's width", limits.backgroundWidth, frame.backgroundWidth);
    readSide(in, "the background's height", limits.backgroundHeight, frame.backgroundHeight);

    // The count is bounded before the resize, which creates all the elements at once.
    const std::size_t elements = in.size("the element count", limits.elements, elementBytes);
    frame.elements.resize(elements);
    for (std::size_t i = 0; i < elements; ++i) readElement(in, limits, i, frame.elements[i]);

    readFrameRest(in, limits, frame);
    // Bytes left over mean that writer and reader disagree on the layout, so the frame is refused
    // even though each field was read.
    in.expectEnd("the frame description");
    return frame;
}

PictureSet readPicturesFrom(WireReader& in, const PictureLimits& limits) {
    expectHeader(in, picturesMagic, "picture set");
    // One budget of pixels for the whole set: each picture takes its share, and later ones must
    // fit in what is left.
    std::uint64_t budget = limits.pixels;
    // Each picture has at least one pixel, so a set cannot hold more pictures than the budget has
    // pixels.
    const std::size_t count = in.size("the picture count", budget, pictureBytes);
    PictureSet set;
    set.pictures.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        in.setPlace("picture " + std::to_string(i + 1));
        Picture picture;
        picture.id = in.i32("id");
        // Strictly ascending ids rule out duplicates and give pictureIdsOf the sorted list that
        // readPictureId searches.
        if (!set.pictures.empty() && picture.id <= set.pictures.back().id)
            in.fail("the id " + std::to_string(picture.id) + " does not follow " +
                    std::to_string(set.pictures.back().id));
        // The cap at INT_MAX lets both sides be cast to int below. With the budget used up the
        // limit is 0, and a further picture fails on its width.
        const std::uint64_t sideLimit = std::min<std::uint64_t>(budget, INT_MAX);
        const std::size_t width = in.size("width", sideLimit);
        // Has to come before the height is read, whose limit divides by the width.
        if (width == 0) in.fail("the width is 0");
        // Dividing the limit avoids a product that could overflow. With 1000 pixels left and a
        // width of 30, the height may be at most 33, and 30 * 33 = 990 fits.
        const std::size_t height = in.size("height", std::min<std::uint64_t>(sideLimit / width, INT_MAX));
        if (height == 0) in.fail("the height is 0");
        // Cannot fall below 0, as the height's limit kept the product within the budget. In the
        // example above 10 pixels remain for the next pictures.
        budget -= static_cast<std::uint64_t>(width) * height;
        picture.width = static_cast<int>(width);
        picture.height = static_cast<int>(height);
        const auto palette = in.bytes(paletteBytes, "palette");
        // Three bytes per colour in the order red, green, blue: colour 2 is taken from bytes 6, 7
        // and 8.
        for (std::size_t c = 0; c < 256; ++c)
            picture.palette[c] = Colour{palette[3 * c], palette[3 * c + 1], palette[3 * c + 2]};
        // One byte per pixel, an index into the 256 colours, so no value of it can point outside
        // the palette.
        const auto pixels = in.bytes(width * height, "pixels");
        picture.pixels.assign(pixels.begin(), pixels.end());
        set.pictures.push_back(std::move(picture));
    }
    in.setPlace({});
    in.expectEnd("the picture set");
    return set;
}

}  // namespace

// Keeps the order of the set. The result is fit for FrameLimits when the set is ascending, as one
// from describePictures or readPictures is.
std::vector<std::int32_t> pictureIdsOf(const PictureSet& pictures) {
    std::vector<std::int32_t> ids;
    ids.reserve(pictures.pictures.size());
    for (const Picture& picture : pictures.pictures) ids.push_back(picture.id);
    return ids;
}

// Drawn indices, mouse areas, then warnings, each list led by its count, as readFrameRest takes
// them.
void writeFrameRest(WireWriter& out, const FrameDescription& frame) {
    out.size(frame.drawn.size());
    for (const std::size_t index : frame.drawn) out.u64(index);
    out.size(frame.mouseAreas.size());
    for (const MouseAreaDescription& area : frame.mouseAreas) {
        out.i32(area.type);
        out.i32(area.boxX);
        out.i32(area.boxY);
        out.i32(area.boxWidth);
        out.i32(area.boxHeight);
    }
    out.size(frame.warnings.size());
    for (const std::string& warning : frame.warnings) out.text(warning);
}

// Checks nothing itself: a frame beyond the limits is encoded all the same and refused by
// readFrame.
std::vector<std::uint8_t> encodeFrame(const FrameDescription& frame) {
    WireWriter out;
    out.u32(frameMagic);
    out.u32(wireVersion);
    out.i32(frame.backgroundWidth);
    out.i32(frame.backgroundHeight);
    out.size(frame.elements.size());
    for (const ElementDescription& element : frame.elements) writeElement(out, element);
    writeFrameRest(out, frame);
    return out.take();
}

std::vector<std::uint8_t> encodePictures(const PictureSet& pictures) {
    WireWriter out;
    out.u32(picturesMagic);
    out.u32(wireVersion);
    out.size(pictures.pictures.size());
    for (const Picture& picture : pictures.pictures) {
        out.i32(picture.id);
        out.size(static_cast<std::size_t>(picture.width));
        out.size(static_cast<std::size_t>(picture.height));
        for (const Colour& colour : picture.palette) {
            out.u8(colour.r);
            out.u8(colour.g);
            out.u8(colour.b);
        }
        // The pixels go out without a length of their own. The reader takes width * height bytes,
        // so the vector must hold exactly that many, or all that follows is shifted.
        out.bytes(picture.pixels.data(), picture.pixels.size());
    }
    return out.take();
}

std::variant<FrameDescription, std::string> readFrame(std::span<const std::uint8_t> bytes,
                                                      const FrameLimits& limits) {
    // The caller gets either a complete frame or a message, not a half-read frame. Exceptions
    // other than WireError, such as a failed allocation, pass through.
    try {
        WireReader in(bytes);
        return readFrameFrom(in, limits);
    } catch (const WireError& error) {
        return std::string("frame description: ") + error.what();
    }
}

// As with readFrame, one bad picture refuses the whole set, and the message names the set before
// the place and the reason.
std::variant<PictureSet, std::string> readPictures(std::span<const std::uint8_t> bytes,
                                                   const PictureLimits& limits) {
    try {
        WireReader in(bytes);
        return readPicturesFrom(in, limits);
    } catch (const WireError& error) {
        return std::string("picture set: ") + error.what();
    }
}

}  // namespace host
