// Every module computes the same whatever floating-point state the host
// leaves it in, and gives the host its own state back. Two copies of each
// module run the same flight side by side: one in our host's own state, one
// with the x87 unit at 24-bit precision rounding toward zero and SSE rounding
// toward zero and flushing denormals, set before every call into the module.
// Every gauge module flies one made from the tokens it reads and its mouse
// areas; each gauge's own edges follow.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "frame/host_services.h"
#include "gauge_deliverables.h"
#include "host/panel/float_control.h"
#include "host/panel/panel.h"
#include "module_copies.h"
#include "nasty_values.h"
#include "navigation_display_panel.h"
#include "record_watch.h"

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// What the host can see of an element after a frame.
struct ElementView {
    std::uint64_t results[3];  // bit patterns, so that a not-a-number compares too
    bool set[3];
    bool hidden;
    std::string text;
    std::uint32_t colour;
};

// A text's callback may return its text's address read as a double, which
// differs from host to host.
bool readsText(const host::InstalledElement& element) {
    if (element.kind() != gauge::stringKind) return false;
    const auto* string = reinterpret_cast<const gauge::StringElement*>(element.record);
    for (const auto& variable : string->variables)
        if (gauge::isTextToken(variable.token)) return true;
    return false;
}

ElementView view(const host::InstalledElement& element) {
    ElementView seen{};
    for (int i = 0; i < 3 && !readsText(element); ++i) {
        seen.set[i] = element.results[i].has_value();
        const double value = element.results[i].value_or(0.0);
        std::memcpy(&seen.results[i], &value, sizeof value);
    }
    seen.hidden = element.hidden();
    seen.text = element.text();
    seen.colour = element.colour();
    return seen;
}

// One step of a flight: values set (or a knob clicked) before two frames,
// and what the step must show in the host's own state.
struct Step {
    std::string what;
    std::function<void(host::Panel&)> apply;
    std::function<void(const host::Panel&)> check = nullptr;
};

// A module loaded from a copy of its own, so that the two runs share no state.
struct ModuleRun {
    ModuleRun(const std::string& module, const std::string& label, std::optional<host::FloatControl> control)
        : file(module, label, module_copies::readFile(module)) {
        const host::FloatControl own = host::currentFloatControl();
        if (control) host::setFloatControl(*control);
        const host::FloatControl before = host::currentFloatControl();
        panel = std::make_unique<host::Panel>(file.path());
        loadLeft = host::currentFloatControl();
        host::setFloatControl(own);
        EXPECT_EQ(describe(loadLeft), describe(before)) << "loading " << file.path();
        panel->setCallFloatControl(control);
        panel->start();
    }
    module_copies::ScratchModule file;
    std::unique_ptr<host::Panel> panel;
    host::FloatControl loadLeft;
};

void expectSameViews(const host::Panel& own, const host::Panel& hostile, const std::string& where) {
    ASSERT_EQ(own.elements().size(), hostile.elements().size());
    for (std::size_t i = 0; i < own.elements().size(); ++i) {
        const ElementView a = view(own.element(i));
        const ElementView b = view(hostile.element(i));
        const std::string element = where + ", " + host::describeElement(own.element(i), i);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(a.set[k], b.set[k]) << element;
            EXPECT_EQ(a.results[k], b.results[k])
                << element << ": result " << k << " is " << own.element(i).results[k].value_or(0.0)
                << " in the host's own state, " << hostile.element(i).results[k].value_or(0.0)
                << " in the hostile one";
        }
        EXPECT_EQ(a.hidden, b.hidden) << element;
        EXPECT_EQ(a.text, b.text) << element;
        EXPECT_EQ(a.colour, b.colour) << element;
    }
}

