# The two commands of the README:
#   make demo   grabs frames from simulated cameras with tevracam
#   make test   builds and runs every test, normal and sanitized builds
# Both install missing Debian packages first (scripts/install-deps.sh).
#
# make test runs, in order: the layout check (format-check), every test of the normal build (test-default), every
# test under AddressSanitizer + UndefinedBehaviorSanitizer (test-asan), the
# multi-camera test under ThreadSanitizer (test-tsan), each fuzz target for
# FUZZ_SECONDS (fuzz), the core tests under valgrind memcheck (valgrind), and a
# 2-minute soak (soak-ci), then builds the Debian packages and checks them
# installed (test-package). The API reference (docs) is built right after the
# layout check.
#
# Build directories can be moved, e.g. make test DEFAULT_DIR=build/mine-rel.

# Build and test parallelism follow the machine. ctest takes its number of
# tests at once from CTEST_PARALLEL_LEVEL: CMake 3.25's test presets hold only a
# fixed number, so they leave it out and keep the rest (time-outs, output).
JOBS ?= $(shell nproc)
export CTEST_PARALLEL_LEVEL ?= $(JOBS)
DEMO_OUT ?= demo-out
DEFAULT_DIR ?= build/default
ASAN_DIR ?= build/asan
TSAN_DIR ?= build/tsan
FUZZ_DIR ?= build/fuzz
FUZZ_COVERAGE_DIR ?= build/fuzz-coverage
FUZZ_SECONDS ?= 40
TSAN_REPEAT ?= 5
SOAK_MINUTES ?= 30

.PHONY: deps build build-asan build-tsan build-fuzz test test-default test-asan test-tsan fuzz fuzz-coverage valgrind \
        demo bench install clean format format-check soak soak-ci soak-asan

deps:
	@scripts/install-deps.sh

build: deps
	cmake --preset default -B $(DEFAULT_DIR)
	cmake --build $(DEFAULT_DIR) -j $(JOBS)

build-asan: deps
	cmake --preset asan -B $(ASAN_DIR)
	cmake --build $(ASAN_DIR) -j $(JOBS)

# Only the multi-camera test is built and run under ThreadSanitizer.
build-tsan: deps
	cmake --preset tsan -B $(TSAN_DIR)
	cmake --build $(TSAN_DIR) -j $(JOBS) --target tevra-multicamera-tests

# The fuzz targets and the libraries again, instrumented for libFuzzer (clang).
build-fuzz: deps
	cmake -S fuzz --preset fuzz -B $(FUZZ_DIR)
	cmake --build $(FUZZ_DIR) -j $(JOBS)

# The test presets of CMakePresets.json, on the build directories given here.
test-default: build
	ctest --preset default --test-dir $(DEFAULT_DIR)

test-asan: build-asan
	ctest --preset asan --test-dir $(ASAN_DIR)

# Eight cameras on eight threads; any report fails the run.
test-tsan: build-tsan
	TEVRA_PROVIDERS=sim TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	  $(TSAN_DIR)/tests/reliability/tevra-multicamera-tests --gtest_repeat=$(TSAN_REPEAT) --gtest_brief=1

# Each fuzz target for FUZZ_SECONDS, from the corpus kept in fuzz/corpus.
# Longer: make fuzz FUZZ_SECONDS=3600
fuzz: build-fuzz
	fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# The corpora of fuzz/corpus replayed on a build with source-based coverage
# (clang's -fprofile-instr-generate -fcoverage-mapping, Debian's llvm tools):
# one line per source file, PATH COVERED/TOTAL NN.N %, then the totals for
# TevraCamera/ and camsdk/.
fuzz-coverage: deps
	cmake -S fuzz --preset fuzz-coverage -B $(FUZZ_COVERAGE_DIR)
	cmake --build $(FUZZ_COVERAGE_DIR) -j $(JOBS)
	scripts/fuzz-coverage.sh $(FUZZ_COVERAGE_DIR)

# The core tests of the normal build under valgrind memcheck; any error or leak
# fails the run.
valgrind: build
	TEVRA_PROVIDERS=sim valgrind --error-exitcode=1 --leak-check=full \
	  --errors-for-leak-kinds=definite,indirect,possible --show-leak-kinds=definite,indirect,possible \
	  -q \
	  $(DEFAULT_DIR)/tests/core/tevra-core-tests --gtest_brief=1

