// Checks a Windows module file before the loader maps it. Windows refuses
// most broken files itself, but a file cut short inside its last section
// loads under Wine with the missing bytes read as zeros.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace host {

// Empty when the file is a 32-bit x86 PE DLL whose headers, section table
// and sections' file bytes all lie inside it; otherwise what is wrong with
// it. Any bytes may be handed in: nothing is read outside `file`.
std::string peImageProblem(std::span<const std::uint8_t> file);

}  // namespace host
