/*
 * Drives a gauge module in a server process: it writes commands, then turns the answers into
 * checked local state. The constructor loads the module and derives from its limits how many bytes
 * a later frame answer may take. Frames arrive as changes applied to the single told_ member, so
 * they have to be read in the order the server made them. A batch of frames goes through askEach,
 * takeEach and then nextOfEach once per frame. An answer that breaks the wire format ends the
 * server and reaches the caller as ServerEnded.
 */
#include "described_module.h"

#include <algorithm>
#include <stdexcept>

#include "host/description/frame_delta.h"
#include "host/description/wire_bytes.h"
#include "server_protocol.h"

namespace gaugeview {
namespace {

using server::Answer;
using server::Command;

// The load's answer: the gauge's name, its limits, and its pictures with
// their palettes.
constexpr std::uint64_t loadAnswerBound =
    4096 + DescribedBounds::elements * 16 + DescribedBounds::pictures * 800 + DescribedBounds::pixels;
// This 4 MiB bound serves both the scenario's answer and the dump, whose size does not follow from
// the load's limits.
constexpr std::uint64_t textAnswerBound = 4u << 20;
// What one element takes on the wire at most, beside its pictures and text.
constexpr std::uint64_t elementWireBytes = 256 + 3 * 9;
// The clicks that hit in one answer: at most those asked for, or a
// scenario's in one command.
constexpr std::uint64_t maxClickBytes = 8 + 8ull * 65536;

// The element count is read first because it bounds what follows: there must be exactly one text
// room per element, and frameBound_ is later summed over those rooms.
host::FrameLimits readLimits(host::WireReader& in) {
    host::FrameLimits limits;
    limits.elements = in.size("the element count", DescribedBounds::elements);
    const std::size_t rooms = in.size("the text rooms", limits.elements, 8);
    if (rooms != limits.elements) in.fail("a text room for each element");
    for (std::size_t i = 0; i < rooms; ++i)
        limits.textRooms.push_back(in.size("a text room", DescribedBounds::textRoom));
    const std::size_t ids = in.size("the picture ids", DescribedBounds::pictures, 4);
    for (std::size_t i = 0; i < ids; ++i) {
        const std::int32_t id = in.i32("a picture id");
        // Ids must rise strictly: 3 then 7 passes, 3 then 3 fails. This rules out duplicates, and
        // the constructor can compare the whole list with the ids of the pictures received.
        if (!limits.pictureIds.empty() && id <= limits.pictureIds.back()) in.fail("picture ids out of order");
        limits.pictureIds.push_back(id);
    }
    limits.backgroundWidth = in.i32("the background's width");
    limits.backgroundHeight = in.i32("the background's height");
    if (limits.backgroundWidth < 1 || limits.backgroundHeight < 1 ||
        limits.backgroundWidth > DescribedBounds::side || limits.backgroundHeight > DescribedBounds::side)
        in.fail("a background beyond " + std::to_string(DescribedBounds::side) + " pixels a side");
    return limits;
}

// Needs limits that readLimits has already checked, since they bound the counts here. Repeated
// tokens collapse in the set, while parents and mouse areas keep the order of the wire. The
// largest parent accepted is the element count itself, one past the last index.
void readTree(host::WireReader& in, const host::FrameLimits& limits, DescribedTree& tree) {
    const std::size_t tokens = in.size("the tokens read", 65536, 4);
    for (std::size_t i = 0; i < tokens; ++i) tree.tokensRead.insert(in.i32("a token read"));
    const std::size_t parents = in.size("the parents", limits.elements, 8);
    if (parents != limits.elements) in.fail("a parent for each element");
    for (std::size_t i = 0; i < parents; ++i) tree.parents.push_back(in.size("a parent", limits.elements));
    const std::size_t areas = in.size("the mouse areas", limits.mouseAreas, 5);
    for (std::size_t i = 0; i < areas; ++i) {
        DescribedTree::Area area;
        area.cursor = in.i32("a mouse area's cursor");
        area.active = in.flag("whether a mouse area answers");
        tree.mouseAreas.push_back(area);
    }
}

// A command begun: its byte written, its arguments to follow.
host::WireWriter commandOf(Command command) {
    host::WireWriter writer;
    writer.u8(static_cast<std::uint8_t>(command));
    return writer;
}

// Whether an answer is the one the table gives its command.
bool answers(Answer kind, Command command) { return kind == server::formOf(command).answer; }

}  // namespace

DescribedModule::DescribedModule(ServerProcess& server, const std::string& path)
    : server_(server), path_(path) {
    host::WireWriter command = commandOf(Command::load);
    command.text(server.pathForServer(path));
    const std::vector<std::uint8_t> answer = call(command.take(), loadAnswerBound);
    try {
        host::WireReader in(answer);
        const auto kind = static_cast<Answer>(in.u8("the answer"));
        // A module that does not load throws plain std::runtime_error and leaves the server
        // running, unlike answerKind, which ends the server on the same two answers.
        if (kind == Answer::refused || kind == Answer::failed)
            throw std::runtime_error(in.text("the problem", 65536));
        if (!answers(kind, Command::load))
            in.fail("an answer that begins with byte " + std::to_string(static_cast<int>(kind)));
        gaugeName_ = in.text("the gauge's name", 256);
        limits_ = readLimits(in);
        const std::size_t pictureBytes = in.size("the pictures", in.left());
        auto pictures =
            host::readPictures(in.bytes(pictureBytes, "the pictures"), {.pixels = DescribedBounds::pixels});
        if (auto* problem = std::get_if<std::string>(&pictures)) in.fail(*problem);
        pictures_ = std::move(std::get<host::PictureSet>(pictures));
        // Later frame deltas are checked against limits_, so the ids declared there must be
        // exactly those of the pictures held here.
        if (host::pictureIdsOf(pictures_) != limits_.pictureIds)
            in.fail("pictures other than its limits name");
        readTree(in, limits_, tree_);
        in.expectEnd("the load's answer");
    } catch (const host::WireError& error) {
        endDamaged(error);
    }
    // Adds up the largest frame description the load allows. With three pictures, an element whose
    // text room is 10 adds 283 + 4 * 3 + 10 = 305 bytes. The sum is kept in 64 bits, and the
    // readers of later answers rely on it, so it must be computed after limits_ is filled.
    frameBound_ = 4096 + static_cast<std::uint64_t>(limits_.mouseAreas) * 32 +
                  static_cast<std::uint64_t>(limits_.warnings) * (limits_.warningLength + 16);
    for (const std::size_t room : limits_.textRooms)
        frameBound_ += elementWireBytes + 4 * limits_.pictureIds.size() + room;
    // The clicks of one command that hit, each ran by the tool's command.
    frameAnswerBound_ = frameBound_ + maxClickBytes;
}

// Commands that wait for their answer go through here, so a reported crash is caught before the
// answer is parsed. takeEach fetches its answer separately and therefore calls takeCrash itself.
std::vector<std::uint8_t> DescribedModule::call(const std::vector<std::uint8_t>& command,
                                                std::uint64_t longest) {
    std::vector<std::uint8_t> answer = server_.call(command, longest);
    takeCrash(answer);
    return answer;
}

// An answer that is none: the server ends, named with what was wrong.
void DescribedModule::endDamaged(const host::WireError& error) {
    const std::string problem = server_.sentProblem(std::string("a damaged answer (") + error.what() + ")");
    server_.end();
    // This function never returns, which is why methods that return a value can finish in a catch
    // block that only calls it.
    throw ServerEnded(problem);
}

// What an answer is; one that says the module's records turned out
// unusable, or that the command cannot be done, ends the server.
Answer DescribedModule::answerKind(host::WireReader& in) {
    // On return the reader stands just past the kind byte, ready for the answer's body. Whether
    // the kind fits the command is left to the caller.
    const auto kind = static_cast<Answer>(in.u8("the answer"));
    if (kind == Answer::failed || kind == Answer::refused) {
        const std::string problem = in.text("the problem", 65536);
        server_.end();
        throw ServerEnded(problem);
    }
    return kind;
}

// A crash the process reported itself: it ends, and so does the call.
void DescribedModule::takeCrash(const std::vector<std::uint8_t>& answer) {
    // Only the first byte is looked at, so other answers reach their own reader untouched, and an
    // empty one passes through.
    if (!answer.empty() && static_cast<Answer>(answer[0]) == Answer::crashed) {
        // This text stands if the crash's own words cannot be read: a damaged crash report still
        // has to end the server and throw.
        std::string problem = "the module crashed";
        try {
            host::WireReader in(answer);
            in.u8("the answer");
            problem = in.text("the crash", 65536);
        } catch (const host::WireError&) {
        }
        server_.end();
        throw ServerEnded(problem);
    }
}

// Shared by frames and play. The reference returned is to told_, so the next frame answer changes
// what the caller sees through it; a caller that needs the old frame must copy it.
const FrameAnswer& DescribedModule::readFrameAnswer(const std::vector<std::uint8_t>& answer) {
    try {
        host::WireReader in(answer);
        const Answer kind = answerKind(in);
        if (kind != Answer::frame)
            in.fail("an answer that begins with byte " + std::to_string(static_cast<int>(kind)));
        readFrameBody(in);
        in.expectEnd("the frame's answer");
        return told_;
    } catch (const host::WireError& error) {
        endDamaged(error);
    }
}

void DescribedModule::readFrameBody(host::WireReader& in) {
    told_.hits.clear();
    const std::size_t hits = in.size("the clicks that hit", 1u << 20, 8);
    for (std::size_t i = 0; i < hits; ++i) {
        // x is read into a variable first because C++ leaves the order of evaluating function
        // arguments open; two reads inside one call could swap x and y.
        const std::int32_t x = in.i32("a click's x");
        told_.hits.emplace_back(x, in.i32("a click's y"));
    }
    readFrame(in);
}

// Applies one frame's changes on top of the frame told before, so skipping an answer or applying
// one twice would leave told_ out of step with the server. Elements not listed among the changed
// results keep their earlier values.
void DescribedModule::readFrame(host::WireReader& in) {
    const std::size_t size = in.size("the frame", in.left());
    if (auto problem = host::applyFrameDelta(in.bytes(size, "the frame"), limits_, told_.frame))
        in.fail(*problem);
    told_.results.resize(told_.frame.elements.size());
    const std::size_t changed = in.size("the changed results", told_.results.size(), 4 + 1);
    std::size_t next = 0;
    for (std::size_t i = 0; i < changed; ++i) {
        const std::uint32_t index = in.u32("an element whose results changed");
        // next is one past the last index taken, so indexes must rise strictly: after 5 it is 6,
        // and a second 5 is refused. No element can be set twice in one answer.
        if (index >= told_.results.size() || index < next) in.fail("results out of order");
        const std::uint8_t there = in.u8("which results are there");
        if (there > 7) in.fail("results of an unknown kind");
        for (std::size_t k = 0; k < 3; ++k) {
            // Bit k of the mask says whether result k follows. A mask of 5 reads results 0 and 2
            // and leaves result 1 empty, even if it held a value before; a mask of 0 empties all
            // three.
            std::optional<double>& value = told_.results[index][k];
            value.reset();
            if (there & (1u << k)) {
                double number = 0;
                in.f64(number, "a result");
                value = number;
            }
        }
        next = static_cast<std::size_t>(index) + 1;
    }
}

namespace {

// Each setting goes out as its token, a kind byte and then the value. noText is tested before the
// kind, so it wins whatever the token's kind, and no value follows it.
void writeSettings(host::WireWriter& command, const std::vector<Setting>& settings) {
    command.size(settings.size());
    for (const auto& [setting, noText] : settings) {
        command.i32(setting.target.token);
        if (noText) {
            command.u8(static_cast<std::uint8_t>(server::ValueKind::noText));
            continue;
        }
        // The two ValueKind enums are separate types, so each kind is mapped by name; a cast would
        // tie the wire bytes to the order of the local enum.
        switch (setting.target.kind) {
            case ValueKind::number:
                command.u8(static_cast<std::uint8_t>(server::ValueKind::number));
                command.f64(setting.number);
                break;
            case ValueKind::integer:
                command.u8(static_cast<std::uint8_t>(server::ValueKind::integer));
                command.i32(setting.integer);
                break;
            case ValueKind::text:
                command.u8(static_cast<std::uint8_t>(server::ValueKind::text));
                command.text(setting.text);
                break;
        }
    }
}

// The order of the clicks matters beyond playing them: replay matches bit i of the answer to
// clicks[i].
void writeClicks(host::WireWriter& command, const std::vector<std::pair<int, int>>& clicks) {
    command.size(clicks.size());
    for (const auto& [x, y] : clicks) {
        command.i32(x);
        command.i32(y);
    }
}

}  // namespace

const FrameAnswer& DescribedModule::frames(const std::vector<Setting>& settings,
                                           const std::vector<std::pair<int, int>>& clicks,
                                           std::uint32_t frames) {
    host::WireWriter command = commandOf(Command::frames);
    writeSettings(command, settings);
    writeClicks(command, clicks);
    command.u32(frames);
    return readFrameAnswer(call(command.take(), frameAnswerBound_));
}

const FrameAnswer& DescribedModule::replay(const std::vector<Setting>& settings,
                                           const std::vector<std::pair<int, int>>& clicks,
                                           std::uint32_t framesAfterAHit) {
    host::WireWriter command = commandOf(Command::replay);
    writeSettings(command, settings);
    writeClicks(command, clicks);
    command.u32(framesAfterAHit);
    // A bit for each click asked for, beside what the load's frame may hold.
    const std::uint64_t bound = frameBound_ + 8 + server::hitMaskBytes(clicks.size());
    const std::vector<std::uint8_t> answer = call(command.take(), bound);
    try {
        host::WireReader in(answer);
        const Answer kind = answerKind(in);
        if (!answers(kind, Command::replay))
            in.fail("an answer that begins with byte " + std::to_string(static_cast<int>(kind)));
        // The reader refuses a count above the number asked for, and the comparison refuses one
        // below it, so the mask is sure to describe this very list.
        if (in.size("the clicks played", clicks.size()) != clicks.size())
            in.fail("another number of clicks than asked for");
        const auto mask = in.bytes(server::hitMaskBytes(clicks.size()), "which clicks hit");
        told_.hits.clear();
        // Coordinates are copied from the request, as the answer carries only bits. Click 9 is bit
        // 1 of byte 1. With ten clicks, the last byte shifted right by 2 must then be zero; with
        // none, the remainder test keeps mask.back() from being called on an empty mask.
        for (std::size_t i = 0; i < clicks.size(); ++i)
            if (mask[i / 8] & (1u << (i % 8))) told_.hits.push_back(clicks[i]);
        // The bits past the last click are none.
        if (clicks.size() % 8 != 0 && (mask.back() >> (clicks.size() % 8)) != 0)
            in.fail("hits beyond the clicks asked for");
        readFrame(in);
        in.expectEnd("the replay's answer");
        return told_;
    } catch (const host::WireError& error) {
        endDamaged(error);
    }
}

// The kind byte is read directly and not through answerKind, so that a refused scenario throws
// ScenarioError and leaves the server running.
void DescribedModule::beginScenario(const Scenario& scenario) {
    host::WireWriter command = commandOf(Command::scenario);
    command.text(scenario.text);
    command.text(scenario.source);
    command.f64(scenario.fps);
    const std::vector<std::uint8_t> answer = call(command.take(), textAnswerBound);
    try {
        host::WireReader in(answer);
        const auto kind = static_cast<Answer>(in.u8("the answer"));
        if (kind == Answer::refused) throw ScenarioError(in.text("the problem", 65536));
        if (!answers(kind, Command::scenario))
            in.fail("an answer that begins with byte " + std::to_string(static_cast<int>(kind)));
    } catch (const host::WireError& error) {
        endDamaged(error);
    }
}

const FrameAnswer& DescribedModule::play(int first, int last) {
    host::WireWriter command = commandOf(Command::play);
    command.u32(static_cast<std::uint32_t>(first));
    command.u32(static_cast<std::uint32_t>(last));
    // The last byte chooses what is described: 0 for the last frame only, 1, as askEach sends, for
    // every frame.
    command.u8(0);
    return readFrameAnswer(call(command.take(), frameAnswerBound_));
}

void DescribedModule::askEach(int first, int last) {
    host::WireWriter command = commandOf(Command::play);
    command.u32(static_cast<std::uint32_t>(first));
    command.u32(static_cast<std::uint32_t>(last));
    command.u8(1);
    // Both ends are included: frames 3 to 7 make 5. takeEach takes its bound and the expected
    // count from this number, so it must follow the askEach it belongs to.
    eachAsked_ = static_cast<std::uint64_t>(last - first + 1);
    server_.post(command.take());
}

void DescribedModule::takeEach() {
    const std::uint64_t count = eachAsked_;
    // frameAnswerBound_ is at least 528,392 bytes, so from 32 frames on the 16 MiB batch limit is
    // what holds.
    const std::uint64_t bound = std::min(count * frameAnswerBound_, DescribedBounds::batch);
    // The old reader goes before its bytes are replaced. If fetching the answer then throws,
    // nextOfEach finds no reader and refuses to go on.
    eachReader_.reset();
    each_ = server_.answer(bound);
    takeCrash(each_);
    try {
        eachReader_.emplace(each_);
        host::WireReader& in = *eachReader_;
        const Answer kind = answerKind(in);
        if (kind != Answer::frames)
            in.fail("an answer that begins with byte " + std::to_string(static_cast<int>(kind)));
        if (in.size("the frames", count) != count) in.fail("another number of frames than asked for");
        eachLeft_ = count;
    } catch (const host::WireError& error) {
        endDamaged(error);
    }
}

// Call it once for each frame asked for, as each is a change to the one before. After a play of
// five, the fifth call also checks that nothing trails the answer, and a sixth throws
// std::logic_error without ending the server.
const FrameAnswer& DescribedModule::nextOfEach() {
    try {
        if (!eachReader_ || eachLeft_ == 0) throw std::logic_error("no frame of a play is left");
        readFrameBody(*eachReader_);
        if (--eachLeft_ == 0) eachReader_->expectEnd("the frames' answer");
        return told_;
    } catch (const host::WireError& error) {
        endDamaged(error);
    }
}

std::string DescribedModule::dump(int framesRun) {
    host::WireWriter command = commandOf(Command::dump);
    command.u32(static_cast<std::uint32_t>(framesRun));
    const std::vector<std::uint8_t> answer = call(command.take(), textAnswerBound);
    try {
        host::WireReader in(answer);
        // Any other kind, a refusal included, counts as a damaged answer here and ends the server.
        if (!answers(static_cast<Answer>(in.u8("the answer")), Command::dump))
            in.fail("an answer that is no dump");
        return in.text("the dump", textAnswerBound);
    } catch (const host::WireError& error) {
        endDamaged(error);
    }
}

// The answer is awaited but its content is ignored, except that a crash reported in it still
// throws ServerEnded.
void DescribedModule::quit() { (void)call(commandOf(Command::quit).take(), 16); }

}  // namespace gaugeview