void flySideBySide(const std::string& module, const std::vector<Step>& steps) {
    ModuleRun own(module, "own-state", std::nullopt);
    ModuleRun hostile(module, "hostile-state", host::hostileFloatControl);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (ModuleRun* run : {&own, &hostile}) step.apply(*run->panel);
        for (int frame = 0; frame < 2; ++frame) {
            own.panel->runFrame();
            hostile.panel->runFrame();
            expectSameViews(*own.panel, *hostile.panel, step.what + ", frame " + std::to_string(frame + 1));
        }
        if (step.check) step.check(*own.panel);
    }
    own.panel->kill();
    hostile.panel->kill();
    for (ModuleRun* run : {&own, &hostile}) {
        EXPECT_EQ(run->panel->floatControlFaults(), 0);
        EXPECT_TRUE(run->panel->warnings().empty())
            << (run->panel->warnings().empty() ? "" : run->panel->warnings().front());
    }
    // Unloading runs the runtime's shutdown, which must leave the state alone too.
    const host::FloatControl ownState = host::currentFloatControl();
    host::setFloatControl(host::hostileFloatControl);
    hostile.panel.reset();
    const host::FloatControl left = host::currentFloatControl();
    host::setFloatControl(ownState);
    EXPECT_EQ(describe(left), describe(host::hostileFloatControl)) << "unloading the module";
}

// The doubles next to a value, and the value itself.
std::vector<double> around(double value) {
    return {std::nextafter(value, -infinity), value, std::nextafter(value, infinity)};
}

Step setDouble(std::string what, int token, double value,
               std::function<void(const host::Panel&)> check = nullptr) {
    return {std::move(what), [=](host::Panel& panel) { panel.variables().setDouble(token, value); },
            std::move(check)};
}

// ---- Every gauge module: each token it reads, as its elements and its
// registered variables name them, swept through ordinary and nasty values of
// its kind, then each mouse area clicked with the sweep again, then every
// token at once to each nasty value.

struct ModuleInputs {
    std::vector<std::int32_t> tokens;
    std::vector<std::pair<int, int>> areaCentres;
};

ModuleInputs inputsOf(const std::string& module) {
    host::Panel panel(module);
    panel.start();
    ModuleInputs inputs{fuzz::RecordWatch(panel).tokens(), {}};
    const gauge::MouseArea* area = panel.mouseAreas();
    for (int i = 0; area != nullptr && area[i].type != gauge::mouseListEnd; ++i)
        inputs.areaCentres.emplace_back(area[i].boxX + area[i].boxWidth / 2,
                                        area[i].boxY + area[i].boxHeight / 2);
    panel.kill();
    return inputs;
}

// Ordinary numbers of every size from a thousandth to a hundred thousand,
// both signs, whole and not, and the nasty ones.
std::vector<double> sweptNumbers() {
    std::vector<double> numbers;
    for (double size = 1e-3; size <= 1e5; size *= 10)
        for (const double value : {size, -size, size * 3.7, -size * 3.7}) numbers.push_back(value);
    for (const double whole : {90.0, 180.0, 359.0, 360.0, 16383.0, 16384.0}) numbers.push_back(whole);
    numbers.insert(numbers.end(), std::begin(fuzz::nastyNumbers), std::end(fuzz::nastyNumbers));
    return numbers;
}

void setToken(host::VariableStore& store, std::int32_t token, std::size_t entry) {
    static const std::vector<double> numbers = sweptNumbers();
    if (gauge::isTextToken(token)) {
        const auto& text = fuzz::nastyTexts[entry % std::size(fuzz::nastyTexts)];
        if (text)
            store.setText(token, *text);
        else
            store.setNullText(token);
    } else if (gauge::isIntegerToken(token)) {
        store.setInteger(token, fuzz::nastyIntegers[entry % std::size(fuzz::nastyIntegers)]);
    } else {
        store.setDouble(token, numbers[entry % numbers.size()]);
    }
}

// How many entries a token of this kind sweeps through.
std::size_t entriesFor(std::int32_t token) {
    if (gauge::isTextToken(token)) return std::size(fuzz::nastyTexts);
    if (gauge::isIntegerToken(token)) return std::size(fuzz::nastyIntegers);
    return sweptNumbers().size();
}

