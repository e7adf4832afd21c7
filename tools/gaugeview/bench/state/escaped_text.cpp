#include "escaped_text.h"

#include <cstddef>
#include <cstdio>

namespace gaugeview {
namespace {

// C0 controls, DEL and the C1 controls never show as themselves; a
// backslash is escaped so that an escape reads back unambiguously.
bool shownAsItself(char32_t c) { return c >= 0x20 && c != '\\' && !(c >= 0x7F && c <= 0x9F); }

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendEscaped(std::string& out, const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(bytes[i]));
        out += escape;
    }
}

// The character that a well-formed UTF-8 sequence at `at` encodes and its
// length, or length 0 where the bytes there are no such sequence.
struct Decoded {
    char32_t character = 0;
    std::size_t length = 0;
};

Decoded decodeUtf8(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t c = 0, least = 0;
    if (lead < 0x80) return {lead, 1};
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return {};
    }
    if (text.size() - at < length) return {};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {};
        c = (c << 6) | (byte(i) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {};
    return {c, length};
}

// Windows code page 1252 from 0x80 to 0x9F; 0 where it defines no character.
constexpr char32_t windows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char32_t windows1252(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) return windows1252High[byte - 0x80];
    return byte;  // ASCII, and from 0xA0 Latin-1, as the code page has it
}

}  // namespace

std::string visibleText(const std::string& text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const Decoded decoded = decodeUtf8(text, at);
        const std::size_t length = decoded.length == 0 ? 1 : decoded.length;
        if (decoded.length != 0 && shownAsItself(decoded.character))
            out.append(text, at, length);
        else
            appendEscaped(out, text.data() + at, length);
        at += length;
    }
    return out;
}

std::string gaugeText(const std::string& text) {
    std::string out;
    for (const char& byte : text) {
        const char32_t c = windows1252(static_cast<unsigned char>(byte));
        if (c != 0 && shownAsItself(c))
            appendUtf8(out, c);
        else
            appendEscaped(out, &byte, 1);
    }
    return out;
}

}  // namespace gaugeview
