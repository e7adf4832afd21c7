#include "gauge_build_plan.h"

#include <filesystem>
#include <fstream>

namespace gaugeview {
namespace {

namespace fs = std::filesystem;

// What every module compiles in, beside its gauge's own folder.
const char* const sharedSources[] = {"frame", "paint"};

fs::path canonical(const fs::path& path) {
    std::error_code error;
    const fs::path found = fs::weakly_canonical(fs::absolute(path, error), error);
    return error ? path : found;
}

// The source folder a CMake build tree was configured from.
std::optional<fs::path> sourceOfTree(const fs::path& tree) {
    std::ifstream cache(tree / "CMakeCache.txt");
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    for (std::string line; std::getline(cache, line);)
        if (line.compare(0, key.size(), key) == 0) return canonical(line.substr(key.size()));
    return std::nullopt;
}

// Whether the tree's list of modules, "NAME<TAB>FILE<TAB>VIEW" a line, has the module.
bool listsModule(const fs::path& tree, const fs::path& module) {
    std::ifstream list(tree / "gauge_modules.txt");
    for (std::string line; std::getline(list, line);) {
        const auto first = line.find('\t');
        const auto second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos) continue;
        if (canonical(line.substr(first + 1, second - first - 1)) == module) return true;
    }
    return false;
}

bool isFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

}  // namespace

std::optional<GaugeOfModule> gaugeOfModule(const std::string& modulePath) {
    const fs::path module = canonical(modulePath);
    // The build tree holds the module as modules/<gauge>/<Module>.so.
    const fs::path gaugeFolder = module.parent_path();
    const fs::path tree = gaugeFolder.parent_path().parent_path();
    if (gaugeFolder.parent_path().filename() != "modules" || !listsModule(tree, module)) return std::nullopt;
    const auto root = sourceOfTree(tree);
    if (!root || !isFolder(*root / "gauges" / gaugeFolder.filename())) return std::nullopt;
    return GaugeOfModule{root->string(), tree.string(), gaugeFolder.filename().string()};
}

std::optional<BuildPlan> buildPlanFor(const std::string& modulePath,
                                      const std::optional<std::string>& userCommand,
                                      const std::string& folder) {
    BuildPlan plan;
    const auto gauge = gaugeOfModule(modulePath);
    if (gauge) {
        const fs::path root = gauge->root;
        plan.watched.push_back((root / "gauges" / gauge->gauge).string());
        for (const char* shared : sharedSources)
            if (isFolder(root / shared)) plan.watched.push_back((root / shared).string());
    }
    if (userCommand) {
        // The user's own command line, as typed: the shell reads it as it
        // would in their terminal.
        plan.command = {{"/bin/sh", "-c", *userCommand}, canonical(folder).string(), *userCommand};
        if (!gauge) {
            plan.watched.push_back(canonical(folder).string());
            // The folder of it that holds the module is the build's output, no source.
            const fs::path here = canonical(folder);
            const fs::path below = fs::relative(canonical(modulePath).parent_path(), here);
            if (!below.empty() && *below.begin() != ".." && *below.begin() != ".")
                plan.leftOut.push_back((here / *below.begin()).string());
        }
        return plan;
    }
    if (!gauge) return std::nullopt;
    // make's own trees are <BUILD>/native beside <BUILD>/pictures, with
    // BUILD=build unless given.
    const fs::path tree = gauge->tree;
    const fs::path build = fs::relative(tree.parent_path(), gauge->root);
    if (tree.filename() != "native" || build.empty() || *build.begin() == ".." ||
        !fs::exists(fs::path(gauge->root) / "Makefile"))
        return std::nullopt;
    plan.command.arguments = {"make", "--no-print-directory", "gauge", "GAUGE=" + gauge->gauge};
    if (build != "build") plan.command.arguments.push_back("BUILD=" + build.string());
    plan.command.folder = gauge->root;
    plan.command.shown =
        "make gauge GAUGE=" + gauge->gauge + (build != "build" ? " BUILD=" + build.string() : "");
    return plan;
}

}  // namespace gaugeview
