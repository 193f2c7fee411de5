# Two entry points for a fresh machine: `make run` and `make test`.
BUILD_DIR ?= build
TSAN_DIR  ?= build-tsan
JOBS      ?= $(shell nproc)

# What runs under ThreadSanitizer: the threaded perft tests, the engine's perft runs (stop, new
# run, end of the engine) and one suite with two threads.
TSAN_TARGETS := perft_tests engine_tests marrow-perft
TSAN_TESTS   := ^(TPerftCalculatorThreadsTest\.|PerftEngineTest\.|TPerftSuite\.ReusesTheSharedTableBetweenLines$$|perft_suite_chess$$)
# Any report ends the test that made it with exit code 66, so ctest fails.
TSAN_OPTIONS ?= halt_on_error=1 exitcode=66 second_deadlock_stack=1
export TSAN_OPTIONS

.PHONY: run test test-tsan build deps bench clean

deps:
	@./scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@$(BUILD_DIR)/marrow

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-tsan

# Some kernels give more address randomisation than this ThreadSanitizer runtime accepts; a
# tiny program tells whether it runs as is, with randomisation switched off for the run
# (setarch -R), or not at all, in which case the run is skipped with a message.
test-tsan: deps
	@mkdir -p $(TSAN_DIR)
	@printf 'int main() { return 0; }\n' >$(TSAN_DIR)/tsan-probe.cpp
	@g++ -fsanitize=thread $(TSAN_DIR)/tsan-probe.cpp -o $(TSAN_DIR)/tsan-probe
	@set -e; runner=""; \
	if ! $(TSAN_DIR)/tsan-probe >/dev/null 2>&1; then \
	    if setarch "$$(uname -m)" -R $(TSAN_DIR)/tsan-probe >/dev/null 2>&1; then \
	        runner="setarch $$(uname -m) -R"; \
	        echo "ThreadSanitizer: running with address randomisation off (setarch -R)"; \
	    else \
	        echo "ThreadSanitizer: SKIPPED, this kernel refuses to run ThreadSanitizer programs"; \
	        exit 0; \
	    fi; \
	fi; \
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null; \
	cmake --build $(TSAN_DIR) -j $(JOBS) --target $(TSAN_TARGETS); \
	cd $(TSAN_DIR) && $$runner ctest --output-on-failure --no-tests=error -j $(JOBS) -R '$(TSAN_TESTS)'

bench: build
	@$(BUILD_DIR)/benchmarks/marrow_benchmarks

clean:
	@rm -rf $(BUILD_DIR) $(TSAN_DIR)
