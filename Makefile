# Two entry points for a fresh machine: `make run` and `make test`.
BUILD_DIR ?= build
JOBS      ?= $(shell nproc)

.PHONY: run test build deps bench clean

deps:
	@./scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@$(BUILD_DIR)/marrow

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	@$(BUILD_DIR)/benchmarks/marrow_benchmarks

clean:
	@rm -rf $(BUILD_DIR)
