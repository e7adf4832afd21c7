/*
 * Answers a tool's commands one at a time over a channel, working on at most one loaded panel. The
 * command byte picks a handler, which reads the rest of the command and writes one answer; an
 * exception replaces a half-written answer with a failure or a refusal. A load has to succeed
 * before the commands that need a module, and a scenario before play. Frames and callback results
 * go out as differences from those last told, so the reader has to take in the answers in order.
 */
#include "module_server.h"

#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/description/describe_panel.h"
#include "host/description/frame_delta.h"
#include "host/description/wire_bytes.h"
#include "host/module_file/host_error.h"
#include "host/panel/panel.h"
#include "scenario.h"
#include "server_protocol.h"
#include "tree_dump.h"
#include "tree_facts.h"

namespace gaugeview::server {
namespace {

// Each list goes out behind its count, so the reader has to take the fields in just this order.
void writeLimits(host::WireWriter& out, const host::FrameLimits& limits) {
    out.size(limits.elements);
    out.size(limits.textRooms.size());
    for (const std::size_t room : limits.textRooms) out.size(room);
    out.size(limits.pictureIds.size());
    for (const std::int32_t id : limits.pictureIds) out.i32(id);
    out.i32(limits.backgroundWidth);
    out.i32(limits.backgroundHeight);
}

void writeBlob(host::WireWriter& out, const std::vector<std::uint8_t>& blob) {
    out.size(blob.size());
    out.bytes(blob.data(), blob.size());
}

using Hits = std::vector<std::pair<std::int32_t, std::int32_t>>;

class Server {
public:
    Server(ServerChannel& channel, host::CallTrace& trace) : channel_(channel), trace_(trace) {}

    // False once the tool has gone or quit.
    bool answer(std::span<const std::uint8_t> command) {
        host::WireReader in(command);
        host::WireWriter out;
        try {
            const std::uint8_t byte = in.u8("the command");
            const Handler* handler = handlerOf(byte);
            // With no panel, an unknown byte is answered the same way as a known command that
            // needs a module. Past this test a handler with needsModule set may use panel_
            // unchecked.
            if (!panel_ && (handler == nullptr || handler->needsModule))
                refuse(out, "no module is loaded");
            else if (handler == nullptr)
                refuse(out, "an unknown command");
            else
                (this->*handler->answer)(in, out);
        } catch (const host::HostError& error) {
            // The module's records turned out unusable: it runs no further.
            out = host::WireWriter();
            out.u8(static_cast<std::uint8_t>(Answer::failed));
            out.text(error.what());
        } catch (const std::exception& error) {
            out = host::WireWriter();
            refuse(out, error.what());
        }
        const bool written = channel_.write(out.data());
        // quitting_ is looked at after the write, so the answer to quit still goes out before the
        // loop ends.
        return written && !quitting_;
    }

private:
    // What carries out each command of the protocol's table.
    struct Handler {
        Command command;
        void (Server::*answer)(host::WireReader& in, host::WireWriter& out);
        bool needsModule;
    };

    static const Handler* handlerOf(std::uint8_t byte) {
        const CommandForm* form = formOf(byte);
        if (form == nullptr) return nullptr;
        // A command in the protocol's table without a row in handlers() comes back as null and is
        // answered as unknown.
        for (const Handler& handler : handlers())
            if (handler.command == form->command) return &handler;
        return nullptr;
    }

    void quit(host::WireReader&, host::WireWriter& out) {
        if (panel_) panel_->kill();
        panel_.reset();
        out.u8(static_cast<std::uint8_t>(Answer::done));
        quitting_ = true;
    }

    // The number of frames run comes from the tool, since Server keeps no count of its own.
    void dump(host::WireReader& in, host::WireWriter& out) {
        out.u8(static_cast<std::uint8_t>(Answer::text));
        out.text(dumpTree(*panel_, static_cast<int>(in.u32("the frames run"))));
    }

    static void refuse(host::WireWriter& out, const std::string& why) {
        out.u8(static_cast<std::uint8_t>(Answer::refused));
        out.text(why);
    }

    // Drops the old panel before the new one is made, so a failed load leaves no module and later
    // commands that need one are refused. The frame differences and told results start afresh with
    // the new panel. Errors while loading or starting are refused here; those thrown while the
    // panel is described reach answer().
    void load(host::WireReader& in, host::WireWriter& out) {
        const std::string path = in.text("the module's path", 4096);
        panel_.reset();
        // play() tests timeline_, so clearing it keeps a scenario set for the former module from
        // running on this one; scenario_ itself may stay.
        timeline_.reset();
        delta_ = host::FrameDeltaWriter();
        told_.clear();
        try {
            panel_ = std::make_unique<host::Panel>(path, &trace_);
            panel_->start();
        } catch (const std::exception& error) {
            panel_.reset();
            trace_.reset();
            refuse(out, error.what());
            return;
        }
        path_ = path;
        out.u8(static_cast<std::uint8_t>(Answer::loaded));
        out.text(panel_->gaugeName());
        writeLimits(out, host::frameLimitsOf(*panel_));
        writeBlob(out, host::encodePictures(host::describePictures(*panel_)));
        writeTree(out);
    }

