// Damaged wire bytes of the fixture's frame and pictures: each ends in an
// error that names what was wrong, never in a description beyond the
// limits the load declared.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "frame/records.h"
#include "host/description/describe_panel.h"
#include "host/description/description_wire.h"
#include "host/panel/panel.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The fixture after a frame, with a text and its mouse areas.
struct FixtureFrame {
    // The order matters: the variable is set after the panel starts and before the frame runs, so
    // the described frame already shows the text, and the limits and pictures come from the same
    // started panel.
    FixtureFrame() : panel(MODULE_FIXTURE) {
        panel.start();
        panel.variables().setDouble(67, 123);
        panel.runFrame();
        frame = host::describeFrame(panel);
        limits = host::frameLimitsOf(panel);
        pictures = host::describePictures(panel);
    }
    // Gives an index into the elements, which also indexes the limits' text rooms. With no string
    // element it returns 0, the background's index, so the text rows of the table count on the
    // fixture holding one.
    std::size_t firstString() const {
        for (std::size_t i = 0; i < frame.elements.size(); ++i)
            if (frame.elements[i].kind == gauge::stringKind) return i;
        return 0;
    }
    host::Panel panel;
    host::FrameDescription frame;
    host::FrameLimits limits;
    host::PictureSet pictures;
};

