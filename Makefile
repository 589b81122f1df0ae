# make run   - install what is missing, build, and run the application (lunavy)
# make test  - install what is missing, build with AddressSanitizer and
#              UndefinedBehaviorSanitizer (halting on error; UBSAN=OFF leaves it
#              out), run every test, replay the fuzz corpora and run every
#              benchmark program of bench/ once, briefly (compiled into one
#              program, bench_check; no timing read); one CTest entry per test
#              executable and per benchmark program (the per-suite entries,
#              label "suite", are for ctest -R). The build also has clang read
#              (-fsyntax-only) every source a fuzz target is built from: each
#              target, and each library it links as one unit of all its
#              sources, again only when one of them changed; so what clang
#              refuses and GCC takes cannot creep into the fuzz build unseen
#              (about two and a half minutes of one core on a clean build)
# make fuzz  - build the libFuzzer targets of tests/fuzz with clang and run each
#              for FUZZ_TIME seconds (default 60); reports executions and crashes
# make bench - build the benchmarks (Release), run them (repetitions
#              interleaved at random) and print the table of ratios ours/bare
#              with each pair's goal (bench/README.md); BENCH_PROGRAMS="a b"
#              runs only bench_a and bench_b
# make tsan  - build with ThreadSanitizer and run the concurrency stress tests
JOBS ?= $(shell nproc)
BUILD ?= build
TEST_BUILD ?= build-test
BENCH_BUILD ?= build-bench
ARGS ?=
UBSAN ?= ON
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
FUZZ_TIME ?= 60

# ccache: objects are shared between checkouts in other folders.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true

# Ninja when it is installed, for a build folder that does not exist yet (a
# folder keeps the generator it was made with).
NINJA := $(shell command -v ninja 2>/dev/null)
generator = $(if $(and $(NINJA),$(if $(wildcard $(1)/CMakeCache.txt),,yes)),-G Ninja)

.PHONY: deps build run test bench tsan fuzz clean

deps:
	@./scripts/install-deps.sh

# A build folder that is configured already is configured again by the build
# itself when a CMake file changed, so a rebuild with nothing to do is quick.
build: deps
	@test -f $(BUILD)/CMakeCache.txt || \
		cmake -S . -B $(BUILD) $(call generator,$(BUILD)) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUNAVY_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target lunavy

run: build
	@./$(BUILD)/app/lunavy $(ARGS)

test:
	@./scripts/install-deps.sh test
	@cmake -S . -B $(TEST_BUILD) $(call generator,$(TEST_BUILD)) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DLUNAVY_SANITIZE=ON \
		-DLUNAVY_UBSAN=$(UBSAN) -DLUNAVY_TESTS=ON >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)
	@cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300 -LE suite

bench: deps
	@cmake -S . -B $(BENCH_BUILD) $(call generator,$(BENCH_BUILD)) -DCMAKE_BUILD_TYPE=Release -DLUNAVY_TESTS=OFF -DLUNAVY_BENCH=ON >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	@./bench/run.sh $(BENCH_BUILD)

tsan: deps
	@cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DLUNAVY_TSAN=ON \
		-DLUNAVY_TESTS=ON >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target test_platform_ui test_platform_net
	@TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp" \
		$(TSAN_BUILD)/tests/platform/ui/test_platform_ui \
		--gtest_filter='HttpStress*'
	@TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/tsan.supp" $(TSAN_BUILD)/tests/platform/net/test_platform_net

fuzz:
	@./scripts/install-deps.sh fuzz
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DLUNAVY_TESTS=OFF -DLUNAVY_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	@./tests/fuzz/run.sh $(FUZZ_BUILD)/tests/fuzz $(FUZZ_TIME)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(BENCH_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
