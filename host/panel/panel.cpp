/*
 * Takes one gauge module through its life: loading, install, initialize, frames of update,
 * generate and draw, then kill. Control goes out through callRoutine, which makes this panel the
 * active one, and comes back through the host operations further down while the module's routine
 * is still on the stack. Those operations therefore record a problem with fail instead of
 * throwing, and callRoutine throws it once the routine has returned. installElements builds the
 * element list that updating and drawing work on; releaseElements takes it down and withdraws the
 * pointers into it from the module's records.
 */
#include "host/panel/panel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "frame/host_services.h"
#include "host/module_file/host_error.h"
#include "host/panel/load_checks.h"

namespace host {
namespace {

// Every text buffer is followed by this many guard bytes. A write that lands beyond them, or that
// happens to store the guard value itself, goes unnoticed.
constexpr std::size_t textGuardSize = 32;
constexpr char textGuardByte = '\xA5';
constexpr int imageCountLimit = 1024;

// Copies the bytes at the value's offset into a double, so the field needs neither the alignment
// nor the declared type of a double.
double readValue(const gauge::ModuleVariable& variable) {
    double value;
    std::memcpy(&value,
                reinterpret_cast<const unsigned char*>(&variable) + offsetof(gauge::ModuleVariable, value),
                sizeof value);
    return value;
}

}  // namespace

// The panel whose module routine is running now, or null between calls. callRoutine sets it and
// puts the previous one back.
Panel* activePanel = nullptr;

const char* kindName(int kind) {
    switch (kind) {
        case gauge::staticImageKind:
            return "static image";
        case gauge::needleKind:
            return "needle";
        case gauge::stringKind:
            return "string";
        case gauge::iconKind:
            return "icon";
        case gauge::spriteKind:
            return "sprite";
        default:
            return "unknown";
    }
}

// The index counts from 0 and the text from 1: index 2 reads as "element 3".
std::string describeElement(const InstalledElement& element, std::size_t index) {
    return "element " + std::to_string(index + 1) + " (" + kindName(element.kind()) + ", resource " +
           std::to_string(element.resourceId()) + ")";
}

// Reads at most characterCount + 1 bytes, so the guard behind the buffer does not show up in the
// text. Before setUp has given the element a buffer the result is empty.
std::string InstalledElement::text() const {
    if (kind() != gauge::stringKind || textStorage.empty()) return {};
    const std::size_t room = static_cast<std::size_t>(characterCount()) + 1;
    return std::string(textStorage.data(), strnlen(textStorage.data(), room));
}

std::uint32_t InstalledElement::colour() const {
    return kind() == gauge::stringKind
               ? reinterpret_cast<const gauge::StringElement*>(record)->foregroundColour
               : 0;
}

// A negative count in the record reads as 0, so callers can add 1 and convert to an unsigned size.
int InstalledElement::characterCount() const {
    if (kind() != gauge::stringKind) return 0;
    const int count = reinterpret_cast<const gauge::StringElement*>(record)->characterCount;
    return count > 0 ? count : 0;
}

const Picture* InstalledElement::shownPicture() const {
    switch (kind()) {
        case gauge::staticImageKind:
        case gauge::needleKind:
        case gauge::spriteKind:
            return pictures.empty() ? nullptr : pictures[0];
        case gauge::iconKind: {
            // An icon shows nothing until its callback has returned a first value. NaN and
            // infinity are turned away here because they cannot be converted to an index.
            if (!results[0] || !std::isfinite(*results[0])) return nullptr;
            // Truncation goes toward zero: 2.9 selects picture 2, and -0.5 becomes negative zero,
            // which passes the test below and selects picture 0. The range is tested as a double,
            // before the conversion to size_t.
            const double index = std::trunc(*results[0]);
            const double count = static_cast<double>(pictures.size());
            if (index >= 0 && index < count) return pictures[static_cast<std::size_t>(index)];
            if (pictures.size() == 1 && index == 1)
                return pictures[0];  // a one-picture icon shows it for 1 too
            return nullptr;
        }
        default:
            return nullptr;
    }
}

namespace {

// Counts from 1, so no panel gets 0. The counter is atomic so that panels made on several threads
// still get different numbers.
std::uint64_t nextPanelSerial() {
    static std::atomic<std::uint64_t> made{0};
    return ++made;
}

// Marks the trace as loading for as long as the library's constructor runs.
CallTrace* startLoading(CallTrace* trace) {
    if (trace != nullptr) trace->begin(CallTrace::loading);
    return trace;
}

// Ends the loading stage of the trace when the constructor body is left, whether normally or by a
// failed check.
struct LoadingDone {
    CallTrace* trace;
    ~LoadingDone() {
        if (trace != nullptr) trace->reset();
    }
};

}  // namespace

// A load that fails is no call that goes on: the trace says so for a
// failure in the library's loading too, before the body runs.
Panel::Panel(const std::string& path, CallTrace* trace) try
    : serial_(nextPanelSerial()),
      trace_(startLoading(trace)),
      library_(path, trace),
      pointers_(library_.image()) {
    const LoadingDone loaded{trace_};
    // The map handed over is the panel's own member, so the ranges the overlap check adds stay
    // known for the panel's lifetime.
    ModuleRecords found{library_, pointers_, moduleRecords_, nullptr, nullptr, nullptr, {}};
    checkModuleRecords(found);
    importTable_ = found.importTable;
    header_ = found.header;
    gaugeName_ = std::move(found.gaugeName);
    // Storing the table also marks the module as in use. It comes after all checks because the
    // destructor does not run for a constructor that throws, so nothing would set the entry back
    // to null.
    importTable_->entries[0].pointer = const_cast<void**>(hostServiceTable());
} catch (...) {
    // Uses the parameter, since the members are already destroyed in this handler. The exception
    // is rethrown by itself at the end of a constructor's handler.
    if (trace != nullptr) trace->reset();
}

// Kills a gauge that is still installed. If the panel has already failed, kill throws without
// entering the module, and the elements are released here instead. This body runs before library_
// is destroyed, so the module's records can still be written.
Panel::~Panel() {
    if (stage_ == Stage::installed || stage_ == Stage::initialized) {
        try {
            kill();
        } catch (const HostError&) {
            releaseElements();
        }
    }
    if (importTable_ != nullptr) importTable_->entries[0].pointer = nullptr;
}

// Keeps the first problem only, as later ones are often its consequences. It does not throw,
// because the module may be on the stack; callRoutine throws the stored text, and refuses further
// calls from then on.
void Panel::fail(const std::string& problem) {
    if (failure_.empty()) failure_ = path() + ": " + problem;
}

// The one way into the module. It refuses a panel that has failed, sets the active panel, the
// floating-point control and the trace, runs the routine, undoes all of that, and only then
// reports what went wrong.
template <typename Routine, typename... Arguments>
void Panel::callRoutine(const char* what, Routine routine, Arguments... arguments) {
    if (!failure_.empty()) throw HostError(failure_);
    // Remembered rather than assumed null, so that a call made while another panel's routine runs
    // hands control back to that panel.
    Panel* const previous = activePanel;
    activePanel = this;
    const FloatControl own = currentFloatControl();
    FloatControl given = callFloatControl_.value_or(own);
    if (given != own) {
        setFloatControl(given);
        // What the processor took: a processor without SSE has no SSE control
        // to give the module, and a reserved x87 bit reads as the unit has it.
        given = currentFloatControl();
    }
    if (trace_ != nullptr) {
        trace_->routineIndex = routineIndexOf(what);
        trace_->begin(CallTrace::routine);
    }
    routine(arguments...);
    if (trace_ != nullptr) trace_->stage = CallTrace::idle;
    // Read right after the routine, before the host's own control is loaded over it.
    const FloatControl left = currentFloatControl();
    // Compared with the host's own state here, but with the given one below. Given 0x0C7F and left
    // at 0x0C7F, a host running with 0x027F restores its word without a warning; a module that
    // left 0x027F needs no restoring, yet gets one.
    if (left != own) setFloatControl(own);
    activePanel = previous;
    if (left != given) {
        warnings_.push_back(path() + ": the " + what + " routine left the " + describe(left) +
                            "; it was called with the " + describe(given));
        ++floatControlFaults_;
    }
    // Covers failures the host operations recorded during this call. By now the module has
    // returned and the host's state is back, so throwing is possible.
    if (!failure_.empty()) throw HostError(failure_ + " (in the " + what + " routine)");
}

void Panel::requireStage(Stage least, const char* what) const {
    // killed is the highest stage and would pass the comparison below, so it needs its own test.
    if (stage_ == Stage::killed && least != Stage::loaded)
        throw HostError(path() + ": " + what + " after the gauge was killed");
    if (stage_ < least) throw HostError(path() + ": " + what + " before the gauge was set up");
}

void Panel::query() { callRoutine("query", header_->query); }

// Allowed on a fresh panel and again after kill, but not twice in a row.
void Panel::install(void* resourceHandle) {
    if (stage_ == Stage::installed || stage_ == Stage::initialized)
        throw HostError(path() + ": install while the gauge is installed");
    // Set before the call, so that the destructor still cleans up when the install routine fails
    // halfway.
    stage_ = Stage::installed;
    callRoutine("install", header_->install, resourceHandle);
}

void Panel::initialize() {
    requireStage(Stage::installed, "initialize");
    callRoutine("initialize", header_->initialize);
    // Reached only if the routine recorded no failure; otherwise the stage stays at installed and
    // update, generate and draw keep refusing.
    stage_ = Stage::initialized;
}

void Panel::update() {
    requireStage(Stage::initialized, "update");
    // Counted before the call, so the first update is frame 1 in the trace.
    ++updates_;
    if (trace_ != nullptr) trace_->frame = updates_;
    callRoutine("update", header_->update);
}

void Panel::generate(std::uint32_t phase) {
    requireStage(Stage::initialized, "generate");
    callRoutine("generate", header_->generate, phase);
}

void Panel::draw() {
    requireStage(Stage::initialized, "draw");
    callRoutine("draw", header_->draw);
}

void Panel::kill() {
    requireStage(Stage::installed, "kill");
    // Set before the call, so that a kill that throws is not tried again by the destructor.
    stage_ = Stage::killed;
    callRoutine("kill", header_->kill);
}

// Walks the list to its end record, whose presence installMouseAreas has proved. The first child
// area that has a callback and holds the point wins, and later ones are not tried.
bool Panel::click(int x, int y) {
    if (!mouseRegistered_ || mouseAreas_ == nullptr) return false;
    for (gauge::MouseArea* area = mouseAreas_; area->type != gauge::mouseListEnd; ++area) {
        if (area->type != gauge::mouseChild || area->callback == nullptr) continue;
        // The right and lower edges lie outside: an area at x 10 with width 5 takes 10 to 14.
        const bool inside = x >= area->boxX && x < area->boxX + area->boxWidth && y >= area->boxY &&
                            y < area->boxY + area->boxHeight;
        if (!inside) continue;
        // The callback gets the address of this local, so the point is valid only while the call
        // lasts.
        struct {
            std::int32_t x, y;
        } point{x, y};
        callRoutine("mouse", area->callback,
                    static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&point)), area->eventFlags);
        return true;
    }
    return false;
}

