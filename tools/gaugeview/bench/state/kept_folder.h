// The states kept on the bench as files of a folder, so that they outlive
// the bench and open wherever a scenario does: NAME.scenario holds the
// state's line, and beside it NAME.I.MODULE.png each module's picture as
// it was kept (I its place on the bench, MODULE its file's name), the gauge
// point of the picture's top-left corner in the PNG's oFFs chunk, for the
// compare after a restart.
//
// A state's name is the user's: its file name keeps letters, digits, '-',
// '_' and spaces and writes every other byte as %XX, so that it holds no
// path separator, no dot (no "..", no hidden file) and no control
// character, and the name comes back from it. Each file is written whole
// to a hidden temporary file beside it and renamed into place.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_record.h"

namespace gaugeview {

// The file name's stem for a state's name, and the name back from one;
// nothing for a stem that no name makes.
std::string keptFileStem(const std::string& name);
std::optional<std::string> keptStateName(const std::string& stem);

// Where kept states live unless --keep-dir says: $XDG_STATE_HOME/gaugeview/kept
// (an absolute one), else ~/.local/state/gaugeview/kept; empty with neither.
std::string defaultKeepFolder(const char* stateHome, const char* home);

// A kept state that could not be written; the message names the file.
class KeptFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class KeptFolder {
public:
    // The modules' files in the bench's order: a picture goes back to the
    // module of its place and file name only.
    KeptFolder(std::string path, std::vector<std::string> moduleFiles);

    const std::string& path() const { return path_; }

    struct Found {
        std::vector<KeptState> states;  // oldest first
        std::vector<std::string> warnings;
    };
    // The newest `most` states (by the time their line was written); a line
    // that cannot be read, is damaged or too long, and a picture that is
    // no PNG of a size the bench takes, are skipped and named in a warning.
    Found read(std::size_t most) const;
    // Writes the state's pictures, then its line; throws KeptFileError.
    void write(const KeptState& state) const;
    // Removes the state's files, if any.
    void remove(const std::string& name) const;

private:
    std::string picturePath(const std::string& stem, std::size_t module) const;
    std::string path_;
    std::vector<std::string> moduleFiles_;
};

}  // namespace gaugeview