# A production line in miniature for SOAK_MINUTES: four simulated cameras
# grabbing on their own threads, and a GigE camera of a protocol-level
# simulator (tevra-camsim when built, else Aravis's arv-fake-gv-camera-0.8)
# that loses 1 % of its packets and is restarted every 60 s while tevracam grab
# --reconnect records it. Prints memory, descriptors, threads, frames and
# reconnect times, and fails beyond their limits (tests/soak/SoakMain.cpp). The
# program moves itself into a loopback-only network namespace first.
# soak-ci is the 2-minute run of make test; soak-asan the same soak on the
# AddressSanitizer build.
SOAK_CAMSIM_XML ?= tests/aravis/data/tevra-gige-sim.xml
SOAK_CAMSIM_SEED ?= tests/soak/soak-gige.seed
soak-args = --tevracam $(1)/tools/tevracam/tevracam --work $(1)/soak-work \
  $(if $(wildcard $(1)/camsim/tevra-camsim),--camsim $(1)/camsim/tevra-camsim \
    --camsim-xml $(SOAK_CAMSIM_XML) --camsim-seed $(SOAK_CAMSIM_SEED))

soak: build
	$(DEFAULT_DIR)/tests/soak/tevra-soak --minutes $(SOAK_MINUTES) $(call soak-args,$(DEFAULT_DIR))

soak-ci: build
	$(DEFAULT_DIR)/tests/soak/tevra-soak --minutes 2 $(call soak-args,$(DEFAULT_DIR))

soak-asan: build-asan
	$(ASAN_DIR)/tests/soak/tevra-soak --minutes $(SOAK_MINUTES) $(call soak-args,$(ASAN_DIR))

# The layout of every C++ file against .clang-format (clang-format 14, Debian's).
CXX_SOURCES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null)
format-check: deps
	clang-format --dry-run --Werror $(CXX_SOURCES)
	@echo "format-check: $(words $(CXX_SOURCES)) files laid out as .clang-format says"

format: deps
	clang-format -i $(CXX_SOURCES)

# The layout, then every test in the normal build, then again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then ThreadSanitizer, the
# fuzzers, valgrind, the 2-minute soak, the API reference and the Debian packages.
test: format-check docs test-default test-asan test-tsan fuzz valgrind soak-ci test-package

# Builds only what the demo runs: tevracam and the Python module (tevra-demo).
demo: deps
	cmake --preset default -B $(DEFAULT_DIR)
	cmake --build $(DEFAULT_DIR) -j $(JOBS) --target tevra-demo
	@scripts/demo.sh $(DEFAULT_DIR)/tools/tevracam/tevracam $(DEMO_OUT)

bench: build
	$(DEFAULT_DIR)/bench/tevra-bench --benchmark_min_time=0.5

# What grabFrame's frame information costs against grabImage, paired.
bench-frameinfo: build
	$(DEFAULT_DIR)/bench/tevra-bench-frameinfo --benchmark_min_time=1 --benchmark_repetitions=5

# Frames per second through the library against Aravis alone, on Aravis's GigE
# Vision simulator. The program moves itself into a private network namespace
# with only loopback before any GigE Vision traffic (root, or an ordinary user
# where user namespaces are allowed) and exits with status 77 where it cannot.
.PHONY: bench-frameinfo bench-aravis
bench-aravis: build
	$(or $(DEFAULT_DIR),build/default)/bench/aravis/tevra-bench-aravis --benchmark_enable_random_interleaving=true

# Frames per second through the library against Aravis alone, on tevra-camsim's
# USB3 Vision camera (2448x2048 Mono8) through the test libusb. The program runs
# itself again with the test libusb in LD_LIBRARY_PATH and moves into a private
# network namespace with only loopback (the aravis provider also runs GigE
# Vision discovery); it exits with status 77 where it cannot.
.PHONY: bench-usb3
bench-usb3: build
	$(or $(DEFAULT_DIR),build/default)/bench/usb3/tevra-bench-usb3 --benchmark_enable_random_interleaving=true

