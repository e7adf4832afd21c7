// gaugeview's --help laid out as it always was: the synopsis, what the
// program does, then each option a line "  NAME VALUE" with its description
// from the 22nd column on, group after group, then the footer.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <utility>

namespace gaugeview {

class UsageFormatter : public CLI::Formatter {
public:
    explicit UsageFormatter(std::string synopsis) : synopsis_(std::move(synopsis)) {}

    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override;
    std::string make_option(const CLI::Option* option, bool positional) const override;

private:
    std::string synopsis_;
};

}  // namespace gaugeview
