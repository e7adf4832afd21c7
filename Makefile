# make        installs what the machine lacks, builds the pictures, native and Windows trees, fills dist/
# make gauge GAUGE=<gauge>  rebuilds one gauge's pictures and native module
# make test   builds, then runs every test of every tree and a short run of each fuzz target,
#             then the coverage gate, and ends with a table of each tree's build and test seconds
# make benchmark  measures each gauge module's update, draw and PNG per frame, and
#                 the live bench's round trip from a value to its picture
# make fuzz   runs the fuzz targets for FUZZ_SECONDS in all (default 600)
# make coverage  the native tests under gcc's coverage: lines and branches per folder, and the
#                gate: every line and branch of gauges/ (module code) and frame/ ran
# JOBS=n      jobs at once, for the whole of make (default: the cores make may use)
.PHONY: all deps gauge pictures native sanitize fuzzers pentium2 windows coverage_tree dist preview benchmark test fuzz \
    coverage clean

BUILD := build
JOBS ?= $(shell nproc)
# One pool of JOBS jobs for the whole of make: the trees build side by side,
# each tree's make taking its jobs from the pool (the recipes that run one
# are marked '+', which hands it the pool), so that no core waits while one
# tree links or configures.
MAKEFLAGS += -j$(JOBS)
CMAKE_CONFIGURE := cmake -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release -Wno-dev
PICTURES := $(CURDIR)/$(BUILD)/pictures/pictures
WINEPREFIX := $(CURDIR)/$(BUILD)/windows/wineprefix
# The gauge modules each build makes, one "NAME<TAB>FILE<TAB>outside|inside"
# a line, written by CMake from the modules that gauges/ lists.
NATIVE_MODULES := $(BUILD)/native/gauge_modules.txt
WINDOWS_MODULES := $(BUILD)/windows/gauge_modules.txt
# Each step's wall-clock and CPU seconds, in $(BUILD)/times/STEP.build and
# STEP.test; `make test` ends with their table.
TIMES := $(BUILD)/times
TIMED = bash tools/build_times/timed.sh $(TIMES)/$(1).$(2)
# A tree's build: everything the tree's `all` holds, on the shared pool.
BUILD_TREE = $(MAKE) --no-print-directory -C $(BUILD)/$(1)

all: preview

deps:
	@rm -rf $(TIMES) && mkdir -p $(TIMES) && date +%s >$(TIMES)/start
	@sh tools/setup/install-dependencies.sh
	@sh tools/setup/install-node-packages.sh

pictures: deps
	@$(call TIMED,pictures,build) $(CMAKE_CONFIGURE) -S . -B $(BUILD)/pictures -DGAUGE_BUILD=pictures >/dev/null
	+@$(call TIMED,pictures,build) $(call BUILD_TREE,pictures)

native: pictures
	@$(call TIMED,native,build) $(CMAKE_CONFIGURE) -S . -B $(BUILD)/native -DGAUGE_BUILD=native \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-native-i686.cmake -DGAUGE_PICTURES_DIR=$(PICTURES) \
	    -DGAUGE_WINDOWS_TREE=$(CURDIR)/$(BUILD)/windows >/dev/null
	+@$(call TIMED,native,build) $(call BUILD_TREE,native)

sanitize: pictures
	@$(call TIMED,sanitize,build) $(CMAKE_CONFIGURE) -S . -B $(BUILD)/sanitize -DGAUGE_BUILD=native -DGAUGE_SANITIZE=ON \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-native-i686.cmake -DGAUGE_PICTURES_DIR=$(PICTURES) >/dev/null
	+@$(call TIMED,sanitize,build) $(call BUILD_TREE,sanitize)

