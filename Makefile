# Two set-up commands: `make run` and `make test`. Both install the Debian packages first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc)

.PHONY: deps configure program build build-asan build-tsan run test test-fast bench install clean

deps:
	bash scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DLUMBRISK_WERROR=ON

# The program alone: what `make run` needs.
program: configure
	cmake --build $(BUILD) -j$(JOBS) --target lumbrisk

build: configure
	cmake --build $(BUILD) -j$(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMBRISK_WERROR=ON \
	      -DSANITIZE=address,undefined -DLUMBRISK_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j$(JOBS)

# The suites whose code runs on several threads (batch workers, the banded encoder, the
# compression worker, the upload jobs), for the thread sanitizer. Tests are listed when they
# run, as a sanitized binary is not run to build.
build-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMBRISK_WERROR=ON \
	      -DSANITIZE=thread -DLUMBRISK_BENCH=OFF -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST
	cmake --build $(TSAN_BUILD) -j$(JOBS) --target batch_tests codec_tests engine_thread_tests sharing_tests

run: program
	bash scripts/run-examples $(BUILD)/bin/lumbrisk

# Every test in the optimised build, then every test again under ASan and UBSan, then the
# threaded suites under TSan.
test: build build-asan build-tsan
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)
	TSAN_OPTIONS=halt_on_error=1 $(TSAN_BUILD)/tests/batch/batch_tests --gtest_brief=1
	TSAN_OPTIONS=halt_on_error=1 $(TSAN_BUILD)/tests/engine/codec_tests --gtest_brief=1
	TSAN_OPTIONS=halt_on_error=1 $(TSAN_BUILD)/tests/engine/engine_thread_tests --gtest_brief=1
	TSAN_OPTIONS=halt_on_error=1 $(TSAN_BUILD)/tests/sharing/sharing_tests --gtest_brief=1

test-fast: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# The program, its desktop entry and icon under PREFIX (default /usr/local).
PREFIX ?= /usr/local
install: program
	cmake --install $(BUILD) --prefix $(PREFIX)

bench: build
	bash scripts/run-benchmarks $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD)
