# Two set-up commands: `make run` and `make test`. Both install the Debian packages first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc)

# A comma inside $(call ...) arguments.
, := ,

# Every tree is built with Ninja. A tree configured earlier with another generator is configured
# afresh, as CMake will not switch a tree's generator.
#
# The trees of these commands are unity builds (sources compiled in batches, which parses the
# shared headers once a batch): a build from scratch takes a fraction of the time. A tree set up
# by hand with cmake compiles file by file unless it asks for the same.
define configure_tree
	@if [ -f $(1)/CMakeCache.txt ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$$' $(1)/CMakeCache.txt; then \
	  rm -rf $(1)/CMakeCache.txt $(1)/CMakeFiles; fi
	cmake -S . -B $(1) -G Ninja -DLUMBRISK_WERROR=ON -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 $(2)
endef

# The sanitized trees: -O1, as the sanitizers' own guides advise, and line tables only, which is
# all their reports need; both compile much faster than -O2 with full debugging information.
SANITIZED_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
                  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" -DLUMBRISK_BENCH=OFF

.PHONY: deps configure program build build-release build-asan build-tsan run test test-release \
        test-asan test-tsan check-format test-fast bench install clean

deps:
	bash scripts/install-deps

configure: deps
	$(call configure_tree,$(BUILD),-DCMAKE_BUILD_TYPE=Release)

# The program alone: what `make run` needs.
program: configure
	cmake --build $(BUILD) -j$(JOBS) --target lumbrisk

# The whole optimised tree, test programs included.
build: configure
	cmake --build $(BUILD) -j$(JOBS)

# What the optimised tree gives `make test`: the program and the benchmarks.
build-release: configure
	cmake --build $(BUILD) -j$(JOBS) --target lumbrisk lumbrisk_benchmarks

build-asan: deps
	$(call configure_tree,$(ASAN_BUILD),$(SANITIZED_FLAGS) -DSANITIZE=address$(,)undefined)
	cmake --build $(ASAN_BUILD) -j$(JOBS)

# The suites whose code runs on several threads (batch workers, the banded encoder, the
# compression worker, the upload jobs), for the thread sanitizer.
TSAN_SUITES = batch/batch_tests engine/codec_tests engine/engine_thread_tests sharing/sharing_tests
build-tsan: deps
	$(call configure_tree,$(TSAN_BUILD),$(SANITIZED_FLAGS) -DSANITIZE=thread)
	cmake --build $(TSAN_BUILD) -j$(JOBS) --target $(notdir $(TSAN_SUITES))

run: program
	bash scripts/run-examples $(BUILD)/bin/lumbrisk

# Each suite runs once: every suite (GoogleTest, Qt Test, end-to-end, the fuzz corpora) under
# ASan and UBSan, the threaded suites again under TSan, and the benchmarks' smoke runs in the
# optimised tree. Then the C++ sources' layout against .clang-format.
test: test-asan test-tsan test-release check-format

test-asan: build-asan
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)

test-tsan: build-tsan
	for suite in $(TSAN_SUITES); do \
	  TSAN_OPTIONS=halt_on_error=1 $(TSAN_BUILD)/tests/$$suite --gtest_brief=1 || exit 1; done

test-release: build-release
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS) -L bench

check-format: deps
	bash scripts/check-format

# Every test in the optimised tree, without the sanitizers: quicker, and catches less.
test-fast: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# The program, its desktop entry and icon under PREFIX (default /usr/local).
PREFIX ?= /usr/local
install: program
	cmake --install $(BUILD) --prefix $(PREFIX)

bench: build-release
	bash scripts/run-benchmarks $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD)
