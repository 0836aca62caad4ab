# Thin wrapper over the CMake presets. `make test` is the one command that
# builds everything and runs all tests on a fresh machine; `make example`
# builds the tool and shows its diff for the bundled example; `make install`
# and `make package` install the build or package it.
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all deps deps-test build test example install package perf asan tsan fuzz bench portable arm64 format format-check clean

all: build

# Each target installs (as root) or asks for the Debian packages of its own
# set: `make build` needs only what the library and the tool compile against.
deps:
	@scripts/ensure-deps.sh build

deps-test:
	@scripts/ensure-deps.sh build test

# The tests are built where GoogleTest is installed; `make test` insists on
# them, so that it never passes with no test at all.
build: deps
	cmake --preset dev -DZORKRN_TESTS_REQUIRED=OFF
	cmake --build --preset dev -j $(JOBS)

test: deps-test
	cmake --preset dev -DZORKRN_TESTS_REQUIRED=ON
	cmake --build --preset dev -j $(JOBS)
	ctest --preset dev -j $(JOBS)

# Only the diff goes to standard output (the build's log goes to standard
# error), so `make example | git apply` works.
example: deps
	@cmake --preset dev >&2
	@cmake --build --preset dev -j $(JOBS) --target zorkrn-migrate >&2
	@build/dev/bin/zorkrn-migrate -p examples/migration.par examples/src

# The tool, its manual page, both libraries, the headers, the CMake package
# and the pkg-config file under PREFIX (DESTDIR=... stages them elsewhere).
install: build
	cmake --install build/dev --prefix $(PREFIX)

# build/dev/*.deb and build/dev/*.tar.gz, made by CPack.
package: build
	@scripts/ensure-deps.sh package
	cd build/dev && cpack

perf: deps-test
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS) --target zorkrn-migrate zorkrn-perf-floor
	scripts/perf-compare.sh
	scripts/perf-checks.sh

asan: deps
	@scripts/ensure-deps.sh test sanitize
	cmake --preset asan -DZORKRN_TESTS_REQUIRED=ON
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

tsan: deps
	@scripts/ensure-deps.sh test sanitize
	cmake --preset tsan -DZORKRN_TESTS_REQUIRED=ON
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

# The engine's, parameter-file and table tests with the word scan's portable
# 64-bit path in place of SSE2.
portable: deps-test
	cmake --preset portable -DZORKRN_TESTS_REQUIRED=ON
	cmake --build --preset portable -j $(JOBS)
	ctest --preset portable -j $(JOBS)

# The same tests built for aarch64 and run under qemu-aarch64-static (the
# cross compiler and qemu come from `scripts/ensure-deps.sh cross`). The
# death tests are left out there: qemu adds its own line to the standard
# error of a program that aborts.
arm64: deps-test
	scripts/ensure-deps.sh cross
	cmake --preset arm64
	cmake --build --preset arm64 -j $(JOBS)
	ctest --preset arm64 -j $(JOBS)

fuzz: deps
	@scripts/ensure-deps.sh fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

bench: deps
	@scripts/ensure-deps.sh bench
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)

# Every C++ source of the repository, in the style of .clang-format.
FORMATTED = git ls-files '*.cpp' '*.h'

format:
	@scripts/ensure-deps.sh format
	$(FORMATTED) | xargs clang-format -i

format-check:
	@scripts/ensure-deps.sh format
	$(FORMATTED) | xargs clang-format --dry-run -Werror

clean:
	rm -rf build
