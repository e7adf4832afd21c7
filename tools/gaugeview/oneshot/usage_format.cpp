#include "usage_format.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace gaugeview {
namespace {

// Where the descriptions begin, past "  " and the padded name.
constexpr std::size_t nameWidth = 19;

// A short name where the option has one ("-o OUT"), else its long one.
std::string shownName(const CLI::Option* option) {
    if (!option->get_snames().empty()) return "-" + option->get_snames().front();
    return "--" + option->get_lnames().front();
}

}  // namespace

std::string UsageFormatter::make_option(const CLI::Option* option, bool) const {
    std::string name = shownName(option);
    if (option->get_type_size() != 0 && !option->get_type_name().empty())
        name += " " + option->get_type_name();
    std::string line = "  " + name;
    line += name.size() < nameWidth ? std::string(nameWidth - name.size(), ' ') : std::string("  ");
    // A description's later lines line up under its first.
    std::istringstream description(option->get_description());
    bool first = true;
    for (std::string part; std::getline(description, part); first = false)
        line += (first ? "" : std::string(2 + nameWidth, ' ')) + part + "\n";
    return line;
}

std::string UsageFormatter::make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const {
    std::string help = synopsis_ + "\n" + app->get_description() + "\n\n";
    // The groups in the order their first option was added; a hidden
    // option (group "") shows only in the synopsis.
    std::vector<std::string> groups;
    for (const CLI::Option* option : app->get_options()) {
        const std::string& group = option->get_group();
        if (!group.empty() && std::find(groups.begin(), groups.end(), group) == groups.end())
            groups.push_back(group);
    }
    for (const std::string& group : groups)
        for (const CLI::Option* option : app->get_options(
                 [&](const CLI::Option* o) { return o->get_group() == group && o->nonpositional(); }))
            help += make_option(option, false);
    return help + "\n" + app->get_footer();
}

}  // namespace gaugeview
