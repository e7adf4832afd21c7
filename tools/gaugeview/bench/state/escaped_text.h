// Texts made safe to show on the page and in messages: each character that
// can be read as itself stays; a control character, a backslash and every
// byte that is no character of the text's encoding come out as \xNN, one
// escape a byte, so the text shows what it holds and cannot break a line.
#pragma once

#include <string>

namespace gaugeview {

// A UTF-8 text (a request's parts, a value typed on the page): well-formed
// characters as themselves, stray, overlong, surrogate and cut-short
// sequences byte by byte as \xNN.
std::string visibleText(const std::string& text);

// A gauge's text as the panel shows it: bytes of Windows code page 1252 as
// their characters (0xB0 the degree sign), the code page's gaps as \xNN.
std::string gaugeText(const std::string& text);

}  // namespace gaugeview
