// Our panel host: loads one gauge module as the simulator would, offers the
// host operations the module calls, walks and updates its element tree, and
// lets a caller see every element, value and call.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "frame/records.h"
#include "host/loaded_module/call_trace.h"
#include "host/loaded_module/module_library.h"
#include "host/loaded_module/picture.h"
#include "host/loaded_module/record_map.h"
#include "host/loaded_module/record_pointers.h"
#include "host/panel/float_control.h"
#include "host/panel/variable_store.h"

namespace host {

enum class Operation {
    queryElements,
    installElements,
    initializeElements,
    updateElements,
    generateElements,
    drawElements,
    killElements,
    installMouseAreas,
    registerMouseAreas,
    unregisterMouseAreas,
    initializeVariable,
    lookupVariable,
};
// "static image", "needle", "string", "icon", "sprite" or "unknown".
const char* kindName(int kind);

// One call of a host operation by the module, with its argument words.
struct ServiceCall {
    Operation operation;
    std::array<std::uintptr_t, 3> arguments{};
};

// The host's record behind a static image's first host-owned word: the
// picture's size lies four bytes into it, where the size pointer points.
struct ImageRecord {
    std::uint32_t tag = 0x47415547;  // "GAUG"
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// What the host keeps of one element it has set up, in tree order.
struct InstalledElement {
    gauge::ElementHeader* record = nullptr;
    std::vector<const Picture*> pictures;          // picture k is resource id + 3k
    std::array<std::optional<double>, 3> results;  // last callback results (sprites: x, y, rotation)
    int calls = 0;                                 // updates that called the element's callbacks
    std::vector<char> textStorage;                 // strings: the text buffer, then a guard
    std::unique_ptr<ImageRecord> imageRecord;      // static images

    int kind() const { return record->kind; }
    int resourceId() const { return record->resourceId; }
    bool hidden() const { return (record->imageFlags & gauge::hiddenFlag) != 0; }
    double result() const { return results[0].value_or(0.0); }
    // Strings only: the text in the buffer and the foreground colour.
    std::string text() const;
    std::uint32_t colour() const;
    int characterCount() const;
    // The picture a drawing shows for the element now, or null for none.
    const Picture* shownPicture() const;
};

class Panel;

// "element 3 (icon, resource 300)": an element by its place in tree order.
std::string describeElement(const InstalledElement& element, std::size_t index);

// Rasterizes the tree each time the module has the host draw it; a panel
// without one only records what it would draw.
class TreeDrawer {
public:
    virtual ~TreeDrawer() = default;
    virtual void drawTree(Panel& panel) = 0;
};

class Panel {
public:
    // Loads the module and checks its linkage; throws HostError naming the
    // file and the problem, also for a record pointer that leads outside the
    // module. A trace, if given, follows the loading and every call into the
    // module from then on.
    explicit Panel(const std::string& path, CallTrace* trace = nullptr);
    ~Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    const std::string& path() const { return library_.path(); }
    // A number no other panel of this process has had, even one made
    // where this one lies after it is gone: what a drawer keeps of a panel
    // belongs to this number.
    std::uint64_t serial() const { return serial_; }
    gauge::GaugeHeader& header() const { return *header_; }
    const std::string& gaugeName() const { return gaugeName_; }
    gauge::ElementHeader* root() const { return *header_->elementCell; }
    // What the host hands the install routine: the module's own handle.
    void* resourceHandle() const { return library_.handle(); }

    // The gauge routines, in the order the simulator calls them. Each throws
    // HostError if the module's records turned out to be unusable.
    void query();
    void install() { install(resourceHandle()); }
    void install(void* resourceHandle);
    void initialize();
    void update();
    void generate(std::uint32_t phase);
    void draw();
    void kill();
    void start() {
        install();
        initialize();
    }
    void runFrame() {
        update();
        generate(0);
        draw();
    }

    // A left click at a gauge point: calls the callback of the child area
    // that holds it, if the mouse areas are registered. Returns whether a
    // callback ran.
    bool click(int x, int y);

    VariableStore& variables() { return variables_; }

    const std::vector<InstalledElement>& elements() const { return elements_; }
    const InstalledElement& element(std::size_t treeIndex) const { return elements_.at(treeIndex); }
    // The elements the last drawing drew, by tree index, in drawing order.
    const std::vector<std::size_t>& drawn() const { return drawn_; }

