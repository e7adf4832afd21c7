/*
 * Runs a module on behalf of the parent process. serveView reads one command at a time, View takes
 * its steps in order, and one answer goes back for the whole command. The loaded panel, its
 * renderer and the animation live in the View, so they carry over from one command to the next;
 * the load step has to come before those that reach the panel or the picture. A step that throws
 * ends the service: the module is unloaded, the message printed and a failed answer sent.
 */
#include "view_process.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gif_animation.h"
#include "host/drawing/renderer.h"
#include "host/panel/panel.h"
#include "png_file.h"
#include "tree_dump.h"
#include "view_steps.h"

namespace gaugeview {
namespace {

// One read may return fewer bytes than asked for, so the loop goes on until the whole size is in.
// End of stream and errors both give false; a call broken off by a signal is repeated.
bool readAll(int fd, std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t got = read(fd, bytes, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL makes a closed peer an error return here; otherwise SIGPIPE could end the
        // process.
        const ssize_t written = send(fd, bytes, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The parent's commands are ours and come whole; the end of the channel
// ends the work.
bool readCommand(int channel, std::vector<std::uint8_t>& command) {
    std::uint32_t length = 0;
    // A command is a 32-bit byte count in the machine's own order, then that many bytes of steps.
    if (!readAll(channel, reinterpret_cast<std::uint8_t*>(&length), sizeof length)) return false;
    command.resize(length);
    return readAll(channel, command.data(), length);
}

bool writeAnswer(int channel, const ViewAnswer& answer) {
    const std::vector<std::uint8_t> bytes = answerBytes(answer);
    const auto length = static_cast<std::uint32_t>(bytes.size());
    return writeAll(channel, reinterpret_cast<const std::uint8_t*>(&length), sizeof length) &&
           writeAll(channel, bytes.data(), bytes.size());
}

// The module loaded into our host, its drawing and the animation.
class View {
public:
    explicit View(host::CallTrace& trace) : trace_(trace) {}

    // Takes every step of a command; throws for one that fails.
    void take(const std::vector<std::uint8_t>& command, ViewAnswer& answer) {
        StepReader steps(command);
        while (!steps.atEnd()) {
            switch (steps.step()) {
                case ViewStep::load: {
                    const std::string path = steps.text();
                    // The renderer is made first because the panel is handed a bare pointer to it.
                    renderer_ =
                        std::make_unique<host::Renderer>(host::RenderOptions{.outside = steps.byte() != 0});
                    panel_ = std::make_unique<host::Panel>(path, &trace_);
                    panel_->attachDrawer(renderer_.get());
                    answer.gaugeName = panel_->gaugeName();
                    break;
                }
                case ViewStep::start:
                    panel().start();
                    break;
                case ViewStep::setDouble: {
                    // Read into a variable first: both reads advance the same reader, and C++
                    // leaves open the order in which two arguments are evaluated. The other steps
                    // with two values do the same.
                    const std::int32_t token = steps.word();
                    panel().variables().setDouble(token, steps.number());
                    break;
                }
                case ViewStep::setInteger: {
                    const std::int32_t token = steps.word();
                    panel().variables().setInteger(token, steps.word());
                    break;
                }
                case ViewStep::setText: {
                    const std::int32_t token = steps.word();
                    panel().variables().setText(token, steps.text());
                    break;
                }
                case ViewStep::click: {
                    const int x = steps.word();
                    panel().click(x, steps.word());
                    break;
                }
                case ViewStep::frame:
                    panel().runFrame();
                    break;
                case ViewStep::gifOpen:
                    gifPath_ = steps.text();
                    gifScale_ = steps.word();
                    break;
                case ViewStep::gifFrame: {
                    const int delay = steps.word();
                    const host::Canvas& picture = renderer_->canvas();
                    // gifOpen only notes path and scale; the animation is made with the first
                    // picture, whose width and height it needs. Without a gifFrame step none is
                    // made, and gifFinish does nothing.
                    if (!gif_) gif_.emplace(gifPath_, picture.width(), picture.height(), gifScale_);
                    gif_->addFrame(picture, delay);
                    break;
                }
                case ViewStep::gifFinish:
                    if (gif_) gif_->finish();
                    break;
                case ViewStep::png: {
                    const std::string path = steps.text();
                    writePng(path, renderer_->canvas(), steps.word());
                    break;
                }
                case ViewStep::dump:
                    std::fputs(dumpTree(panel(), steps.word()).c_str(), stdout);
                    std::fflush(stdout);
                    break;
                case ViewStep::warnings:
                    for (const std::string& warning : panel().warnings())
                        std::fprintf(stderr, "gaugeview: warning: %s\n", warning.c_str());
                    std::fflush(stderr);
                    break;
                case ViewStep::unload:
                    unload();
                    break;
                default:
                    throw std::logic_error("a step that the one-shot view does not know");
            }
        }
    }

    // The module's unloading, in its own stage of the trace.
    void unload() {
        gif_.reset();
        // The renderer stays, so the pointer the panel was given is still good while the panel is
        // destroyed.
        panel_.reset();
    }

private:
    host::Panel& panel() {
        if (!panel_) throw std::logic_error("a step for a module that is not loaded");
        return *panel_;
    }

    // Members are destroyed in reverse order, so the panel goes before the renderer attached to
    // it. Keep the renderer declared first.
    host::CallTrace& trace_;
    std::unique_ptr<host::Renderer> renderer_;
    std::unique_ptr<host::Panel> panel_;
    std::string gifPath_;
    int gifScale_ = 1;
    std::optional<GifAnimation> gif_;
};

}  // namespace

int serveView(host::CallTrace& trace, int channel) {
    View view(trace);
    std::vector<std::uint8_t> command;
    while (readCommand(channel, command)) {
        ViewAnswer answer;
        try {
            view.take(command, answer);
        } catch (const std::exception& error) {
            // The module goes first, as the error's own unwinding would take it.
            const std::string message = error.what();
            view.unload();
            std::fprintf(stderr, "gaugeview: %s\n", message.c_str());
            std::fflush(stderr);
            // The message is already out when the parent reads this answer, whose done is false
            // and whose name is empty.
            writeAnswer(channel, ViewAnswer{});
            return 1;
        }
        answer.done = true;
        // A parent that no longer takes answers ends the work with status 0, not as a failed step.
        if (!writeAnswer(channel, answer)) return 0;
    }
    return 0;
}

}  // namespace gaugeview
