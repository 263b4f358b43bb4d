# Two set-up commands: `make run` and `make test`. Both install the Debian packages first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)

.PHONY: deps configure program build build-asan run test test-fast bench clean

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

run: program
	bash scripts/run-examples $(BUILD)/bin/lumbrisk

# Every test in the optimised build, then every test again under ASan and UBSan.
test: build build-asan
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)

test-fast: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

bench: build
	bash scripts/run-benchmarks $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
