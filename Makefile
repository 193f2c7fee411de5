# Two entry points for a fresh machine: `make run` and `make test`.
BUILD_DIR ?= build
TSAN_DIR  ?= build-tsan
ASAN_DIR  ?= build-asan
FUZZ_DIR  ?= build-fuzz
JOBS      ?= $(shell nproc)
PREFIX    ?= $(HOME)/.local

# What runs under ThreadSanitizer: the threaded perft tests, the engine's perft runs (stop, new
# run, end of the engine), one suite with two threads, and the fault modes' late best move,
# written by a thread of its own.
TSAN_TARGETS := perft_tests engine_tests search_tests marrow-perft protocols_tests marrow
TSAN_TESTS   := ^(TPerftCalculatorThreadsTest\.|PerftEngineTest\.|TPerftSuite\.ReusesTheSharedTableBetweenLines$$|perft_suite_chess$$|TDelayedCall\.|Kinds/TUCIFaultSession\.)
# Any report ends the test that made it with exit code 66, so ctest fails.
TSAN_OPTIONS ?= halt_on_error=1 exitcode=66 second_deadlock_stack=1
export TSAN_OPTIONS

# The whole suite runs again under AddressSanitizer and UBSan, halting on the first report. Perft
# suites run in full there but for giveaway's deep endgame lines (depths 7 to 10), the only ones
# whose instrumented count takes several times longer than the rest of its suite.
ASAN_FLAGS        := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
ASAN_PERFT_DEPTHS := -DPERFT_MAX_DEPTH_giveaway=6
# g++ 12 under the sanitizers warns of uninitialised members inside std::regex's own headers
# (a known false positive of -Wmaybe-uninitialized with instrumented code); the Release build
# keeps the warning.
ASAN_WARNINGS     := -Wno-maybe-uninitialized
ASAN_OPTIONS  ?= halt_on_error=1 detect_leaks=1 abort_on_error=0 exitcode=67
UBSAN_OPTIONS ?= halt_on_error=1 print_stacktrace=1
export ASAN_OPTIONS UBSAN_OPTIONS

# Each fuzz target runs for FUZZ_SECONDS from its checked-in seeds, with a per-input time and
# memory limit; any crash, leak, hang or sanitizer report fails the run. `make test` runs each
# briefly (FUZZ_SMOKE_SECONDS) so the harnesses keep building and passing.
FUZZ_SECONDS       ?= 60
FUZZ_SMOKE_SECONDS ?= 10

.PHONY: run install test test-tsan test-asan fuzz fuzz-smoke fuzz-build build deps bench clean

deps:
	@./scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@$(BUILD_DIR)/marrow

# No root needed for the default prefix; a GUI is then pointed at $(PREFIX)/bin/marrow.
install: build
	@cmake --install $(BUILD_DIR) --strip --prefix "$(abspath $(PREFIX))" >/dev/null
	@echo "Installed $(abspath $(PREFIX))/bin/marrow and $(abspath $(PREFIX))/bin/marrow-perft"
	@echo "Examples in $(abspath $(PREFIX))/share/marrow/examples"
	@case ":$$PATH:" in *":$(abspath $(PREFIX))/bin:"*) ;; \
	    *) echo "Note: $(abspath $(PREFIX))/bin is not on PATH; give GUIs the full path above." ;; esac

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-tsan
	@$(MAKE) --no-print-directory test-asan
	@$(MAKE) --no-print-directory fuzz-smoke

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

test-asan: deps
	@cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS=$(ASAN_FLAGS) $(ASAN_WARNINGS)" \
	      "-DCMAKE_EXE_LINKER_FLAGS=$(ASAN_FLAGS)" $(ASAN_PERFT_DEPTHS) >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS)
	@cd $(ASAN_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS)

fuzz-build: deps
	@cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
	      -DMARROW_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers

# Every target the fuzz tree built (fuzz/CMakeLists.txt lists them).
fuzz: fuzz-build
	@./fuzz/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

fuzz-smoke: fuzz-build
	@./fuzz/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SMOKE_SECONDS)

bench: build
	@$(BUILD_DIR)/benchmarks/marrow_benchmarks

clean:
	@rm -rf $(BUILD_DIR) $(TSAN_DIR) $(ASAN_DIR) $(FUZZ_DIR)
