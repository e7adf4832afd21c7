// The module server's protocol: a tool drives a module that runs in a
// process of its own (natively, or a .gau under Wine in our host's Windows
// build) and draws what the process describes. Every message is a 32-bit
// little-endian length and that many bytes, in the descriptions' wire form
// (host/description/wire_bytes.h): a command's first byte says which, an
// answer's first byte what it is. The tool owns the sequence of frames and
// keeps every deadline on its own clock; the process answers each command
// once, whole.
//
// The commands, their arguments and their answers are the table `commands`
// below; in a replay's answer, MASK has a bit for each click, the first in
// the low bit of byte 0: whether it ran a mouse callback.
//
// TREE: the tokens read, each element's parent (from 1; 0 for none), each
// mouse area's cursor and whether it answers; HITS: the clicks that ran a
// mouse callback; RESULTS: each element's three callback results, each
// there or not. Any answer may instead be `failed TEXT` (the module's records turned out
// unusable) or `crashed TEXT` (the process reports its own crash, with
// where the module was, and ends).
#pragma once

#include <cstdint>

namespace gaugeview::server {

enum class Command : std::uint8_t {
    load = 1,
    frames = 2,
    scenario = 3,
    play = 4,
    dump = 5,
    quit = 6,
    replay = 7
};
enum class Answer : std::uint8_t {
    loaded = 1,
    frame = 2,
    done = 3,
    text = 4,
    refused = 5,
    failed = 6,
    crashed = 7,
    frames = 8,
    replayed = 9,
};

// One command as both sides know it: its byte, its name in messages, what
// follows the byte, and the answer that carries it out.
struct CommandForm {
    Command command;
    const char* name;
    const char* arguments;
    Answer answer;
    const char* answered;
};

inline constexpr CommandForm commands[] = {
    {Command::load, "load", "PATH", Answer::loaded, "GAUGE LIMITS PICTURES TREE, or refused TEXT"},
    {Command::frames, "frames", "SETTINGS CLICKS N", Answer::frame,
     "HITS FRAME RESULTS: N frames run, the last described"},
    {Command::replay, "replay", "SETTINGS CLICKS N", Answer::replayed,
     "COUNT MASK FRAME RESULTS: the clicks in order, then N frames if one hit"},
    {Command::scenario, "scenario", "TEXT SOURCE FPS", Answer::done, "nothing more, or refused TEXT"},
    {Command::play, "play", "FIRST LAST EVERY", Answer::frame,
     "HITS FRAME RESULTS: the scenario's frames, the last described; with EVERY, frames N and each "
     "one's (HITS FRAME RESULTS)"},
    {Command::dump, "dump", "FRAMES", Answer::text, "DUMP"},
    {Command::quit, "quit", "", Answer::done, "nothing more, and the process ends"},
};

// The table's row for a command byte, or null for a byte that is none.
constexpr const CommandForm* formOf(std::uint8_t byte) {
    for (const CommandForm& form : commands)
        if (static_cast<std::uint8_t>(form.command) == byte) return &form;
    return nullptr;
}

constexpr const CommandForm& formOf(Command command) { return *formOf(static_cast<std::uint8_t>(command)); }

// The bytes of a replay's mask for that many clicks.
constexpr std::uint64_t hitMaskBytes(std::uint64_t clicks) { return (clicks + 7) / 8; }

// How a setting's value travels.
enum class ValueKind : std::uint8_t { number = 0, integer = 1, text = 2, noText = 3 };

// The most a command may hold (a scenario of 1 MiB and its settings).
inline constexpr std::uint32_t largestCommand = 4u << 20;

}  // namespace gaugeview::server
