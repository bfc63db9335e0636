# Set-up, build, run and test on Debian 12.
BUILD ?= build
SAN_BUILD ?= build-san
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PY_BUILD ?= $(BUILD)-python
# Debian's interpreter, whose NumPy the module is built and tested against.
PYTHON ?= /usr/bin/python3

.PHONY: all deps deps-python configure build run test test-san bench-build bench python test-python clean

all: build

deps:
	bash scripts/install-deps.sh

deps-python:
	bash scripts/install-deps.sh python

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Starts the program; under Xvfb when there is no display.
run: build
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

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(BUILD)-bench $(PY_BUILD)