# Latency from a pulse on tevra-camsim's input line (its I/O channel) to the
# frame, at 1, 30 and 200 pulses/s, through the library and through Aravis
# alone on the same camera; the ratio of their medians per rate. Same
# namespace rule as bench-aravis.
.PHONY: bench-trigger
bench-trigger: build
	$(or $(DEFAULT_DIR),build/default)/bench/camsim/tevra-bench-trigger --benchmark_repetitions=3

# Frames through payload packet loss (1 % and 5 %, with and without resend)
# from tevra-camsim, 1280x1024 Mono8 at 30 frames/s, 300 frames a case, each
# checked against the pattern. Same namespace rule as bench-aravis.
.PHONY: bench-loss
bench-loss: build
	$(or $(DEFAULT_DIR),build/default)/bench/camsim/tevra-bench-loss

# An open of a tevra-camsim camera that a killed host left held, against an
# open of the same camera free: both medians and their difference (the
# heartbeat time-out and one poll, about a second). Same namespace rule as
# bench-aravis.
.PHONY: bench-heartbeat
bench-heartbeat: build
	$(or $(DEFAULT_DIR),build/default)/bench/camsim/tevra-bench-heartbeat

# A Python grab loop (grab() and grab(out=)) against the same loop in C++
# (BM_GrabRGB8), side by side in one run.
.PHONY: bench-python
bench-python: build
	bench/python/grab_bench.py $(DEFAULT_DIR)

# tevracam grab recording a simulated 2448x2048 RGB8 camera at 30 frames/s to
# disk: written frames per second over the camera's rate, default settings and
# --jobs 1.
.PHONY: bench-tevracam
bench-tevracam: build
	scripts/bench-tevracam.sh $(DEFAULT_DIR)/tools/tevracam/tevracam

# tevracam info, get and set against arv-tool-0.8 doing the same read or write
# on one tevra-camsim camera, by serial and by address: median times and their
# ratio. Runs in a loopback-only network namespace; exits 77 where it cannot.
.PHONY: bench-features
bench-features: build
	scripts/bench-features.sh $(DEFAULT_DIR)

# tevracamsrc against the library's grab loop and against aravissrc on
# Aravis's GigE Vision simulator (a process of its own): frames per second,
# latency, held buffers, stop time with the camera killed. Moves itself into a
# loopback-only network namespace first; exits 77 where it cannot.
.PHONY: bench-gst
bench-gst: build
	$(DEFAULT_DIR)/bench/gst/tevra-bench-gst

# Debian packages of everything installed (cmake/DebianPackages.cmake), built
# under /usr in PACKAGE_DIR, written to PACKAGE_DIR/debs: install them with
# apt-get install ./$(PACKAGE_DIR)/debs/*.deb
PACKAGE_DIR ?= build/package
.PHONY: package test-package docs
package: deps
	cmake --preset package -B $(PACKAGE_DIR)
	cmake --build $(PACKAGE_DIR) -j $(JOBS)
	rm -f $(PACKAGE_DIR)/debs/*.deb
	cd $(PACKAGE_DIR) && cpack --config CPackConfig.cmake
	@ls -1 $(PACKAGE_DIR)/debs/*.deb

# The packages installed with apt-get into a throw-away copy of this machine's
# root (an overlay in a private mount and network namespace), then used as a
# user would, then purged (tests/packaging/check-packages.sh).
test-package: package
	tests/packaging/check-packages.sh $(PACKAGE_DIR)/debs $(CURDIR)

# The API reference: Doxygen over the public headers (docs/api/Doxyfile) into
# DOCS_DIR/html; an undocumented public function or type fails it.
DOCS_DIR ?= build/docs
docs: deps
	rm -rf $(DOCS_DIR) && mkdir -p $(DOCS_DIR)
	(cat docs/api/Doxyfile; echo "OUTPUT_DIRECTORY = $(DOCS_DIR)") | doxygen -
	@echo "docs: $(DOCS_DIR)/html/index.html"

install: build
	cmake --install $(DEFAULT_DIR) --prefix $(or $(PREFIX),/usr/local)

clean:
	rm -rf build $(DEMO_OUT)
