// gaugeview's command line read into its options, and refused with a
// message that says what to change.
#include "view_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gaugeview {
namespace {

// Options that collect, such as --set and --click, keep all their values in the order given, while
// a repeated single one, such as --scale, keeps the last. The values "-3,4" and "-" also show that
// a leading dash does not turn a value into an option.
TEST(ViewOptions, EachOccurrenceOfAnOptionIsReadInTurn) {
    const ViewOptions options =
        parseOptions({"A.so", "--set", "heading=90", "--click", "-3,4", "--set", "altitude=nan", "--click",
                      "5,-6", "--scale", "2", "--scale", "4", "-o", "-", "--dump"});
    EXPECT_EQ(options.module, "A.so");
    ASSERT_EQ(options.settings.size(), 2u);
    // The expected token comes from parsing the same name again, so the test does not depend on
    // the token's number.
    EXPECT_EQ(options.settings[1].target.token, parseSetting("altitude=1").target.token);
    EXPECT_EQ(options.clicks, (std::vector<std::pair<int, int>>{{-3, 4}, {5, -6}}));
    EXPECT_EQ(options.scale, 4);  // the last given
    // Tells a scale that was asked for from the default, which the number alone cannot do.
    EXPECT_TRUE(options.scaleGiven);
    EXPECT_EQ(options.output, "-");
    EXPECT_TRUE(options.dump);
}

// A word that is neither an option nor an option's value is a module wherever it stands: the first
// goes to module, later ones to moreModules. "B.gau" comes after --serve and is still not taken as
// its value.
TEST(ViewOptions, TheBenchTakesSeveralModulesAndItsOwnOptions) {
    const ViewOptions options = parseOptions(
        {"A.so", "--serve", "B.gau", "--port", "0", "--listen", "::1", "--keep-dir", "kept", "--no-build"});
    EXPECT_TRUE(options.serve);
    EXPECT_EQ(options.module, "A.so");
    EXPECT_EQ(options.moreModules, std::vector<std::string>{"B.gau"});
    EXPECT_EQ(options.port, 0);
    EXPECT_EQ(options.listen, "::1");
    EXPECT_EQ(options.keepDir, "kept");
    EXPECT_TRUE(options.noBuild);
    EXPECT_EQ(options.scale, 3);  // the page's own, where --scale gives none
}

// An option that needs a value takes the next word whatever it looks like. In the first line
// "--dump" becomes the output's name and does not ask for a dump.
TEST(ViewOptions, AnOptionsValueMayLookLikeAnOption) {
    EXPECT_EQ(parseOptions({"A.so", "-o", "--dump"}).output, "--dump");
    EXPECT_EQ(parseOptions({"A.so", "--serve", "--build", "-"}).build, "-");
}

// Each argument stands alone on its command line, so the usual demand for a module must be waived
// once a command is seen.
TEST(ViewOptions, EachCommandNeedsNoModule) {
    const struct {
        const char* argument;
        ViewOptions::Command command;
    } cases[] = {
        {"--help", ViewOptions::Command::help},
        {"-h", ViewOptions::Command::help},
        {"--tokens", ViewOptions::Command::tokens},
        {"--print-scenario", ViewOptions::Command::printScenario},
    };
    for (const auto& c : cases) EXPECT_EQ(parseOptions({c.argument}).command, c.command) << c.argument;
}

// Each row is meant to fail for one reason, so the rest of its line is filled in, for instance
// with --dump, to keep another complaint from coming first. The numbers 0, 3601, 51 and 17 lie one
// step outside their ranges. The last row shows that values are checked even beside --help.
TEST(ViewOptions, ACommandLineItCannotFollowSaysWhatToChange) {
    const struct {
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {{"A.so", "--dump", "--frames"}, "--frames needs a value"},
        {{"A.so", "--dump", "-o"}, "-o needs a value"},
        {{"A.so", "--dump", "--frames", "0"}, "--frames takes a whole number from 1 to 100000, not \"0\""},
        {{"A.so", "--dump", "--time-limit", "3601"}, "--time-limit takes a whole number from 1 to 3600"},
        {{"A.so", "--scenario", "default", "--fps", "51", "-o", "x.gif"},
         "--fps takes a whole number from 1 to 50"},
        {{"A.so", "--dump", "--click", "1"}, "--click takes X,Y, not \"1\""},
        {{"A.so", "--dump", "--click", "1,y"}, "--click takes a whole number"},
        {{"A.so", "--dump", "--frobnicate"}, "unknown option --frobnicate (gaugeview --help lists them)"},
        {{"A.so", "--dump", "--", "B.so"}, "unknown option --"},
        {{"A.so", "--dump", "--listen", "::"}, "--listen belongs to --serve"},
        {{"A.so", "--dump", "--no-build"}, "--no-build belongs to --serve"},
        {{"A.so", "--serve", "--keep-dir", ""}, "--keep-dir needs a folder"},
        {{"A.so", "--serve", "--build", " \t"}, "--build takes the command line that builds the modules"},
        {{"A.so", "--serve", "--no-build", "--build", "make"}, "give one"},
        {{"A.so", "--serve", "--dump"}, "leave out --dump"},
        {{"--dump"}, "name a gauge module (gaugeview --help)"},
        {{"A.so", "--scenario", "default", "-o", "x.gif", "--click", "1,1"}, "put clicks in the scenario"},
        {{"A.so", "--dump", "--fps", "5"}, "--fps belongs to --scenario"},
        {{"--help", "--scale", "17"}, "--scale takes a whole number from 1 to 16"},
    };
    for (const auto& c : cases) {
        // A command line that is accepted reaches ADD_FAILURE. Only UsageError is caught, so an
        // exception of another type leaves the test and is reported by the framework as a failure.
        try {
            parseOptions(c.arguments);
            ADD_FAILURE() << "taken: " << c.says;
        } catch (const UsageError& error) {
            // Looks for a part of the message, so that a row can give just the words that matter.
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
        }
    }
}

// Checks presence and order in one pass: each search starts where the previous line was found, so
// a line that moved ahead of its predecessor counts as missing.
TEST(ViewOptions, TheHelpListsEveryOptionInItsGroupUnderTheSynopsis) {
    const std::string help = usageText();
    EXPECT_EQ(help.rfind("usage:\n  gaugeview MODULE.so", 0), 0u) << help;
    // The search starts at the description, behind the synopsis, so that an option named in the
    // synopsis is not mistaken for its row in the list.
    std::size_t last = help.find("Loads a gauge module");
    ASSERT_NE(last, std::string::npos);
    // The picture's options, the scenario's, the bench's; each named once,
    // its description from the 22nd column.
    for (const char* line :
         {"  --set TOKEN=VALUE  a simulator value", "  --click X,Y        a left click",
          "  -o OUT             the picture (PNG)", "                     the scenario's last",
          "  --scenario FILE    play a scenario file", "  --print-scenario   print the built-in",
          "  --serve            the live bench", "  --port N           the bench's port",
          "  --no-build         the bench builds nothing", "\nScenario files: ", "\nToken names:\n"}) {
        const std::size_t at = help.find(line, last);
        EXPECT_NE(at, std::string::npos) << line;
        // After a miss the position stays where it was, so the remaining lines are still checked
        // from the last one found.
        if (at != std::string::npos) last = at;
    }
    EXPECT_EQ(help.find("  --help"), std::string::npos) << "the synopsis names the commands";
    EXPECT_NE(help.find("vertical_speed"), std::string::npos);
}

}  // namespace
}  // namespace gaugeview
