// The module server's commands as both sides read them off one table.
#include "server_protocol.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace gaugeview::server {
namespace {

TEST(ServerProtocol, EachCommandHasOneRowFoundByItsByte) {
    const Command every[] = {Command::load, Command::frames, Command::scenario, Command::play,
                             Command::dump, Command::quit,   Command::replay};
    // Equal sizes, together with the lookup of each command below, leave no room in the table for
    // a row that this list does not name. A new command has to be added to the list too.
    ASSERT_EQ(std::size(commands), std::size(every));
    std::set<std::string> names;
    for (const Command command : every) {
        // This overload takes a raw byte and returns a pointer, null for an unknown byte, so the
        // ASSERT must come before the row is read.
        const CommandForm* form = formOf(static_cast<std::uint8_t>(command));
        ASSERT_NE(form, nullptr) << static_cast<int>(command);
        EXPECT_EQ(form->command, command);
        EXPECT_TRUE(names.insert(form->name).second) << form->name << " names two commands";
    }
}

TEST(ServerProtocol, AByteThatIsNoCommandHasNoRow) {
    // The bytes are held as int so that a failure prints a number, not a character.
    for (const int byte : {0, 8, 255}) EXPECT_EQ(formOf(static_cast<std::uint8_t>(byte)), nullptr) << byte;
}

// Answers are shared: frames and play both yield a frame, scenario and quit both yield done. The
// table is therefore checked pair by pair, not for distinct answers. Given a Command, formOf
// returns the row itself, with no null to test.
TEST(ServerProtocol, EachCommandIsAnsweredByItsOwnKind) {
    const struct {
        Command command;
        const char* name;
        Answer answer;
    } cases[] = {
        {Command::load, "load", Answer::loaded},       {Command::frames, "frames", Answer::frame},
        {Command::replay, "replay", Answer::replayed}, {Command::scenario, "scenario", Answer::done},
        {Command::play, "play", Answer::frame},        {Command::dump, "dump", Answer::text},
        {Command::quit, "quit", Answer::done},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(formOf(c.command).name, c.name);
        EXPECT_EQ(formOf(c.command).answer, c.answer) << c.name;
    }
}

}  // namespace
}  // namespace gaugeview::server
