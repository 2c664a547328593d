# QUIVO: `make run` builds and starts the logbook on a demo archive,
# `make test` builds and runs every test. Both install what is missing.

BUILD      ?= build
BUILD_ASAN ?= build-asan
BUILD_BENCH ?= build-bench
BENCH_RUNS ?= 9
DEMO       ?= demo
PREFIX     ?= /usr/local
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages and a file or command that shows each is present.
PKG_CHECKS = \
  cmake:/usr/bin/cmake \
  g++:/usr/bin/g++ \
  make:/usr/bin/make \
  libncurses-dev:/usr/include/ncursesw/curses.h \
  libgtest-dev:/usr/include/gtest/gtest.h \
  tmux:/usr/bin/tmux

.PHONY: all deps build run test test-sanitize install bench clean

all: build

deps:
	@missing=""; \
	for check in $(PKG_CHECKS); do \
	  pkg=$${check%%:*}; file=$${check#*:}; \
	  [ -e "$$file" ] || missing="$$missing $$pkg"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ] && command -v apt-get >/dev/null; then \
	    echo "Installing:$$missing"; \
	    apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing || exit 1; \
	  else \
	    echo "Missing packages. Install them with:"; \
	    echo "  sudo apt-get install -y$$missing"; \
	    exit 1; \
	  fi; \
	fi

build: deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@mkdir -p $(DEMO)
	@[ -f $(DEMO)/country.lst ] || cp data/country.lst $(DEMO)/country.lst
	cd $(DEMO) && ../$(BUILD)/bin/quivo

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize: deps
	@[ -f $(BUILD_ASAN)/CMakeCache.txt ] || cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug -DQUIVO_SANITIZE=ON
	cmake --build $(BUILD_ASAN) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(BUILD_ASAN) --output-on-failure -j $(JOBS)

# The benchmarks: a lifetime archive, our routines against the standard
# tools on the same files, one table of ratios (it never fails on a ratio).
bench: deps
	@[ -f $(BUILD_BENCH)/CMakeCache.txt ] || cmake -S . -B $(BUILD_BENCH) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIVO_BENCH=ON -DQUIVO_TESTS=OFF
	cmake --build $(BUILD_BENCH) -j $(JOBS) --target quivo_genera_archivio quivo_bench
	sh bench/run_bench.sh $(BUILD_BENCH) $(BENCH_RUNS)

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_BENCH)