void sweepEachToken(std::vector<Step>& steps, const std::vector<std::int32_t>& tokens,
                    const std::string& after) {
    for (const std::int32_t token : tokens)
        for (std::size_t entry = 0; entry < entriesFor(token); ++entry)
            steps.push_back({after + "token " + std::to_string(token) + ", value " + std::to_string(entry),
                             [=](host::Panel& panel) { setToken(panel.variables(), token, entry); }});
}

std::vector<Step> flightOverTokens(const ModuleInputs& inputs) {
    std::vector<Step> steps;
    sweepEachToken(steps, inputs.tokens, "");
    for (const auto& [x, y] : inputs.areaCentres) {
        const std::string where = "after a click at " + std::to_string(x) + "," + std::to_string(y) + ", ";
        steps.push_back({where, [x, y](host::Panel& panel) { panel.click(x, y); }});
        sweepEachToken(steps, inputs.tokens, where);
    }
    for (std::size_t entry = 0; entry < std::size(fuzz::nastyNumbers); ++entry)
        steps.push_back({"every token at value " + std::to_string(entry),
                         [tokens = inputs.tokens, entry](host::Panel& panel) {
                             for (const std::int32_t token : tokens)
                                 setToken(panel.variables(), token, entry);
                         }});
    return steps;
}

class EveryModule : public testing::TestWithParam<gauge_modules::Deliverable> {};

TEST_P(EveryModule, ComputesOverItsOwnTokensAsInTheHostsOwn) {
    const ModuleInputs inputs = inputsOf(GetParam().path);
    ASSERT_FALSE(inputs.tokens.empty()) << "the module reads no token";
    flySideBySide(GetParam().path, flightOverTokens(inputs));
}

INSTANTIATE_TEST_SUITE_P(HostileFloatState, EveryModule, testing::ValuesIn(gauge_modules::deliverables),
                         [](const testing::TestParamInfo<gauge_modules::Deliverable>& module) {
                             return std::string(module.param.name);
                         });

// ---- The vertical speed scale: the pointer bands' and readouts' edges.

constexpr double feetPerMinutePerUnit = 60.0 / 0.3048 / 256.0;

std::vector<Step> verticalSpeedFlight() {
    std::vector<Step> steps;
    const int edges[] = {-10000, -6000, -5999, -3100, -3099, -166, -165, -10,  -9,   0,
                         9,      10,    165,   166,   3099,  3100, 5999, 6000, 10000};
    for (const int fpm : edges)
        for (const double value : around(fpm / feetPerMinutePerUnit))
            steps.push_back(setDouble("rate " + std::to_string(fpm) + " ft/min", 65, value));
    steps.push_back(
        setDouble("a climb of 3,100 ft/min", 65, 3100.5 / feetPerMinutePerUnit, [](const host::Panel& panel) {
            EXPECT_FALSE(panel.element(3).hidden());
            EXPECT_EQ(panel.element(3).text(), "31");
        }));
    for (const double value : {infinity, -infinity, notANumber, DBL_MAX, -DBL_MAX, DBL_TRUE_MIN})
        steps.push_back(setDouble("rate value " + std::to_string(value), 65, value));
    return steps;
}

TEST(HostileFloatState, VerticalSpeedScaleComputesAsInTheHostsOwn) {
    flySideBySide(MODULE_VERTICAL_SPEED, verticalSpeedFlight());
}

// ---- The system display: the height thresholds and the gear bands.

constexpr double feetPerMetre = 3.280843;

Step place(std::string what, double altitude, double gear, double doors = 1, double spoilers = 0,
           std::function<void(const host::Panel&)> check = nullptr) {
    return {std::move(what),
            [=](host::Panel& panel) {
                auto& values = panel.variables();
                values.setDouble(2, 0);
                values.setDouble(73, altitude);
                values.setDouble(333, gear);
                values.setDouble(136, doors);
                values.setDouble(171, doors);
                values.setDouble(325, spoilers);
            },
            std::move(check)};
}

