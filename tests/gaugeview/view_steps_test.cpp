// What the one-shot view takes for an answer from its module's process:
// only the bytes of one, whole, and nothing past it.
#include "view_steps.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Copies by the string's length, not up to a zero byte, so the zeros inside the cases below
// survive.
std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

TEST(ViewAnswer, ReadsBackAsWrittenAndRefusesWhatIsNoAnswer) {
    const gaugeview::ViewAnswer written{true, "Lissend"};
    const gaugeview::ViewAnswer read = gaugeview::answerFrom(gaugeview::answerBytes(written));
    EXPECT_TRUE(read.done);
    EXPECT_EQ(read.gaugeName, "Lissend");
    // An answer left at its defaults is not done, and has to come back that way.
    EXPECT_FALSE(gaugeview::answerFrom(gaugeview::answerBytes({})).done);

    struct Damaged {
        std::string bytes;
        std::string says;
    };
    // An answer is the byte 'D', a four-byte length with its lowest byte first, then the text. The
    // third case announces 5 bytes and brings 2, so 3 are missing; four bytes of 0xff read as -1.
    // The explicit sizes are needed because a plain literal would end at its first zero.
    const Damaged cases[] = {
        {"", "bytes that end 1 byte before what they announce"},
        {"X", "an answer that begins with byte 88"},
        {std::string("D\x05\0\0\0ab", 7), "bytes that end 3 bytes before what they announce"},
        {std::string("D\xff\xff\xff\xff", 5), "a text of -1 bytes"},
        {std::string("D\0\0\0\0x", 6), "bytes past the end of an answer"},
    };
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.says);
        try {
            gaugeview::answerFrom(bytesOf(c.bytes));
            ADD_FAILURE() << "taken for an answer";
        } catch (const std::runtime_error& error) {
            // Here the whole message must match, not just a part, so the byte counts are checked
            // too.
            EXPECT_EQ(error.what(), c.says);
        }
    }
}

}  // namespace