const Picture& Panel::picture(int id) const {
    const auto found = pictures_.find(id);
    if (found == pictures_.end()) throw HostError(path() + ": the tree uses no bitmap " + std::to_string(id));
    return found->second;
}

void Panel::log(Operation operation, std::uintptr_t a, std::uintptr_t b, std::uintptr_t c) {
    calls_.push_back(ServiceCall{operation, {a, b, c}});
}

// Returns the cached picture or decodes the bitmap once. The pointers handed out stay valid as
// more pictures arrive, since a map does not move its entries. On a problem it records the failure
// and returns null.
const Picture* Panel::loadPicture(int id, std::size_t index) {
    if (const auto found = pictures_.find(id); found != pictures_.end()) return &found->second;
    const BitmapBytes found = library_.bitmap(id);
    if (!found.problem.empty()) {
        fail(describeElement(elements_[index], index) + " needs bitmap " + std::to_string(id) + ", " +
             found.problem);
        return nullptr;
    }
    auto decoded = decodeBitmap(id, found.bytes);
    if (auto* problem = std::get_if<std::string>(&decoded)) {
        fail("bitmap " + std::to_string(id) + " of " + describeElement(elements_[index], index) +
             " is not a panel picture: " + *problem);
        return nullptr;
    }
    return &pictures_.emplace(id, std::move(std::get<Picture>(decoded))).first->second;
}