# The fuzz targets: the native tree built by clang with libFuzzer and the sanitizers.
fuzzers: pictures
	@$(call TIMED,fuzz,build) $(CMAKE_CONFIGURE) -S . -B $(BUILD)/fuzz -DGAUGE_BUILD=native -DGAUGE_FUZZ=ON \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-fuzz-i686.cmake -DGAUGE_PICTURES_DIR=$(PICTURES) >/dev/null
	+@$(call TIMED,fuzz,build) $(call BUILD_TREE,fuzz)

# Everything built for the Pentium II, for the modules' own tests on an
# emulated one.
pentium2: pictures
	@$(call TIMED,pentium2,build) $(CMAKE_CONFIGURE) -S . -B $(BUILD)/pentium2 -DGAUGE_BUILD=native -DGAUGE_PENTIUM2=ON \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-native-i686.cmake -DGAUGE_PICTURES_DIR=$(PICTURES) >/dev/null
	+@$(call TIMED,pentium2,build) $(call BUILD_TREE,pentium2)

windows: pictures
	@$(call TIMED,windows,build) $(CMAKE_CONFIGURE) -S . -B $(BUILD)/windows -DGAUGE_BUILD=windows \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake -DGAUGE_PICTURES_DIR=$(PICTURES) >/dev/null
	+@$(call TIMED,windows,build) $(call BUILD_TREE,windows)

dist: native windows
	@rm -rf dist/linux dist/*.gau
	@mkdir -p dist/linux
	@cut -f2 $(WINDOWS_MODULES) | while read -r file; do cp "$$file" dist/; done
	@cut -f2 $(NATIVE_MODULES) | while read -r file; do cp "$$file" dist/linux/; done
	@cp $(BUILD)/native/tools/gaugeview/gaugeview dist/linux/gaugeview
	@cp $(BUILD)/native/tools/gaugeview/gaugeview_module dist/linux/gaugeview_module
	@cp $(BUILD)/windows/tools/gaugeview/gaugeview_module.exe dist/linux/gaugeview_module.exe
	@echo "modules: $$(ls dist/*.gau dist/linux/*.so 2>/dev/null | tr '\n' ' ')"

# The built-in whole flight, played to every gauge module in dist/linux; a
# module whose knobs lie beside its screen shows them (GAUGE_OUTSIDE_VIEW).
preview: dist
	@mkdir -p dist/preview
	@rm -f dist/preview/*.gif dist/preview/*.png
	@while IFS='	' read -r name file view; do \
	    outside=""; [ "$$view" = outside ] && outside=--outside; \
	    dist/linux/gaugeview "dist/linux/$$name.so" --scenario default --scale 2 $$outside \
	        -o dist/preview/$$name.gif </dev/null || exit 1; \
	done < $(NATIVE_MODULES)
	@echo "previews: $(CURDIR)/dist/preview/"

# One gauge again after an edit, in seconds: its pictures and its native
# module. A bench serving build/native/modules/<gauge>/<Module>.so reloads it.
gauge:
	@[ -n "$(GAUGE)" ] && [ -d gauges/$(GAUGE) ] || \
	    { echo "usage: make gauge GAUGE=<gauge>, one of: $$(ls -d gauges/*/ | xargs -n1 basename | tr '\n' ' ')" >&2; exit 2; }
	@[ -f $(BUILD)/native/CMakeCache.txt ] || $(MAKE) --no-print-directory native
	@# A gauge listed since the trees were configured: CMake takes the list again.
	+@$(call BUILD_TREE,pictures) cmake_check_build_system
	+@$(call BUILD_TREE,native) cmake_check_build_system
	+@$(call BUILD_TREE,pictures) $(GAUGE)_pictures
	+@$(call BUILD_TREE,native) $(GAUGE)
	@cut -f2 $(NATIVE_MODULES) | grep "/modules/$(GAUGE)/" | sed 's/^/module: /'

