# make run   - install what is missing, build, and run the application (lunavy)
# make test  - install what is missing, build with AddressSanitizer and
#              UndefinedBehaviorSanitizer (halting on error; UBSAN=OFF leaves it
#              out), run every test and replay the fuzz corpora
# make fuzz  - build the libFuzzer targets of tests/fuzz with clang and run each
#              for FUZZ_TIME seconds (default 60); reports executions and crashes
# make bench - build the benchmarks (Release) and run them
JOBS ?= $(shell nproc)
BUILD ?= build
TEST_BUILD ?= build-test
BENCH_BUILD ?= build-bench
ARGS ?=
UBSAN ?= ON
FUZZ_BUILD ?= build-fuzz
FUZZ_TIME ?= 60

# ccache: objects are shared between checkouts in other folders.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true

.PHONY: deps build run test bench fuzz clean

deps:
	@./scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUNAVY_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target lunavy

run: build
	@./$(BUILD)/app/lunavy $(ARGS)

test: deps
	@cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DLUNAVY_SANITIZE=ON \
		-DLUNAVY_UBSAN=$(UBSAN) -DLUNAVY_TESTS=ON >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)
	@cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

bench: deps
	@cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DLUNAVY_TESTS=OFF -DLUNAVY_BENCH=ON >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $(BENCH_BUILD)/bench/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DLUNAVY_TESTS=OFF -DLUNAVY_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	@./tests/fuzz/run.sh $(FUZZ_BUILD)/tests/fuzz $(FUZZ_TIME)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