// Gives one element what its kind needs: an image record, a text buffer, and the pictures it
// shows. Stops at the first failure, which may leave the element partly set up; fail then keeps
// the module from being called again.
void Panel::setUp(InstalledElement& element, std::size_t index) {
    checkCallbacks(element, index);
    if (!failure_.empty()) return;
    auto* record = element.record;
    std::vector<int> ids;
    switch (record->kind) {
        case gauge::staticImageKind: {
            element.imageRecord = std::make_unique<ImageRecord>();
            auto* image = reinterpret_cast<gauge::StaticImageElement*>(record);
            image->hostWords[0] =
                static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(element.imageRecord.get()));
            ids = {record->resourceId};
            break;
        }
        case gauge::needleKind:
            ids = {record->resourceId};
            break;
        case gauge::iconKind: {
            const int count = reinterpret_cast<gauge::IconElement*>(record)->imageCount;
            if (count < 1 || count > imageCountLimit)
                return fail(describeElement(element, index) + " has an image count of " +
                            std::to_string(count));
            // Picture k has resource id + 3k: an icon with resource 300 and three images uses 300,
            // 303 and 306.
            for (int k = 0; k < count; ++k) ids.push_back(record->resourceId + 3 * k);
            break;
        }
        case gauge::spriteKind:
            ids = {record->resourceId, record->resourceId + 3};
            break;
        case gauge::stringKind: {
            auto* string = reinterpret_cast<gauge::StringElement*>(record);
            if (string->characterCount < 0 || string->characterCount > 1024)
                return fail(describeElement(element, index) + " has a character count of " +
                            std::to_string(string->characterCount));
            // One byte more than the count, for the terminating zero. A count of 10 gives 11
            // zeroed bytes and 32 guard bytes, 43 in all.
            const std::size_t room = static_cast<std::size_t>(string->characterCount) + 1;
            element.textStorage.assign(room + textGuardSize, textGuardByte);
            std::fill_n(element.textStorage.begin(), room, '\0');
            // The module's record now points into storage the element owns, so that storage must
            // not be resized until releaseElements has cleared the pointer.
            string->textBuffer = element.textStorage.data();
            break;
        }
        default:
            return fail("element " + std::to_string(index + 1) + " has the unknown kind " +
                        std::to_string(record->kind));
    }
    for (const int id : ids) {
        const Picture* picture = loadPicture(id, index);
        if (picture == nullptr) return;
        element.pictures.push_back(picture);
    }
    // The size is known only after the bitmap is decoded, so the record was handed out above with
    // zeros and is filled in here.
    if (element.imageRecord && !element.pictures.empty()) {
        element.imageRecord->width = element.pictures[0]->width;
        element.imageRecord->height = element.pictures[0]->height;
    }
}