# What a frame costs each gauge module (update, draw, PNG at scale 1 and 3),
# the live bench's round trip from a value sent to its picture, the
# instructions a frame of each module's own code, how long each module's
# preview takes, and in Chromium the page's pointer to painted picture against
# its floor, idle and under load; not part of `make test`.
benchmark: native windows $(WINEPREFIX)/system.reg
	@$(BUILD)/native/tests/benchmark/frame_benchmark
	@$(BUILD)/native/tests/benchmark/bench_round_trip
	@sh tests/benchmark/module_instructions.sh $(BUILD)/native/tests/benchmark/module_frames \
	    $$(cut -f2 $(NATIVE_MODULES))
	@sh tests/benchmark/preview_time.sh $(BUILD)/native/tools/gaugeview/gaugeview \
	    "$$(awk -F'\t' '$$3 == "outside" { print $$1 }' $(NATIVE_MODULES))" $$(cut -f2 $(NATIVE_MODULES))
	@cd tests/browser && GAUGEVIEW=$(CURDIR)/$(BUILD)/native/tools/gaugeview/gaugeview \
	    GAUGE_MODULES="$$(cut -f2 $(CURDIR)/$(NATIVE_MODULES) | sed 's|^[^/]|$(CURDIR)/&|' | paste -sd:)" node bench.benchmark.mjs

# Wine builds its prefix on first use; make it once, before tests run in
# parallel (while the trees build).
$(WINEPREFIX)/system.reg: | deps
	@mkdir -p $(WINEPREFIX)
	@$(call TIMED,wineprefix,build) sh -c 'WINEPREFIX=$(WINEPREFIX) WINEDEBUG=-all \
	    WINEDLLOVERRIDES=mscoree,mshtml= wineboot -i >/dev/null 2>&1; WINEPREFIX=$(WINEPREFIX) wineserver -w' || true

# Every tree's tests, one tree after another on all JOBS cores, once every
# tree is built: the tests with deadlines of their own then have the cores
# to themselves. Ends with what each tree cost.
# The coverage tree's tests come last, and with them the gate.
TEST_TREES := pictures native sanitize fuzz pentium2 windows
test: preview sanitize fuzzers pentium2 coverage_tree $(WINEPREFIX)/system.reg
	@for tree in $(TEST_TREES); do \
	    echo "ctest in $(BUILD)/$$tree"; \
	    $(call TIMED,$$tree,test) ctest --test-dir $(BUILD)/$$tree --output-on-failure -j $(JOBS) || exit 1; \
	done
	@echo "ctest in $(BUILD)/coverage, and the coverage gate"
	@$(call TIMED,coverage,test) $(COVERAGE_RUN)
	@sh tools/build_times/time_table.sh $(TIMES) $(TEST_TREES) coverage wineprefix

# Each fuzz target for its share of FUZZ_SECONDS, going on from the inputs
# that earlier runs kept in build/fuzz/runs/.
FUZZ_SECONDS ?= 600
fuzz: fuzzers
	@sh tests/fuzz/fuzz_all.sh $(BUILD)/fuzz/tests/fuzz/fuzz_targets.txt $(FUZZ_SECONDS) $(CURDIR)/$(BUILD)/fuzz/runs

# The native tests under gcc's coverage, unoptimised so that lines and
# branches match the source, with the fuzz targets' kept inputs replayed;
# then the table per folder and the gate.
COVERAGE_RUN = sh tools/coverage/coverage.sh $(CURDIR) $(CURDIR)/$(BUILD)/coverage $(JOBS)
coverage_tree: pictures
	@$(call TIMED,coverage,build) cmake -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Debug -Wno-dev -S . \
	    -B $(BUILD)/coverage -DGAUGE_BUILD=native -DGAUGE_COVERAGE=ON \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-native-i686.cmake -DGAUGE_PICTURES_DIR=$(PICTURES) >/dev/null
	+@$(call TIMED,coverage,build) $(call BUILD_TREE,coverage)

coverage: coverage_tree
	@$(call TIMED,coverage,test) $(COVERAGE_RUN)

clean:
	rm -rf $(BUILD) dist
