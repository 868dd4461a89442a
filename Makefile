# make test: install what is missing, build with warnings as errors, run the tests.
# make demo: build, create the demo database and start the workstation on it.
# make bench: build, then run every benchmark of bench/.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: all deps configure build test demo bench clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j$(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

demo: build
	bash scripts/demo.sh $(BUILD)

bench: build
	@set -e; for b in $(BUILD)/bin/velcora_bench_*; do echo "== $$(basename $$b)"; "$$b"; done

clean:
	rm -rf $(BUILD)