// Runs after each string callback. Looks for changed guard bytes and for a missing zero within the
// buffer, and counts one fault even if both occurred; the warning then speaks of the overrun.
void Panel::checkTextGuard(InstalledElement& element, std::size_t index) {
    const std::size_t room = static_cast<std::size_t>(element.characterCount()) + 1;
    bool intact = true;
    for (std::size_t i = room; i < element.textStorage.size(); ++i) {
        if (element.textStorage[i] != textGuardByte) intact = false;
        // The guard is repaired while it is read, so one overrun is not reported again at the next
        // update.
        element.textStorage[i] = textGuardByte;
    }
    const bool terminated = std::memchr(element.textStorage.data(), '\0', room) != nullptr;
    if (!intact || !terminated) {
        warnings_.push_back(path() + ": " + describeElement(element, index) +
                            (intact ? " left no terminating zero in its" : " wrote past its") +
                            " text buffer of " + std::to_string(room - 1) +
                            " characters and the terminating zero");
        ++textBufferFaults_;
    }
    // Ends the text by force, so that it stays bounded for whoever reads it before the next
    // update.
    element.textStorage[room - 1] = '\0';
}

// Refreshes the element's variables first, then calls its callbacks and keeps what they return. An
// element without a callback keeps its old result, and a static image has nothing to call.
void Panel::updateElement(InstalledElement& element, std::size_t index) {
    auto* record = element.record;
    if (trace_ != nullptr) {
        // Elements count from 1 in the trace; the 0 stored at the end means that none is being
        // updated.
        trace_->element = static_cast<std::int32_t>(index + 1);
        trace_->elementKind = record->kind;
        trace_->elementResource = record->resourceId;
    }
    const auto refresh = [&](gauge::ModuleVariable& variable) {
        // Token 0 marks an unused variable slot, which is left as it is.
        if (variable.token != 0) variables_.write(variable);
    };
    switch (record->kind) {
        case gauge::needleKind: {
            auto* needle = reinterpret_cast<gauge::NeedleElement*>(record);
            refresh(needle->variable);
            if (needle->callback) element.results[0] = needle->callback(&needle->variable);
            break;
        }
        case gauge::iconKind: {
            auto* icon = reinterpret_cast<gauge::IconElement*>(record);
            refresh(icon->variable);
            if (icon->callback) element.results[0] = icon->callback(&icon->variable);
            break;
        }
        case gauge::stringKind: {
            auto* string = reinterpret_cast<gauge::StringElement*>(record);
            // All variables of a string are refreshed, although the callback is passed only the
            // first one's value; it can read the others from its record.
            for (auto& variable : string->variables) refresh(variable);
            if (string->callback) {
                element.results[0] = string->callback(readValue(string->variables[0]));
                checkTextGuard(element, index);
            }
            break;
        }
        case gauge::spriteKind: {
            auto* sprite = reinterpret_cast<gauge::SpriteElement*>(record);
            gauge::SpriteSource* sources[] = {&sprite->x, &sprite->y, &sprite->rotation};
            for (int i = 0; i < 3; ++i) {
                refresh(sources[i]->variable);
                if (sources[i]->callback) element.results[i] = sources[i]->callback(&sources[i]->variable);
            }
            break;
        }
        default:
            break;
    }
    if (trace_ != nullptr) trace_->element = 0;
    ++element.calls;
}

