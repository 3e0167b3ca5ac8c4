# The two commands for a learner (make run, make test) and the developer targets.
BUILD       ?= build
JOBS        ?= $(shell nproc)
WERROR      ?= $(if $(CI),ON,OFF)
TOLVANE_HOME ?= $(HOME)/Tolvane

.PHONY: all deps deps-run configure build run install package deb-root test faults-long bench fuzz asan format format-check clean

all: build

deps:
	@scripts/install-deps test

deps-run:
	@scripts/install-deps run

configure: deps
	@cmake -S . -B $(BUILD) -DTOLVANE_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The learner's command: only the program, in a Release build of its own without the tests.
# The learner's files live in $(TOLVANE_HOME), never in the build tree: the program is
# installed there, stripped, and started there, so a clean build cannot touch them.
BUILD_RUN ?= build-run
run: deps-run
	@cmake -S . -B $(BUILD_RUN) -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TESTS=OFF \
	  -DTOLVANE_WERROR=$(WERROR) >/dev/null
	@cmake --build $(BUILD_RUN) -j $(JOBS) --target tolvane
	@mkdir -p "$(TOLVANE_HOME)"
	@install -s -m 755 $(BUILD_RUN)/tolvane "$(TOLVANE_HOME)/tolvane"
	@cd "$(TOLVANE_HOME)" && exec ./tolvane

# Installs into PREFIX (/usr/local unless given), under DESTDIR when that is set, as any
# CMake project does: `sudo make install`, or `make install PREFIX=$$HOME/.local`.
PREFIX ?= /usr/local
install: build
	@cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package, into $(BUILD)/package: `sudo apt install ./build/package/tolvane_*.deb`.
package: build
	@cd $(BUILD) && cpack -G DEB >/dev/null
	@ls $(BUILD)/package/*.deb

# Installs the package in a clean Debian root made with debootstrap and starts it there, under
# Xvfb. Needs root and the Debian mirror; not part of `make test`.
deb-root: package
	@tests/packaging/deb_root.sh $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The saves under faults alone, with 200 kills per kind of file in the crash test (1,600 in all).
faults-long: build
	@cd $(BUILD) && TOLVANE_CRASH_RUNS=200 ctest -L faults --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTOLVANE_BENCH=ON -DTOLVANE_TESTS=OFF >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@build-bench/bench/tolvane_bench

asan: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTOLVANE_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS)

fuzz: deps
	@scripts/fuzz

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h' '*.c')

# Fails on any source that differs from what the committed .clang-format makes of it.
format-check: deps
	@clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.h' '*.c')

clean:
	@rm -rf $(BUILD) $(BUILD_RUN) build-bench build-asan build-fuzz