// Writes the lowest byte first, as the wire form does. 1ull << 63 becomes seven zero bytes and
// then 0x80. Access goes through at(), so an offset beyond the bytes throws instead of writing
// outside them.
void putU64(Bytes& bytes, std::size_t at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

// The same for four bytes: 10000 is 0x2710 and is written as 10 27 00 00.
void putU32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

// Where the wire form puts things: the header, the background, the count.
constexpr std::size_t versionAt = 4, widthAt = 8, elementCountAt = 16, firstElementAt = 24;
// The background's shown-picture flag: after its seven words, its picture
// count and its one picture id.
constexpr std::size_t backgroundShownFlagAt = firstElementAt + 7 * 4 + 8 + 4;
// The count follows eight bytes of header and takes eight itself, so the first picture begins at
// 16. Its four-byte id comes first, which puts its width at 20 and its height at 28.
constexpr std::size_t pictureCountAt = 8, firstWidthAt = 16 + 4;

// Changes the description before it is written or the limits, or the bytes after.
using Described = std::function<void(FixtureFrame&)>;
using Written = std::function<void(Bytes&)>;
// One row of the table. The first function works on the fixture before encoding, the second on the
// encoded bytes, and either may be null. The error is only a part of the expected message, so a
// row can leave out numbers that depend on the fixture.
struct FrameDamage {
    const char* name;
    Described described;
    Written written;
    const char* error;
};

// Messages count elements from 1 while the code indexes from 0, so damage to elements[1] is
// reported as element 2. Entries of the drawn list are reported as they stand: with 9 elements the
// valid ones are 0 to 8, and 9 is the first one beyond. The expected 9 and 8 are tied to the
// fixture's element count and change with it. In the zero-byte text, an octal escape ends after
// three digits, so "\0002" is a zero byte and then the character 2.
const FrameDamage frameDamages[] = {
    {"wrong magic", nullptr, [](Bytes& b) { b[0] ^= 0xFF; }, "the bytes are no frame description"},
    {"other version", nullptr, [](Bytes& b) { putU32(b, versionAt, 2); }, "version 2, not 1"},
    {"empty", nullptr, [](Bytes& b) { b.clear(); }, "cut short in the magic number"},
    {"a byte after the end", nullptr, [](Bytes& b) { b.push_back(0); }, "1 bytes follow the end"},
    {"background wider than loaded", nullptr, [](Bytes& b) { putU32(b, widthAt, 10000); },
     "the background's width is 10000"},
    {"element count of 2^63", nullptr, [](Bytes& b) { putU64(b, elementCountAt, 1ull << 63); },
     "the element count is 9223372036854775808, more than the 9 allowed"},
    {"more elements than loaded", [](FixtureFrame& f) { f.limits.elements -= 1; }, nullptr,
     "the element count is 9, more than the 8 allowed"},
    {"unknown kind", [](FixtureFrame& f) { f.frame.elements[1].kind = 3; }, nullptr,
     "element 2: the kind 3 is unknown"},
    {"flag neither 0 nor 1", nullptr, [](Bytes& b) { b.at(backgroundShownFlagAt) = 2; },
     "element 1 shown-picture flag is 2"},
    {"picture the load did not declare", [](FixtureFrame& f) { f.frame.elements[0].shownPicture = 7; },
     nullptr, "element 1: shown picture 7 is no picture the load declared"},
    {"more pictures than declared",
     [](FixtureFrame& f) {
         // Repeats an id the load did declare, one time more than there are declared ids, so the
         // count is wrong while each id by itself is acceptable.
         f.frame.elements[0].pictures.assign(f.limits.pictureIds.size() + 1, f.limits.pictureIds[0]);
     },
     nullptr, "element 1 picture count is"},
    {"text longer than its room",
     [](FixtureFrame& f) {
         // One character more than this element's own room, the smallest text that breaks the
         // limit.
         f.frame.elements[f.firstString()].text.assign(f.limits.textRooms[f.firstString()] + 1, 'x');
     },
     nullptr, "text is"},
    {"text with a zero byte",
     [](FixtureFrame& f) { f.frame.elements[f.firstString()].text = std::string("1\0002", 3); }, nullptr,
     "text holds a zero byte"},
    {"font face past its 32 bytes",
     [](FixtureFrame& f) { f.frame.elements[f.firstString()].fontFace.assign(33, 'A'); }, nullptr,
     "font face is 33, more than the 32 allowed"},
    {"drawn element beyond the tree", [](FixtureFrame& f) { f.frame.drawn.back() = 9; }, nullptr,
     "drawn element 9 is beyond the 9 elements"},
    {"drawn out of tree order", [](FixtureFrame& f) { std::swap(f.frame.drawn[0], f.frame.drawn[1]); },
     nullptr, "does not follow"},
    {"unknown mouse-area type", [](FixtureFrame& f) { f.frame.mouseAreas[0].type = 0; }, nullptr,
     "mouse area 1: the type 0 is unknown"},
    {"more mouse areas than allowed", [](FixtureFrame& f) { f.limits.mouseAreas = 0; }, nullptr,
     "the mouse-area count is"},
    {"too many warnings", [](FixtureFrame& f) { f.frame.warnings.assign(f.limits.warnings + 1, "w"); },
     nullptr, "the warning count is"},
    {"warning too long",
     [](FixtureFrame& f) { f.frame.warnings = {std::string(f.limits.warningLength + 1, 'w')}; }, nullptr,
     "a warning is"},
};

// Holds no state: each case builds its own fixture, so one row's damage cannot reach the next.
class DamagedFrame : public testing::TestWithParam<FrameDamage> {};

TEST_P(DamagedFrame, EndsInItsError) {
    FixtureFrame fixture;
    // A null entry of the table makes an empty std::function, and calling that would throw, hence
    // the check. This step must come before encoding, because changes to the description show only
    // in bytes written afterwards. Changes to the limits take effect when the frame is read.
    if (GetParam().described) GetParam().described(fixture);
    Bytes bytes = host::encodeFrame(fixture.frame);
    if (GetParam().written) GetParam().written(bytes);
    const auto read = host::readFrame(bytes, fixture.limits);
    // Has to stop the test here, since std::get below throws when the variant holds a frame.
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << "read as a frame";
    EXPECT_NE(std::get<std::string>(read).find(GetParam().error), std::string::npos)
        << std::get<std::string>(read);
}

// The last argument names each case. GoogleTest accepts only letters, digits and underscores there
// and wants each name once, so two rows must still differ after the replacement.
INSTANTIATE_TEST_SUITE_P(Table, DamagedFrame, testing::ValuesIn(frameDamages),
                         [](const testing::TestParamInfo<FrameDamage>& damage) {
                             // "element count of 2^63" becomes "element_count_of_2_63". The cast
                             // to unsigned char is needed because isalnum is undefined for
                             // negative values other than EOF.
                             std::string name = damage.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// Every cut of a well-formed frame is short of something.
TEST(DamagedFrames, EveryCutIsShort) {
    FixtureFrame fixture;
    const Bytes bytes = host::encodeFrame(fixture.frame);
    // Runs from 0, no bytes at all, to one byte less than the whole. The full length is left out
    // because it would read as a frame.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        // The span only views the start of the full vector, so the reader learns of the cut from
        // the length alone.
        const auto read = host::readFrame(std::span(bytes.data(), length), fixture.limits);
        ASSERT_TRUE(std::holds_alternative<std::string>(read)) << "cut at " << length;
        ASSERT_NE(std::get<std::string>(read).find("cut short"), std::string::npos)
            << "cut at " << length << ": " << std::get<std::string>(read);
    }
}

// Unlike a frame's damage this is a single function that gets the encoded bytes and the limits
// together. It is called without a check, so no row may leave it null.
struct PictureDamage {
    const char* name;
    std::function<void(Bytes&, host::PictureLimits&)> damage;
    const char* error;
};

// Each row starts from bytes that have just been read successfully, under a limit equal to the
// exact number of pixels held. That is why taking 1 from the limit is enough to be refused.
const PictureDamage pictureDamages[] = {
    {"wrong magic", [](Bytes& b, host::PictureLimits&) { b[1] ^= 0xFF; }, "the bytes are no picture set"},
    {"fewer pixels allowed than held", [](Bytes&, host::PictureLimits& l) { l.pixels -= 1; }, "more than"},
    {"picture count of 2^64-1", [](Bytes& b, host::PictureLimits&) { putU64(b, pictureCountAt, ~0ull); },
     "the picture count is 18446744073709551615, more than"},
    {"width 0", [](Bytes& b, host::PictureLimits&) { putU64(b, firstWidthAt, 0); },
     "picture 1: the width is 0"},
    {"sides whose product wraps",
     [](Bytes& b, host::PictureLimits& l) {
         // Lifts the pixel limit out of the way. 2^32 times 2^32 is 2^64, which wraps to 0 in 64
         // bits and would pass any limit on the product, so the width has to be refused by itself
         // before multiplying.
         l.pixels = ~0ull;
         putU64(b, firstWidthAt, 1ull << 32);
         putU64(b, firstWidthAt + 8, 1ull << 32);
     },
     "picture 1 width is 4294967296, more than the 2147483647 allowed"},
    {"pixels cut short", [](Bytes& b, host::PictureLimits&) { b.resize(b.size() - 1); },
     "cut short in picture"},
    {"ids out of order",
     [](Bytes& b, host::PictureLimits&) {
         // The second picture's id, after the first's header, palette and pixels.
         std::uint64_t width = 0, height = 0;
         // Copied with memcpy because offset 20 is not a multiple of 8. The copy takes the host's
         // byte order, so it gives the right sides only on a little-endian machine.
         std::memcpy(&width, &b[firstWidthAt], 8);
         std::memcpy(&height, &b[firstWidthAt + 8], 8);
         // Past the two sides (16 bytes), the palette (768) and one byte a pixel. For a first
         // picture of 10 by 10 that is 20 + 16 + 768 + 100 = 904. An id of 0 can follow no other,
         // since ids are unsigned and must rise. The fixture needs a second picture for this.
         putU32(b, firstWidthAt + 16 + 768 + width * height, 0);
     },
     "picture 2: the id 0 does not follow"},
};

class DamagedPictures : public testing::TestWithParam<PictureDamage> {};

TEST_P(DamagedPictures, EndInTheirError) {
    FixtureFrame fixture;
    Bytes bytes = host::encodePictures(fixture.pictures);
    host::PictureLimits limits{.pixels = 0};
    // Sums the pixels of all pictures, so the limit has no slack.
    for (const host::Picture& picture : fixture.pictures.pictures) limits.pixels += picture.pixels.size();
    // Shows that the untouched bytes read well under these limits, so the error after the damage
    // comes from the damage.
    ASSERT_TRUE(std::holds_alternative<host::PictureSet>(host::readPictures(bytes, limits)));
    GetParam().damage(bytes, limits);
    const auto read = host::readPictures(bytes, limits);
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << "read as pictures";
    EXPECT_NE(std::get<std::string>(read).find(GetParam().error), std::string::npos)
        << std::get<std::string>(read);
}

// Names are made as for the frames: "picture count of 2^64-1" becomes "picture_count_of_2_64_1".
INSTANTIATE_TEST_SUITE_P(Table, DamagedPictures, testing::ValuesIn(pictureDamages),
                         [](const testing::TestParamInfo<PictureDamage>& damage) {
                             std::string name = damage.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