// Takes the buffer and image pointers out of the module's records before clearing elements_, which
// frees what they point to. The decoded pictures are kept, so a later install need not decode them
// again.
void Panel::releaseElements() {
    for (auto& element : elements_) {
        if (element.kind() == gauge::stringKind)
            reinterpret_cast<gauge::StringElement*>(element.record)->textBuffer = nullptr;
        if (element.kind() == gauge::staticImageKind)
            reinterpret_cast<gauge::StaticImageElement*>(element.record)->hostWords[0] = 0;
    }
    elements_.clear();
    parents_.clear();
    treeRecords_.clear();
    variableSlots_.clear();
    drawn_.clear();
}

void Panel::queryElements(gauge::ElementHeader* root) {
    log(Operation::queryElements, reinterpret_cast<std::uintptr_t>(root));
}

// Replaces any earlier tree: releases it, collects the new one, then sets the elements up in tree
// order until one fails.
void Panel::installElements(gauge::ElementHeader* root, void* resourceHandle) {
    log(Operation::installElements, reinterpret_cast<std::uintptr_t>(root),
        reinterpret_cast<std::uintptr_t>(resourceHandle));
    releaseElements();
    collectTree(root);
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        if (i > 0 && !failure_.empty()) break;
        setUp(elements_[i], i);
    }
    // The install routine reads the root's first host word right after this
    // call, so it holds a record even when the tree turned out unusable.
    if (!elements_.empty() && elements_[0].kind() != gauge::staticImageKind) {
        fail("the root element is no static image");
        // The root was accepted as an element of another kind, whose record may be shorter, so the
        // larger static image layout must prove writable before its host word is stored.
        if (!pointers_.problem(root, sizeof(gauge::StaticImageElement), Access::write).empty()) return;
        // Static, because releaseElements clears this word only for static images, and the pointer
        // may therefore outlive the panel's elements.
        static ImageRecord placeholder;
        reinterpret_cast<gauge::StaticImageElement*>(root)->hostWords[0] =
            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&placeholder));
    }
}

void Panel::initializeElements(gauge::ElementHeader* root) {
    log(Operation::initializeElements, reinterpret_cast<std::uintptr_t>(root));
}

void Panel::updateElements(gauge::ElementHeader* root) {
    log(Operation::updateElements, reinterpret_cast<std::uintptr_t>(root));
    for (std::size_t i = 0; i < elements_.size(); ++i) updateElement(elements_[i], i);
}

void Panel::generateElements(gauge::ElementHeader* root, std::uint32_t phase) {
    log(Operation::generateElements, reinterpret_cast<std::uintptr_t>(root), phase);
}