    // What a tool shows of the tree beside its drawing: the tokens the
    // module reads, the element whose list names each element, and each
    // mouse area's cursor and whether a callback answers it.
    void writeTree(host::WireWriter& out) const {
        const DescribedTree tree = describeTree(*panel_);
        out.size(tree.tokensRead.size());
        for (const std::int32_t token : tree.tokensRead) out.i32(token);
        out.size(tree.parents.size());
        for (const std::size_t parent : tree.parents) out.u64(parent);
        out.size(tree.mouseAreas.size());
        for (const DescribedTree::Area& area : tree.mouseAreas) {
            out.i32(area.cursor);
            out.u8(area.active ? 1 : 0);
        }
    }

    // Each setting takes effect as soon as it is read, so a command that turns out malformed
    // halfway leaves the earlier ones stored.
    void setValue(host::WireReader& in) {
        const std::int32_t token = in.i32("a setting's token");
        host::VariableStore& store = panel_->variables();
        switch (static_cast<ValueKind>(in.u8("a setting's kind"))) {
            case ValueKind::number: {
                double number = 0;
                in.f64(number, "a setting's number");
                store.setDouble(token, number);
                break;
            }
            case ValueKind::integer:
                store.setInteger(token, in.i32("a setting's integer"));
                break;
            case ValueKind::text:
                store.setText(token, in.text("a setting's text", 4096));
                break;
            case ValueKind::noText:
                store.setNullText(token);
                break;
            default:
                in.fail("a setting of an unknown kind");
        }
    }

    void setValues(host::WireReader& in) {
        // Five bytes is the smallest setting: four of token and one of kind, as with noText.
        const std::size_t settings = in.size("the settings", 1u << 20, 5);
        for (std::size_t i = 0; i < settings; ++i) setValue(in);
    }

    void frames(host::WireReader& in, host::WireWriter& out) {
        setValues(in);
        const std::size_t clicks = in.size("the clicks", 1u << 20, 8);
        Hits hits;
        for (std::size_t i = 0; i < clicks; ++i) {
            const std::int32_t x = in.i32("a click's x"), y = in.i32("a click's y");
            // A click that no callback answers is left out of the answer.
            if (panel_->click(x, y)) hits.emplace_back(x, y);
        }
        const std::uint32_t count = in.u32("the frames to run");
        // A count of 0 runs nothing, and the answer then describes the panel as the settings and
        // clicks left it.
        for (std::uint32_t i = 0; i < count; ++i) panel_->runFrame();
        describe(hits, out);
    }

