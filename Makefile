# Set-up, build, run and test on Debian 12.
BUILD ?= build
SAN_BUILD ?= build-san
WIN_BUILD ?= build-windows
WIN32_BUILD ?= build-windows-i686
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PY_BUILD ?= $(BUILD)-python
# Debian's interpreter, whose NumPy the module is built and tested against.
PYTHON ?= /usr/bin/python3

.PHONY: all deps deps-python configure build run test test-san bench-build bench python test-python deps-windows windows test-windows clean

all: build

deps:
	bash scripts/install-deps.sh

deps-python:
	bash scripts/install-deps.sh python

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Starts the program; under Xvfb when there is no display. Builds the
# program alone, not the tests.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target orvanel
	bash scripts/run.sh $(BUILD)/src/shell/orvanel

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The Python module (in $(PY_BUILD)/python/site) and the tool its tests
# compare it with, built alone.
python: deps-python
	cmake -S . -B $(PY_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANEL_PYTHON=ON -DORVANEL_GUI=OFF \
	  -DORVANEL_TESTS=OFF -DPython3_EXECUTABLE=$(PYTHON) $(CMAKE_FLAGS)
	cmake --build $(PY_BUILD) -j $(JOBS) --target orvanel orvanel-calc

# pytest fails when it finds no test (exit status 5).
test-python: python
	PYTHONPATH=$(abspath $(PY_BUILD))/python/site ORVANEL_CALC=$(abspath $(PY_BUILD))/tools/orvanel-calc \
	  PYTHONDONTWRITEBYTECODE=1 $(PYTHON) -m pytest -p no:cacheprovider -q python/tests

test-san: deps
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DORVANEL_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

# Builds the benchmarks in Release (CI builds them so that they keep building).
bench-build: deps
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DORVANEL_BENCH=ON -DORVANEL_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD)-bench -j $(JOBS)

bench: bench-build
	for b in $(BUILD)-bench/bench/bench_*; do [ -x "$$b" ] && "$$b"; done
	bash bench/calc_large.sh $(BUILD)-bench/tools/orvanel-calc

deps-windows:
	bash scripts/install-deps.sh windows

# The Windows programs (64-bit with its tests, and 32-bit), cross-built with
# MinGW-w64: $(WIN_BUILD)/src/shell/orvanel.exe, $(WIN_BUILD)/tools/orvanel-calc.exe,
# the same under $(WIN32_BUILD).
windows: deps-windows
	cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(WIN_BUILD) -j $(JOBS)
	cmake -S . -B $(WIN32_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DORVANEL_TESTS=OFF -DORVANEL_HOST_TOOLS=$(abspath $(WIN_BUILD))/host/tools $(CMAKE_FLAGS)
	cmake --build $(WIN32_BUILD) -j $(JOBS)

# The 64-bit tests under Wine (in a prefix inside $(WIN_BUILD)).
test-windows: windows
	ctest --test-dir $(WIN_BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(BUILD)-bench $(PY_BUILD) $(WIN_BUILD) $(WIN32_BUILD)
