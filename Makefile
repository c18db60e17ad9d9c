# Entry points: `make run` builds and runs the player, `make test` builds and runs every test.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
# One test more than processors: a test waiting on its child's sleeping frames or a timeout leaves
# its processor to the next one.
TEST_JOBS ?= $(shell echo $$(( $$(nproc) + 1 )))
# A test binary past VELTO_TEST_DEADLINE (300 s) prints its processes' stacks; one that hangs (or whose
# child does) is ended at TEST_TIMEOUT and run once more, its first run's output kept in the log.
TEST_TIMEOUT ?= 450
# The software GL driver's rasteriser threads: none, in every test's process (see docs/testing.md).
TEST_ENV = LP_NUM_THREADS=$${LP_NUM_THREADS-0}
CMAKE_FLAGS ?=

.PHONY: deps configure build test run bench bench-brief sanitize fuzz clean

deps:
	@bash cmake/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && $(TEST_ENV) ctest --output-on-failure -j $(TEST_JOBS) --timeout $(TEST_TIMEOUT) --repeat after-timeout:2

# The player on the built Data folder, headless unless ARGS asks for a window (make run ARGS=--window).
ARGS ?=
run: build
	@$(BUILD)/app/Player $(ARGS)

# Benchmarks are not part of the default build.
# Every benchmark binary in full; the run fails if one of them does (one that cannot run exits 1).
bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@failed=0; for b in $$(find $(BUILD)/bench -name 'bench_*' -type f -perm -u+x | sort); do \
		echo "== $$b"; "$$b" || { echo "== $$b failed"; failed=1; }; done; exit $$failed

# Each benchmark once, briefly (its first size, the shortest time, VELTO_BENCH_BRIEF=1), as CI runs
# them: a benchmark that cannot run fails it; the figures are not judged.
bench-brief: build
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@python3 bench/run_brief.py $(BUILD)

sanitize: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELTO_SANITIZE=address,undefined $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && $(TEST_ENV) ctest --output-on-failure -j $(TEST_JOBS) --timeout $(TEST_TIMEOUT) --repeat after-timeout:2

# libFuzzer targets under the address and undefined-behaviour sanitizers (clang).
FUZZ_BUILD ?= build-fuzz
# Each target runs briefly from its seed corpus (VELTO_FUZZ_RUNS inputs) after the build.
FUZZ_RUN_JOBS ?= 4
fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DVELTO_FUZZ=ON -DVELTO_SANITIZE=address,undefined $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@cd $(FUZZ_BUILD) && ctest -L fuzz_run -j $(FUZZ_RUN_JOBS) --output-on-failure
	@echo "Fuzz targets are in $(FUZZ_BUILD); run one with its corpus folder, e.g. -max_total_time=600."

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
