/*
 * Keeps bench states in a folder, each as a scenario line in one file and up to one PNG per module
 * beside it. The state's name, percent-encoded, is the stem these files share, and reading decodes
 * it back, so names and files match one to one. A line file is what makes a state exist: writing
 * puts it in place after the pictures, removing takes it away before them, and reading starts from
 * the line files and then looks for their pictures. Damaged files become warnings when read, while
 * a failed write throws.
 */
#include "kept_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "kept_picture.h"
#include "scenario.h"

namespace gaugeview {
namespace {

namespace fs = std::filesystem;

constexpr const char* lineEnding = ".scenario";
constexpr const char* pictureEnding = ".png";
// A line the bench reads back: what a scenario file may hold.
constexpr std::uintmax_t longestLineFile = 1u << 20;
constexpr std::uintmax_t largestPictureFile = 64u << 20;

// Dot, slash and percent are not in this set, so a stem has no dot of its own and cannot name
// another folder. The parameter is unsigned because isalnum is undefined for negative values.
bool keptAsItIs(unsigned char c) { return std::isalnum(c) || c == '-' || c == '_' || c == ' '; }

bool endsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// The whole file, if it is a regular one of at most `longest` bytes.
std::optional<std::vector<std::uint8_t>> readWhole(const fs::path& path, std::uintmax_t longest,
                                                   std::string& problem) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        problem = "not a file";
        return std::nullopt;
    }
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) {
        problem = error.message();
        return std::nullopt;
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > longest) {
        problem = std::to_string(size) + " bytes, beyond the " + std::to_string(longest) + " the bench reads";
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A file that has shrunk since its size was taken fails here instead of giving a partly filled
    // buffer; an empty one gives no bytes and no problem.
    if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        problem = "cannot be read";
        return std::nullopt;
    }
    return bytes;
}

// Whole or not at all: a hidden temporary file beside it, flushed to the
// disk, renamed over it.
void writeWhole(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    // The leading dot makes the folder's reader pass over a leftover, the process id keeps two
    // benches from sharing one file, and the same folder lets rename replace the target in one
    // step.
    std::string hidden = ".";
    hidden += path.filename().string();
    hidden += ".writing-";
    hidden += std::to_string(getpid());
    const fs::path temporary = path.parent_path() / hidden;
    // Reads errno before unlink can change it, removes the temporary file and throws, so nothing
    // after a call to it runs.
    const auto failed = [&](const char* what) {
        const std::string reason = std::strerror(errno);
        unlink(temporary.c_str());
        throw KeptFileError(path.string() + ": cannot " + what + " (" + reason + ")");
    };
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) failed("write the file");
    // One write may take only part of the bytes; the loop goes on from where it stopped, and
    // repeats a call that a signal interrupted.
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            close(fd);
            failed("write the file");
        }
        written += static_cast<std::size_t>(put);
    }
    // Flushed before the rename, so that the final name is not given to contents still waiting to
    // reach the disk.
    if (fsync(fd) != 0) {
        close(fd);
        failed("write the file");
    }
    if (close(fd) != 0) failed("write the file");
    if (rename(temporary.c_str(), path.c_str()) != 0) failed("put the file in place");
}

}  // namespace

// Each byte outside the plain set becomes a percent sign and two uppercase hex digits: "a/b" gives
// "a%2Fb", the slash being 0x2F with high half 2 and low half 15.
std::string keptFileStem(const std::string& name) {
    static const char digits[] = "0123456789ABCDEF";
    std::string stem;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (keptAsItIs(byte)) {
            stem += c;
        } else {
            stem += '%';
            stem += digits[byte >> 4];
            stem += digits[byte & 15];
        }
    }
    return stem;
}

