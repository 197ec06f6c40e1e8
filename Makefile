# The two commands a newcomer needs:
#   make run   - installs what is missing, builds, and starts the quiz program
#   make test  - the same setup, then builds and runs every test
BUILD      ?= build
BUILD_SAN  ?= build-san
BUILD_FUZZ ?= build-fuzz
# make fuzz: each harness for FUZZ_SECONDS, FUZZ_JOBS at a time; FUZZ=NAME
# runs only the harnesses whose name holds NAME.
FUZZ_SECONDS ?= 60
FUZZ_JOBS  ?= 1
FUZZ       ?=
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all setup build run test test-san test-fuzz fuzz fuzz-build bench clean

all: build

setup:
	@scripts/setup.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run.sh $(BUILD)/dist

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-san
	$(MAKE) --no-print-directory test-fuzz

# Unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
test-san: setup
	cmake -S . -B $(BUILD_SAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELTRIX_SANITIZE=ON
	cmake --build $(BUILD_SAN) -j $(JOBS)
	cd $(BUILD_SAN) && ctest --output-on-failure -j $(JOBS) -L unit

# The fuzz harnesses of tests/fuzz, built with clang in a tree of their own.
fuzz-build: setup
	cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRIX_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(BUILD_FUZZ) --target fuzzers -j $(JOBS)

# Each harness a few seconds from its corpus: every kept input runs again.
test-fuzz: fuzz-build
	cd $(BUILD_FUZZ) && ctest --output-on-failure -j $(JOBS) -L '^fuzz$$'

fuzz: fuzz-build
	cd $(BUILD_FUZZ) && VELTRIX_FUZZ_SECONDS=$(FUZZ_SECONDS) \
	  ctest --output-on-failure -j $(FUZZ_JOBS) -L '^fuzz' $(if $(FUZZ),-R '$(FUZZ)')

bench: build
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_FUZZ)
