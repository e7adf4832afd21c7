#pragma once

#include <stdexcept>
#include <string>

namespace host {

// A module the host cannot load or run: the message names the file and the problem.
class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace host
