#!/usr/bin/env bash
# Runs every fuzz target of a built fuzz tree for a given number of seconds each, starting from
# its checked-in seeds (fuzz/corpus/<target>/); fails on the first target that reports anything
# (crash, leak, timeout, out-of-memory, sanitizer report). New inputs go to a scratch corpus in
# the build tree, so the checked-in seeds stay as they are and each run starts from the same
# inputs. Usage: run-fuzzers.sh <fuzz build dir> <seconds> [target …] (default: every target).
set -euo pipefail
build=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for file in "$build"/fuzzers/fuzz_*; do targets+=("$(basename "$file")"); done
fi
# Leaks count as failures; UBSan stops at its first report, as ASan does. A single block beyond
# 2 GiB (a perft table of the largest size setoption allows) fails as it would on a machine
# without the memory: the program must report it, not end.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:allocator_may_return_null=1:max_allocation_size_mb=2048"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
status=0
for target in "${targets[@]}"; do
    seeds="$here/corpus/$target"
    scratch="$build/corpus/$target"
    rm -rf "$scratch" "$build/artifacts/$target"
    mkdir -p "$scratch" "$build/artifacts/$target"
    log="$build/$target.log"
    # -timeout: a single input may take at most 10 s; -rss_limit_mb: the whole process stays
    # below 2.5 GiB (blocks beyond 2 GiB already fail, see above); -seed fixed, so a run on the
    # same seeds takes the same path for its first inputs.
    if "$build/fuzzers/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
            -malloc_limit_mb=2560 -seed=1 -print_final_stats=1 \
            -artifact_prefix="$build/artifacts/$target/" "$scratch" "$seeds" >"$log" 2>&1; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
        speed=$(grep -o 'exec/s: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || echo "?")
        echo "fuzz $target: ${seconds} s, $runs runs, $speed exec/s, nothing found"
    else
        echo "fuzz $target: FAILED (log: $log, input in $build/artifacts/$target/)"
        grep -E 'ERROR|runtime error|fuzz check failed|SUMMARY' "$log" | head -20 || true
        status=1
    fi
done
exit $status