void Panel::drawElements(gauge::ElementHeader* root) {
    log(Operation::drawElements, reinterpret_cast<std::uintptr_t>(root));
    // Filled before the drawer is asked, so it is current for the drawer and is also kept when no
    // drawer is attached.
    drawn_.clear();
    for (std::size_t i = 0; i < elements_.size(); ++i)
        if (!elements_[i].hidden()) drawn_.push_back(i);
    if (drawer_ == nullptr) return;
    // The module's draw routine is on the stack: nothing may unwind through it.
    try {
        drawer_->drawTree(*this);
    } catch (const std::exception& error) {
        fail(std::string("drawing the tree failed: ") + error.what());
    }
}

void Panel::killElements(gauge::ElementHeader* root) {
    log(Operation::killElements, reinterpret_cast<std::uintptr_t>(root));
    releaseElements();
}

// Accepts a list only when all its records can be read, have known types and callbacks that pass
// the code check, and overlap nothing recorded. mouseAreas_ is set last, so click never walks a
// list that was refused.
void Panel::installMouseAreas(gauge::MouseArea* list, gauge::GaugeHeader* header, void* sizePointer) {
    log(Operation::installMouseAreas, reinterpret_cast<std::uintptr_t>(list),
        reinterpret_cast<std::uintptr_t>(header), reinterpret_cast<std::uintptr_t>(sizePointer));
    sizePointer_ = sizePointer;
    if (list == nullptr) return fail("the mouse-area list is missing");
    std::size_t areaCount = 0;
    for (std::size_t i = 0;; ++i, ++areaCount) {
        // The limit counts the end record too: at most 255 areas and their end.
        if (i == 256) return fail("the mouse-area list has no end record");
        const std::string area = "mouse area " + std::to_string(i + 1);
        if (const std::string wrong = pointers_.problem(list + i, Access::read); !wrong.empty())
            return fail(i == 0 ? "the mouse-area list " + wrong
                               : "the mouse-area list has no end record inside the module (" + area + " " +
                                     wrong + ")");
        const std::int32_t type = list[i].type;
        if (type == gauge::mouseListEnd) break;
        if (type != gauge::mouseParent && type != gauge::mouseChild && type != gauge::mouseParentEnd)
            return fail(area + " has the unknown type " + std::to_string(type));
        if (type == gauge::mouseChild && list[i].callback != nullptr)
            if (const std::string wrong = pointers_.codeProblem(list[i].callback); !wrong.empty())
                return fail(area + ": callback " + wrong);
    }
    // The end record belongs to the range as well: two areas take three records.
    const std::size_t size = static_cast<std::size_t>(areaCount + 1) * sizeof(gauge::MouseArea);
    if (const std::string other = overlapping(list, size); !other.empty())
        return fail("the mouse-area list overlaps " + other);
    treeRecords_.add(list, size, "the mouse-area list");
    mouseAreas_ = list;
}

void Panel::registerMouseAreas(gauge::MouseArea* list, gauge::GaugeHeader* header) {
    log(Operation::registerMouseAreas, reinterpret_cast<std::uintptr_t>(list),
        reinterpret_cast<std::uintptr_t>(header));
    // Only the list that installMouseAreas accepted can be registered. The null test matters
    // because mouseAreas_ is null as well until then.
    if (list != nullptr && list == mouseAreas_) mouseRegistered_ = true;
}

void Panel::unregisterMouseAreas(gauge::MouseArea* list, gauge::GaugeHeader* header) {
    log(Operation::unregisterMouseAreas, reinterpret_cast<std::uintptr_t>(list),
        reinterpret_cast<std::uintptr_t>(header));
    if (list == mouseAreas_) mouseRegistered_ = false;
}

void Panel::initializeVariable(gauge::ModuleVariable* variable) {
    log(Operation::initializeVariable, reinterpret_cast<std::uintptr_t>(variable));
    if (!validVariable(variable, "initializeVariable")) return;
    variable->hostWord = 1;  // bound
    // 2 for an integer token, 3 for a text token and 1 for the rest.
    variable->type = gauge::isIntegerToken(variable->token) ? 2 : gauge::isTextToken(variable->token) ? 3 : 1;
}

void Panel::lookupVariable(gauge::ModuleVariable* variable) {
    log(Operation::lookupVariable, reinterpret_cast<std::uintptr_t>(variable));
    if (!validVariable(variable, "lookupVariable")) return;
    variables_.write(*variable);
}

}  // namespace host