    const std::vector<ServiceCall>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // Things the host noticed but could carry on with (a text written past
    // its buffer, a missing font).
    const std::vector<std::string>& warnings() const { return warnings_; }
    void warn(const std::string& warning) { warnings_.push_back(warning); }
    void clearWarnings() { warnings_.clear(); }
    // How many texts the module has written past their buffer or left
    // without a terminating zero in it, each also a warning.
    int textBufferFaults() const { return textBufferFaults_; }

    // The floating-point control set before each call into the module, as
    // another host may leave it; without one the module runs in the host's
    // own. Either way the host's own is back after the call.
    void setCallFloatControl(std::optional<FloatControl> control) { callFloatControl_ = control; }
    // How many calls left the floating-point control other than they found
    // it, each also a warning.
    int floatControlFaults() const { return floatControlFaults_; }

    // The drawer that drawElements hands the tree to, or null.
    void attachDrawer(TreeDrawer* drawer) { drawer_ = drawer; }
    // The installed mouse-area list, ended by its end record, or null.
    const gauge::MouseArea* mouseAreas() const { return mouseAreas_; }

    const Picture& picture(int id) const;  // a bitmap the tree uses
    std::vector<int> moduleBitmapIds() const { return library_.bitmapIds(); }
    const void* sizePointerReceived() const { return sizePointer_; }

    // The host operations; called through the table the module holds.
    void queryElements(gauge::ElementHeader* root);
    void installElements(gauge::ElementHeader* root, void* resourceHandle);
    void initializeElements(gauge::ElementHeader* root);
    void updateElements(gauge::ElementHeader* root);
    void generateElements(gauge::ElementHeader* root, std::uint32_t phase);
    void drawElements(gauge::ElementHeader* root);
    void killElements(gauge::ElementHeader* root);
    void installMouseAreas(gauge::MouseArea* list, gauge::GaugeHeader* header, void* sizePointer);
    void registerMouseAreas(gauge::MouseArea* list, gauge::GaugeHeader* header);
    void unregisterMouseAreas(gauge::MouseArea* list, gauge::GaugeHeader* header);
    void initializeVariable(gauge::ModuleVariable* variable);
    void lookupVariable(gauge::ModuleVariable* variable);

    void fail(const std::string& problem);  // the module cannot be run further

private:
    enum class Stage { loaded, installed, initialized, killed };
    template <typename Routine, typename... Arguments>
    void callRoutine(const char* what, Routine routine, Arguments... arguments);
    void requireStage(Stage least, const char* what) const;
    void log(Operation operation, std::uintptr_t a = 0, std::uintptr_t b = 0, std::uintptr_t c = 0);
    void collectTree(gauge::ElementHeader* root);
    bool isAncestor(std::size_t ancestor, std::size_t index) const;
    void checkCallbacks(const InstalledElement& element, std::size_t index);
    bool validVariable(const gauge::ModuleVariable* variable, const char* operation);
    std::string overlapping(const void* at, std::size_t size) const;
    void setUp(InstalledElement& element, std::size_t index);
    const Picture* loadPicture(int id, std::size_t index);
    void updateElement(InstalledElement& element, std::size_t index);
    void checkTextGuard(InstalledElement& element, std::size_t index);
    void releaseElements();

    const std::uint64_t serial_;
    CallTrace* trace_;  // before the library, whose loading it follows
    ModuleLibrary library_;
    RecordPointers pointers_;
    RecordMap moduleRecords_;                 // linkage, import table, gauge header, element cell
    RecordMap treeRecords_;                   // elements, next lists, the mouse-area list
    std::set<std::uintptr_t> variableSlots_;  // the ModuleVariables inside the elements
    gauge::ImportTable* importTable_ = nullptr;
    gauge::GaugeHeader* header_ = nullptr;
    std::string gaugeName_;
    Stage stage_ = Stage::loaded;
    std::string failure_;

    VariableStore variables_;
    std::vector<InstalledElement> elements_;
    std::vector<std::size_t> parents_;  // by tree index: the element whose list names it
    std::map<int, Picture> pictures_;
    std::vector<std::size_t> drawn_;
    std::vector<ServiceCall> calls_;
    std::vector<std::string> warnings_;
    int textBufferFaults_ = 0;
    std::optional<FloatControl> callFloatControl_;
    int floatControlFaults_ = 0;
    int updates_ = 0;
    gauge::MouseArea* mouseAreas_ = nullptr;
    bool mouseRegistered_ = false;
    const void* sizePointer_ = nullptr;
    TreeDrawer* drawer_ = nullptr;
};

// The table of operations the host hands every module.
void* const* hostServiceTable();

}  // namespace host