    // A module's clicks played again at once, as a reload does: which of
    // them hit, as a bit each, so that the answer grows by a bit a click.
    void replay(host::WireReader& in, host::WireWriter& out) {
        setValues(in);
        const std::size_t clicks = in.size("the clicks", 1u << 20, 8);
        std::vector<std::uint8_t> mask(hitMaskBytes(clicks), 0);
        bool anyHit = false;
        for (std::size_t i = 0; i < clicks; ++i) {
            const std::int32_t x = in.i32("a click's x"), y = in.i32("a click's y");
            if (!panel_->click(x, y)) continue;
            // Click 9 sets bit 1 of byte 1, since 9 / 8 is 1 and 9 % 8 is 1.
            mask[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
            anyHit = true;
        }
        const std::uint32_t count = in.u32("the frames a hit needs");
        // The count is read either way, but without a hit no frame runs.
        if (anyHit)
            for (std::uint32_t i = 0; i < count; ++i) panel_->runFrame();
        out.u8(static_cast<std::uint8_t>(Answer::replayed));
        out.size(clicks);
        out.bytes(mask.data(), mask.size());
        tellFrame(out);
    }

    void scenario(host::WireReader& in, host::WireWriter& out) {
        const std::string text = in.text("the scenario", 1u << 20);
        const std::string source = in.text("the scenario's source", 4096);
        double fps = 0;
        in.f64(fps, "the frame rate");
        try {
            // If parsing throws, the assignment never happens, and an earlier scenario with its
            // timeline can still be played.
            scenario_ = parseScenario(text, source);
        } catch (const std::exception& error) {
            refuse(out, error.what());
            return;
        }
        // The tool's frame rate replaces the one the parsed scenario holds, before any frame time
        // is worked out.
        scenario_->fps = fps;
        const std::string module = moduleNameOf(path_);
        timeline_.emplace(*scenario_, module, panel_->gaugeName());
        clicks_.clear();
        // Clicks meant for other gauges are dropped once here, so play() need not filter them.
        for (const ScenarioClick& click : scenario_->clicks)
            if (filterMatches(click.gauge, module, panel_->gaugeName())) clicks_.push_back(click);
        nextClick_ = 0;
        out.u8(static_cast<std::uint8_t>(Answer::done));
    }

    // The scenario's frames first to last, in order, as gaugeview plays
    // them; the last is described.
    void play(host::WireReader& in, host::WireWriter& out) {
        const auto first = static_cast<int>(in.u32("the first frame"));
        const auto last = static_cast<int>(in.u32("the last frame"));
        const bool every = in.flag("whether every frame is described");
        // Frames count from 0: of 10 frames the last is 9. A number too large for int turns
        // negative in the cast and is refused by the same test.
        if (!timeline_ || first < 0 || last < first || last >= scenario_->frameCount()) {
            refuse(out, "no such frames of the scenario");
            return;
        }
        if (every) {
            out.u8(static_cast<std::uint8_t>(Answer::frames));
            out.size(static_cast<std::size_t>(last - first + 1));
        }
        Hits hits;
        for (int frame = first; frame <= last; ++frame) {
            const double time = scenario_->frameTime(frame);
            timeline_->apply(time, panel_->variables());
            // nextClick_ only moves forward until the next scenario command, so a click is played
            // once even if the tool asks for earlier frames again. The small margin lets in a
            // click whose time exceeds the frame's by rounding alone. With frames at 0 and 0.1, a
            // click at 0.05 lands before the second one runs.
            for (; nextClick_ < clicks_.size() && clicks_[nextClick_].time <= time + 1e-9; ++nextClick_)
                if (panel_->click(clicks_[nextClick_].x, clicks_[nextClick_].y))
                    hits.emplace_back(clicks_[nextClick_].x, clicks_[nextClick_].y);
            panel_->runFrame();
            if (every) {
                describeBody(hits, out);
                // Described one by one, each frame carries its own hits; otherwise the hits of the
                // whole range go with the last frame.
                hits.clear();
            }
        }
        if (!every) describe(hits, out);
    }

    void describe(const Hits& hits, host::WireWriter& out) {
        out.u8(static_cast<std::uint8_t>(Answer::frame));
        describeBody(hits, out);
    }

    // The frame, after the clicks that ran a mouse callback and before each
    // element's callback results as the host last took them.
    void describeBody(const Hits& hits, host::WireWriter& out) {
        out.size(hits.size());
        for (const auto& [x, y] : hits) {
            out.i32(x);
            out.i32(y);
        }
        tellFrame(out);
    }

    // The frame as it differs from the last told, and the results that changed.
    void tellFrame(host::WireWriter& out) {
        writeBlob(out, delta_.encode(host::describeFrame(*panel_)));
        // The results that changed since the last answer.
        ElementResults results = resultsOf(*panel_);
        // A new element count makes the old results useless for comparison, so they become empty
        // and each element that has a result is told.
        if (told_.size() != results.size()) told_.assign(results.size(), {});
        std::vector<std::size_t> changed;
        for (std::size_t i = 0; i < results.size(); ++i)
            if (!sameBits(results[i], told_[i])) changed.push_back(i);
        out.size(changed.size());
        for (const std::size_t i : changed) {
            out.u32(static_cast<std::uint32_t>(i));
            std::uint8_t there = 0;
            // One bit for each result present: with the first and third there the byte is 5, and
            // two numbers follow.
            for (std::size_t k = 0; k < 3; ++k)
                if (results[i][k]) there |= static_cast<std::uint8_t>(1u << k);
            out.u8(there);
            for (const std::optional<double>& result : results[i])
                if (result) out.f64(*result);
        }
        told_ = std::move(results);
        // Cleared once the frame is told, so warnings and calls from frames run without an answer
        // gather until the next one.
        panel_->clearWarnings();
        panel_->clearCalls();
    }

    // Two results alike to the bit, not-a-number included.
    static bool sameBits(const std::array<std::optional<double>, 3>& a,
                         const std::array<std::optional<double>, 3>& b) {
        for (std::size_t k = 0; k < 3; ++k) {
            if (a[k].has_value() != b[k].has_value()) return false;
            // Comparing bytes also tells 0.0 from -0.0, which == would take as equal.
            if (a[k] && std::memcmp(&*a[k], &*b[k], sizeof(double)) != 0) return false;
        }
        return true;
    }

    // needsModule is false for load and quit alone, the two that work without a panel.
    static std::span<const Handler> handlers() {
        static constexpr Handler table[] = {
            {Command::load, &Server::load, false},        {Command::quit, &Server::quit, false},
            {Command::frames, &Server::frames, true},     {Command::replay, &Server::replay, true},
            {Command::scenario, &Server::scenario, true}, {Command::play, &Server::play, true},
            {Command::dump, &Server::dump, true},
        };
        return table;
    }

    ServerChannel& channel_;
    host::CallTrace& trace_;
    host::FrameDeltaWriter delta_;  // the frames told since the load
    ElementResults told_;
    std::unique_ptr<host::Panel> panel_;
    std::string path_;
    std::optional<Scenario> scenario_;
    std::optional<Timeline> timeline_;
    std::vector<ScenarioClick> clicks_;
    std::size_t nextClick_ = 0;
    bool quitting_ = false;
};

}  // namespace

int serveModule(ServerChannel& channel, host::CallTrace& trace) {
    Server server(channel, trace);
    std::vector<std::uint8_t> command;
    // Ends when the channel gives no further command, when an answer cannot be written, or after
    // quit; the result is 0 in each case.
    while (channel.read(command, largestCommand))
        if (!server.answer(command)) break;
    return 0;
}

}  // namespace gaugeview::server