std::vector<Step> systemDisplayFlight() {
    std::vector<Step> steps;
    // The height is altitude × 3.280843 − 9 feet: exactly 0 and 800 here.
    for (const double height : {0.0, 800.0})
        for (const double altitude : around((height + 9) / feetPerMetre))
            for (const double gear : {0.0, 500.0, 16383.0})
                for (const double doors : {0.0, 1.0})
                    steps.push_back(
                        place("height " + std::to_string(height) + ", gear " + std::to_string(gear), altitude,
                              gear, doors));
    const double gearBounds[] = {0, 1000, 3000, 6000, 9000, 12000, 16380};
    for (const double bound : gearBounds)
        for (const double gear : around(bound))
            for (const double spoilers : around(16000))
                steps.push_back(
                    place("gear " + std::to_string(gear), 3000 / feetPerMetre, gear, 1, spoilers));
    steps.push_back(place("at 400 ft, gear up", 409 / feetPerMetre, 0.5, 1, 0, [](const host::Panel& panel) {
        EXPECT_FALSE(panel.element(1).hidden());  // the wheel page
    }));
    for (const double altitude : {infinity, -infinity, notANumber, DBL_MAX, -DBL_MAX, DBL_TRUE_MIN})
        steps.push_back(place("altitude " + std::to_string(altitude), altitude, 8000));
    return steps;
}

TEST(HostileFloatState, SystemDisplayComputesAsInTheHostsOwn) {
    flySideBySide(MODULE_SYSTEM_DISPLAY, systemDisplayFlight());
}

// ---- The navigation display: readouts that round, the first VOR's flag,
// the heading scale and the pointers in both modes.

using namespace navigation_display_test;

Step values(std::string what, std::vector<std::pair<int, double>> settings,
            std::function<void(const host::Panel&)> check = nullptr) {
    return {std::move(what),
            [=](host::Panel& panel) {
                for (const auto& [token, value] : settings) panel.variables().setDouble(token, value);
            },
            std::move(check)};
}

Step click(std::string what, int x, int y) {
    return {std::move(what), [=](host::Panel& panel) { EXPECT_TRUE(panel.click(x, y)); }};
}

std::function<void(const host::Panel&)> expectText(std::size_t row, std::string text) {
    return [=](const host::Panel& panel) {
        EXPECT_FALSE(panel.element(row).hidden()) << "tree index " << row;
        EXPECT_EQ(panel.element(row).text(), text) << "tree index " << row;
    };
}

