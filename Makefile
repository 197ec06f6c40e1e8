# The two commands a newcomer needs:
#   make run   - installs what is missing, builds, and starts the quiz program
#   make test  - the same with the test tools, then builds and runs every test
BUILD      ?= build
BUILD_SAN  ?= build-san
BUILD_FUZZ ?= build-fuzz
# make fuzz: each harness for FUZZ_SECONDS, FUZZ_JOBS at a time; FUZZ=NAME
# runs only the harnesses whose name holds NAME.
FUZZ_SECONDS ?= 60
FUZZ_JOBS  ?= 1
FUZZ       ?=
BUILD_PKG  ?= build-package
# The tree the README's install lines build and install from.
BUILD_RELEASE ?= build-release
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
# Warnings fail our own builds; the package build and a plain cmake
# configure leave them warnings.
WERROR     ?= ON
CONFIGURE   = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRIX_WERROR=$(WERROR)

.PHONY: all build run test test-san test-arm64 test-fuzz fuzz fuzz-build faults bench bench-check package package-tree uninstall clean

all: build

# A first configure for the programs alone needs no test tools; `make test`
# turns the tests on in the same build folder.
$(BUILD)/build.ninja:
	@scripts/setup.sh run
	cmake -S . -B $(BUILD) $(CONFIGURE) -DBUILD_TESTING=OFF

build: $(BUILD)/build.ninja
	@scripts/setup.sh run
	cmake --build $(BUILD) --target programs -j $(JOBS)

run: build
	@scripts/run.sh $(BUILD)/dist

test:
	@scripts/setup.sh test
	cmake -S . -B $(BUILD) $(CONFIGURE) -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j $(JOBS)
	$(MAKE) --no-print-directory package-tree BUILD_PKG=$(BUILD)/package-build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-san
	$(MAKE) --no-print-directory test-fuzz

# Unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
# built with the plain C++ forms of the SSE2 fast paths (the main build
# tests the fast paths, and the fuzz build runs them under the sanitizers).
test-san:
	@scripts/setup.sh test
	cmake -S . -B $(BUILD_SAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELTRIX_WERROR=$(WERROR) \
	  -DVELTRIX_SANITIZE=ON -DVELTRIX_PLAIN_CXX=ON -DBUILD_TESTING=ON
	cmake --build $(BUILD_SAN) -j $(JOBS)
	cd $(BUILD_SAN) && ctest --output-on-failure -j $(JOBS) -L unit

# The fuzz harnesses of tests/fuzz, built with clang in a tree of their own.
fuzz-build:
	@scripts/setup.sh test
	cmake -S . -B $(BUILD_FUZZ) $(CONFIGURE) -DBUILD_TESTING=ON -DVELTRIX_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(BUILD_FUZZ) --target fuzzers -j $(JOBS)

# Each harness a few seconds from its corpus: every kept input runs again.
test-fuzz: fuzz-build
	cd $(BUILD_FUZZ) && ctest --output-on-failure -j $(JOBS) -L '^fuzz$$'

fuzz: fuzz-build
	cd $(BUILD_FUZZ) && VELTRIX_FUZZ_SECONDS=$(FUZZ_SECONDS) \
	  ctest --output-on-failure -j $(FUZZ_JOBS) -L '^fuzz' $(if $(FUZZ),-R '$(FUZZ)')

# The unit tests built for arm64 by Debian's cross compiler and run under
# qemu-user: arm64 packages ship the plain C++ forms of the fast paths.
BUILD_ARM64 ?= build-arm64
# Left out there: the host-side checks of the test list, and the one test
# that runs the test binary again in a new process (exec), which qemu-user
# cannot do without binfmt_misc, which containers seldom have.
ARM64_LEFT_OUT = ^(time_limits|layering_quiz_screens|StartUpCost.NoSoundLibraryBeforeTheFirstTone)$$
test-arm64:
	@scripts/setup.sh arm64
	cmake -S . -B $(BUILD_ARM64) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRIX_WERROR=$(WERROR) \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/aarch64-linux-gnu.cmake -DBUILD_TESTING=ON
	cmake --build $(BUILD_ARM64) --target veltrix_tests dist_samples -j $(JOBS)
	cd $(BUILD_ARM64) && ctest --output-on-failure -j $(JOBS) -L unit -E '$(ARM64_LEFT_OUT)'

# The fault injection run at length (tests/unit/fault_injection_test.cpp):
# quizzes of one to eleven buffers, and every call short from the Nth on.
faults:
	@scripts/setup.sh test
	cmake -S . -B $(BUILD) $(CONFIGURE) -DBUILD_TESTING=ON
	cmake --build $(BUILD) --target veltrix_tests -j $(JOBS)
	VELTRIX_FAULTS=long $(BUILD)/veltrix_tests --gtest_filter='FaultInjection.*'

# make bench prints every benchmark's table and exits 0 when they ran, a
# goal missed or not; make bench-check also fails when a goal is missed by
# more than its spread.
# The package's tree (for the packaged start-up row) is built first at the
# same JOBS; the benchmarks' own step to bring it up to date then has
# nothing to do.
bench:
	@scripts/setup.sh test
	$(MAKE) --no-print-directory package-tree BUILD_PKG=$(BUILD)/package-build
	cmake -S . -B $(BUILD) $(CONFIGURE) -DBUILD_TESTING=ON
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)

bench-check:
	@scripts/setup.sh test
	$(MAKE) --no-print-directory package-tree BUILD_PKG=$(BUILD)/package-build
	cmake -S . -B $(BUILD) $(CONFIGURE) -DBUILD_TESTING=ON
	cmake --build $(BUILD) --target benchmarks-check -j $(JOBS)

# The Debian package, built as a distribution builds it: optimised, no
# tests, warnings not fatal, the distribution's hardening flags
# (dpkg-buildflags: stack protector, fortified functions, RELRO, immediate
# binding; PIE is the compiler's default), and the shared ncursesw, C++
# runtime and pugixml, so that their updates reach the programs.
# package-tree builds that tree alone; `make test` builds it beside its own
# build (in $(BUILD)/package-build), so that the package test packs and
# checks it without building the programs again inside the test run.
PKG_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
package: package-tree
	cd $(BUILD_PKG) && cpack
	@ls $(BUILD_PKG)/*.deb

package-tree:
	@scripts/setup.sh package
	cmake -S . -B $(BUILD_PKG) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRIX_WERROR=OFF \
	  -DBUILD_TESTING=OFF -DVELTRIX_STATIC_CURSES=OFF -DVELTRIX_STATIC_RUNTIME=OFF \
	  -DCMAKE_C_FLAGS="$$($(PKG_FLAGS) CPPFLAGS) $$($(PKG_FLAGS) CFLAGS)" \
	  -DCMAKE_CXX_FLAGS="$$($(PKG_FLAGS) CPPFLAGS) $$($(PKG_FLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(PKG_FLAGS) LDFLAGS)"
	cmake --build $(BUILD_PKG) -j $(JOBS)

# Removes what `cmake --install $(BUILD_RELEASE)` installed (as root when
# that was).
uninstall:
	cmake --build $(BUILD_RELEASE) --target uninstall

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_FUZZ) $(BUILD_PKG)
