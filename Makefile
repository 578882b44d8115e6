# The two commands of the README:
#   make demo   grabs frames from simulated cameras with tevracam
#   make test   builds and runs every test, normal and sanitized builds
# Both install missing Debian packages first (scripts/install-deps.sh).

JOBS ?= $(shell nproc)
DEMO_OUT ?= demo-out

.PHONY: deps build build-asan test test-default test-asan demo bench install clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

build-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)

test-default: build
	ctest --preset default

test-asan: build-asan
	ctest --preset asan

# Every test in the normal build, then again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
test: test-default test-asan

demo: build
	@scripts/demo.sh build/default/tools/tevracam/tevracam $(DEMO_OUT)

bench: build
	build/default/bench/tevra-bench --benchmark_min_time=0.5

# Frames per second through the library against Aravis alone, on Aravis's GigE
# Vision simulator. The program moves itself into a private network namespace
# with only loopback before any GigE Vision traffic (root, or an ordinary user
# where user namespaces are allowed) and exits with status 77 where it cannot.
.PHONY: bench-aravis
bench-aravis: build
	$(or $(DEFAULT_DIR),build/default)/bench/aravis/tevra-bench-aravis --benchmark_enable_random_interleaving=true

install: build
	cmake --install build/default --prefix $(or $(PREFIX),/usr/local)

clean:
	rm -rf build $(DEMO_OUT)