std::vector<Step> navigationDisplayFlight() {
    std::vector<Step> steps;
    steps.push_back({"the first VOR gives data", [](host::Panel& panel) {
                         panel.variables().setInteger(vor1Flag, 1);
                         panel.variables().setText(vor1Ident, "TOU");
                     }});
    steps.push_back(values("wind 359.6", {{windSpeedToken, 359.6}, {windDirectionToken, 359.6}},
                           expectText(windSpeed, "360")));
    steps.push_back(values("wind 0.5", {{windSpeedToken, 0.5}, {windDirectionToken, 2.5}}));
    struct TimeToGo {
        double distance;
        double speed;
        const char* text;
    };
    const TimeToGo times[] = {{1.0, 20.0, " 0:03"},
                              {100.0, 60.0, " 1:40"},
                              {1400.0, 60.0, "23:20"},
                              {12.0, 240.0, " 0:03"},
                              {1379.99, 60.0, "22:59"}};
    for (const TimeToGo& time : times)
        steps.push_back(values("time to go " + std::string(time.text),
                               {{vor1Distance, time.distance}, {groundSpeed, time.speed}, {course, 359.6}},
                               expectText(timeReadout, time.text)));
    steps.push_back(values("course and distance", {{course, 0.5}, {vor1Distance, 99.95}},
                           expectText(distanceReadout, "100.0")));
    // The heading across the whole circle, the first VOR's radial against it.
    for (double h = 0.05; h < 360.0; h += 7.3)
        steps.push_back(values("heading " + std::to_string(h), {{heading, h},
                                                                {vor1Radial, (h * 1.7 + 3.1) * 182.0},
                                                                {vor2Bearing, h + 41.9},
                                                                {adfBearing, 44.9 - h},
                                                                {windHeading, h},
                                                                {course, h + 0.1},
                                                                {deviation, h / 100.0}}));
    for (const double edge : {40.0, 39.0, 320.0, 321.0, 0.0, 360.0})
        for (const double h : around(edge))
            steps.push_back(values("label edge at heading " + std::to_string(h), {{heading, h}}));
    steps.push_back(click("right selector", 254 + 7, -63 + 7));
    steps.push_back(click("left selector", 197 + 7, -64 + 7));
    steps.push_back(values("flags", {{adfFlag, 0.5}, {vor2Flag, 1.0}, {vor2Distance, 12.25}}));
    steps.push_back(click("rose mode", 184 + 23, -99 + 15));
    for (double h = 3.3; h < 360.0; h += 29.9)
        steps.push_back(values("rose heading " + std::to_string(h), {{heading, h}, {course, 360.0 - h}}));
    steps.push_back(
        {"the cyan course set", [](host::Panel& panel) { panel.variables().setInteger(courseCode, 128); }});
    for (const double value : {infinity, -infinity, notANumber, DBL_MAX, -DBL_MAX, DBL_TRUE_MIN})
        steps.push_back(values("everything " + std::to_string(value), {{heading, value},
                                                                       {windDirectionToken, -value},
                                                                       {windHeading, value},
                                                                       {course, -value},
                                                                       {vor1Radial, value},
                                                                       {vor1Distance, value},
                                                                       {groundSpeed, value / 1e300}}));
    steps.push_back(click("arc mode again", 184 + 23, -99 + 15));
    steps.push_back(click("right selector back", 254 + 7, -63 + 7));
    steps.push_back(click("left selector back", 197 + 7, -64 + 7));
    return steps;
}

TEST(HostileFloatState, NavigationDisplayComputesAsInTheHostsOwn) {
    flySideBySide(MODULE_NAVIGATION_DISPLAY, navigationDisplayFlight());
}

// A host that unmasks the invalid-operation exception: the module's
// comparisons with a not-a-number raise its flag under the module's own
// masks, and the flag must not reach the host, whose next waiting x87
// instruction would trap on it.
TEST(HostileFloatState, AHostUnmaskingInvalidOperationsIsNeverTrapped) {
    const auto statusFlags = [] {
        std::uint16_t status;
        asm volatile("fnstsw %0" : "=m"(status));
        return status & 0x3F;
    };
    const host::FloatControl own = host::currentFloatControl();
    const host::FloatControl unmasked{0x027E, own.sse};
    ModuleRun run(MODULE_NAVIGATION_DISPLAY, "unmasked-invalid", unmasked);
    auto& values = run.panel->variables();
    values.setInteger(vor1Flag, 1);
    for (const int token : {heading, windHeading, windDirectionToken, windSpeedToken, course, vor1Radial,
                            vor1Distance, groundSpeed, adfFlag, vor2Flag, vor2Bearing, adfBearing, deviation})
        values.setDouble(token, notANumber);
    for (int frame = 0; frame < 3; ++frame) {
        const int before = statusFlags();
        run.panel->runFrame();
        EXPECT_TRUE(run.panel->click(184 + 23, -99 + 15));
        EXPECT_EQ(statusFlags(), before) << "frame " << frame + 1;
    }
    // With the host's own masks loaded, a flag left pending would trap here.
    host::setFloatControl(unmasked);
    asm volatile("fwait");
    host::setFloatControl(own);
    EXPECT_EQ(run.panel->floatControlFaults(), 0);
}

// ---- Results at the edges of the double range: a register holds a wider
// exponent than a double, so an overflow would stay finite and a result
// below the smallest normal double would keep all 53 bits. The module hands
// the host doubles: the register that returns a callback's result, read in
// full, holds exactly what double arithmetic gives.

using WideNeedleCallback = long double(GAUGE_CALL*)(gauge::ModuleVariable*);