// The inverse of keptFileStem, and nothing for a stem that function would not write. "%41" decodes
// to "A", whose stem is "A", so it is refused, as is "%2f" with its lowercase digit.
std::optional<std::string> keptStateName(const std::string& stem) {
    std::string name;
    for (std::size_t i = 0; i < stem.size(); ++i) {
        const auto c = static_cast<unsigned char>(stem[i]);
        if (keptAsItIs(c)) {
            name += stem[i];
            continue;
        }
        // The length is tested before the digits are looked at: in "ab%2" the percent sign is at
        // 2, and 2 + 2 reaches the size 4, so the stem is refused.
        if (c != '%' || i + 2 >= stem.size() || !std::isxdigit(static_cast<unsigned char>(stem[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(stem[i + 2])))
            return std::nullopt;
        name += static_cast<char>(std::stoi(stem.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    // One way only to write each name, so that a state has one file.
    if (name.empty() || keptFileStem(name) != stem) return std::nullopt;
    return name;
}

// Only absolute paths count: a null, empty or relative stateHome falls through to home, and if
// that will not do either, the result is empty.
std::string defaultKeepFolder(const char* stateHome, const char* home) {
    if (stateHome != nullptr && stateHome[0] == '/')
        return (fs::path(stateHome) / "gaugeview" / "kept").string();
    if (home != nullptr && home[0] == '/')
        return (fs::path(home) / ".local" / "state" / "gaugeview" / "kept").string();
    return {};
}

KeptFolder::KeptFolder(std::string path, std::vector<std::string> moduleFiles)
    : path_(std::move(path)), moduleFiles_(std::move(moduleFiles)) {}

// For stem "a b", module 1 and file "/m/gauge.so" this gives "a b.1.gauge%2Eso.png" in the folder.
// The index keeps apart modules with equal file names, but it also ties a picture to the module's
// place in the list. An index beyond the list throws std::out_of_range.
std::string KeptFolder::picturePath(const std::string& stem, std::size_t module) const {
    const std::string file = fs::path(moduleFiles_.at(module)).filename().string();
    return (fs::path(path_) /
            (stem + "." + std::to_string(module) + "." + keptFileStem(file) + pictureEnding))
        .string();
}

// Picks the newest states up to the limit, but returns them oldest first. Problems with single
// files go into the warnings and the rest is still read.
KeptFolder::Found KeptFolder::read(std::size_t most) const {
    Found found;
    struct Line {
        fs::file_time_type written;
        std::string name;
        fs::path path;
    };
    std::vector<Line> lines;
    std::error_code error;
    // An error while walking ends the loop; the lines found until then are still used.
    for (fs::directory_iterator entry(path_, error), end; !error && entry != end; entry.increment(error)) {
        const std::string file = entry->path().filename().string();
        if (file.empty() || file[0] == '.' || !endsWith(file, lineEnding)) continue;
        const auto name = keptStateName(file.substr(0, file.size() - std::strlen(lineEnding)));
        if (!name) {
            found.warnings.push_back(entry->path().string() + ": no kept state's file name; skipped");
            continue;
        }
        // Kept apart from the walk's own error, so that a file that vanishes meanwhile is passed
        // over without ending the walk.
        std::error_code timeError;
        const auto written = fs::last_write_time(entry->path(), timeError);
        if (!timeError) lines.push_back({written, *name, entry->path()});
    }
    // A folder that is not there yet holds no state.
    if (error && error != std::errc::no_such_file_or_directory)
        found.warnings.push_back(path_ + ": cannot read the kept states (" + error.message() + ")");
    // Newest first, so the limit drops the oldest; equal times go by name to keep the order the
    // same on each read.
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return a.written != b.written ? a.written > b.written : a.name < b.name;
    });
    for (const Line& line : lines) {
        // Counts states taken, not files looked at, so a damaged line does not use up a place.
        if (found.states.size() == most) {
            found.warnings.push_back(path_ + ": " + std::to_string(lines.size() - most) +
                                     " older kept states left unread; the bench keeps " +
                                     std::to_string(most));
            break;
        }
        std::string problem;
        const auto bytes = readWhole(line.path, longestLineFile, problem);
        if (!bytes) {
            found.warnings.push_back(line.path.string() + ": " + problem + "; skipped");
            continue;
        }
        KeptState state{line.name, std::string(bytes->begin(), bytes->end()), {}};
        // Parsed only to find out whether it is valid; the state keeps the text itself.
        try {
            (void)parseScenario(state.line, line.path.string());
        } catch (const ScenarioError& damaged) {
            found.warnings.push_back(std::string(damaged.what()) + "; skipped");
            continue;
        }
        while (!state.line.empty() && state.line.back() == '\n') state.line.pop_back();
        const std::string stem = keptFileStem(line.name);
        // One entry per module, empty where there is no picture, so that an index into the
        // pictures is also the module's index.
        for (std::size_t module = 0; module < moduleFiles_.size(); ++module) {
            const std::string path = picturePath(stem, module);
            std::optional<host::Canvas> picture;
            std::error_code missing;
            // A picture that does not exist gives no warning, since a state may be written without
            // one for some module.
            if (fs::exists(path, missing)) {
                const auto png = readWhole(path, largestPictureFile, problem);
                if (png) picture = readKeptPicture(*png, problem);
                if (!picture)
                    found.warnings.push_back(path + ": " + problem + "; the state has no picture of it");
            }
            state.pictures.push_back(std::move(picture));
        }
        found.states.push_back(std::move(state));
    }
    std::reverse(found.states.begin(), found.states.end());
    return found;
}

// Writing a name again replaces its files. Pictures are matched to modules by index, and the list
// may be shorter than the modules.
void KeptFolder::write(const KeptState& state) const {
    std::error_code error;
    fs::create_directories(path_, error);
    if (error)
        throw KeptFileError(path_ + ": cannot make the folder for kept states (" + error.message() + ")");
    const std::string stem = keptFileStem(state.name);
    for (std::size_t module = 0; module < moduleFiles_.size(); ++module) {
        const std::string path = picturePath(stem, module);
        // Without a picture for this module, one left from an earlier write under the same name is
        // removed; otherwise it would be read back with the new line.
        if (module < state.pictures.size() && state.pictures[module])
            writeWhole(path, keptPicturePng(*state.pictures[module]));
        else
            fs::remove(path, error);
    }
    // The line last: once it is there, so are its pictures.
    const std::string line = state.line + "\n";
    writeWhole(fs::path(path_) / (stem + lineEnding), std::vector<std::uint8_t>(line.begin(), line.end()));
}

// The line goes first, so an interruption leaves at most pictures, which are not read without it.
// The folder is searched rather than the module list, so pictures of modules not on the bench now
// go too.
void KeptFolder::remove(const std::string& name) const {
    const std::string stem = keptFileStem(name);
    std::error_code error;
    fs::remove(fs::path(path_) / (stem + lineEnding), error);
    // Collected first and removed after the walk, so the folder does not change under the
    // iterator.
    std::vector<fs::path> pictures;
    for (fs::directory_iterator entry(path_, error), end; !error && entry != end; entry.increment(error)) {
        const std::string file = entry->path().filename().string();
        // The stem has no dot: the state's pictures and no other's.
        if (file.compare(0, stem.size() + 1, stem + ".") == 0 && endsWith(file, pictureEnding))
            pictures.push_back(entry->path());
    }
    for (const fs::path& picture : pictures) fs::remove(picture, error);
}

}  // namespace gaugeview