// Calls a needle's callback once more while the module draws, when it may
// look variables up, and reads the register its result comes back in whole.
struct WideResult : host::TreeDrawer {
    explicit WideResult(std::size_t element) : row(element) {}
    void drawTree(host::Panel& panel) override {
        auto* needle = reinterpret_cast<gauge::NeedleElement*>(panel.element(row).record);
        WideNeedleCallback callback;
        static_assert(sizeof callback == sizeof needle->callback);
        std::memcpy(&callback, &needle->callback, sizeof callback);
        // As the update routine calls it: double precision, round to nearest.
        const host::FloatControl own = host::currentFloatControl();
        host::setFloatControl({0x027F, own.sse});
        result = callback(&needle->variable);
        host::setFloatControl(own);
    }
    std::size_t row;
    long double result = 0;
};

// The first VOR's bearing for a radial whose product with the radial unit
// lies below the smallest normal double: one where rounding first to 53 bits
// and then to the subnormal's precision gives another double than rounding
// once, so that only a stored double gives the right one.
double radialRoundedTwiceOtherwise() {
    const double unit = 0.005494505494505495;
    double radial = std::ldexp(1.0, -1021);  // its product a subnormal with 46 bits
    for (int step = 0; step < 100000; ++step, radial = std::nextafter(radial, infinity)) {
        const double once = radial * unit;
        const double twice = std::ldexp(std::ldexp(radial, 600) * unit, -600);
        if (once != twice) return radial;
    }
    ADD_FAILURE() << "no radial rounds differently twice";
    return 0.0;
}

TEST(ResultsAtTheRangeEdges, AreTheDoublesThatDoubleArithmeticGives) {
#ifndef __SSE2_MATH__
    // The expected doubles are this program's own arithmetic: built like a
    // module, for the x87 unit, it has the unit's exponent range and rounds
    // a subnormal twice itself. The native and Windows trees run the case.
    GTEST_SKIP() << "the test program's arithmetic is not double arithmetic";
#endif
    Display display;
    const double radial = radialRoundedTwiceOtherwise();
    struct Case {
        std::string what;
        std::vector<std::pair<int, double>> settings;
        std::size_t row;
        double expected;  // computed here, in SSE double arithmetic
    };
    const Case cases[] = {
        {"wind arrow overflowing",
         {{windDirectionToken, DBL_MAX}, {windHeading, -DBL_MAX}},
         windArrow,
         infinity},
        {"wind arrow overflowing below",
         {{windDirectionToken, -DBL_MAX}, {windHeading, DBL_MAX}},
         windArrow,
         -infinity},
        {"course overflowing", {{course, DBL_MAX}, {heading, -DBL_MAX}}, cyanPointer, infinity},
        {"first VOR below the normal doubles",
         {{vor1Radial, radial}, {heading, 400.0}},
         arcVor1Head,
         radial * 0.005494505494505495},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [token, value] : c.settings) display.set(token, value);
        display.settle();
        EXPECT_EQ(display.result(c.row), c.expected);
        WideResult wide(c.row);
        display.panel.attachDrawer(&wide);
        display.frame();
        display.panel.attachDrawer(nullptr);
        EXPECT_EQ(wide.result, static_cast<long double>(c.expected));
    }
}

// ---- Our host sees a module that leaves the state changed.

TEST(FloatStateCheck, ACallThatLeavesTheControlWordChangedIsAWarning) {
    host::Panel panel(MODULE_FIXTURE_LEAVES_FLOAT_CONTROL);
    panel.start();
    panel.runFrame();
    EXPECT_EQ(panel.floatControlFaults(), 0);
    const host::FloatControl before = host::currentFloatControl();
    ASSERT_TRUE(panel.click(35, 5));
    EXPECT_EQ(describe(host::currentFloatControl()), describe(before)) << "the host's own state is back";
    EXPECT_EQ(panel.floatControlFaults(), 1);
    ASSERT_EQ(panel.warnings().size(), 1u);
    EXPECT_NE(panel.warnings()[0].find("the mouse routine left the x87 control word 0x007F"),
              std::string::npos)
        << panel.warnings()[0];
}

}  // namespace
