#!/usr/bin/env bash
# The work-unit commands end to end: CheckPerftUnits.sh MARROW_PERFT SCRATCH_FOLDER CASES
#   parallel  a small split counted through GNU parallel with two slots (scripts/perft-units.sh)
#   resume    a count stopped halfway and resumed by leaving out the ids already counted, and a
#             verification run with other hash keys that finds a planted wrong result
#   input     bad input: each case's exit code and message
set -euo pipefail
perft="$1"
scratch="$2"
cases="$3"
root="$(cd "$(dirname "$0")/.." && pwd)"
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"
failures=0

fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# expect NAME EXIT TEXT COMMAND…: the command's exit code and a line of its standard error.
expect() {
    local name="$1" code="$2" text="$3"
    shift 3
    local actual=0
    "$@" > out.txt 2> err.txt || actual=$?
    if [ "$actual" != "$code" ]; then
        fail "$name: exit $actual, expected $code ($(head -c 300 err.txt))"
    elif ! grep -qF -- "$text" err.txt; then
        fail "$name: no '$text' in: $(head -c 300 err.txt)"
    fi
}

total_of() { sed -n 's/^Total: //p' "$1"; }

case "$cases" in
parallel)
    # Chess start position, depth 5 at ply 2 (400 units), and shogi with transpositions; about
    # ten jobs each, so that the test does not spend its time starting them.
    "$root/scripts/perft-units.sh" --perft "$perft" -j 2 --units-per-job 40 work --depth 5 --at 2 > merged.txt
    [ "$(total_of merged.txt)" = 4865609 ] || fail "chess depth 5: $(cat merged.txt | tail -1)"
    [ "$(grep -c ': ' merged.txt)" = 21 ] || fail "chess depth 5: not 20 root moves and the total"
    grep -qx 'e2e4: 405385' merged.txt || fail "chess depth 5: e2e4 is not 405385"
    "$root/scripts/perft-units.sh" --perft "$perft" -j 2 --units-per-job 1500 shogi --variant shogi --depth 4 --at 3 > merged.txt
    [ "$(total_of merged.txt)" = 719731 ] || fail "shogi depth 4: $(tail -1 merged.txt)"
    ;;
resume)
    # Units of remaining depth 4: counted on the threaded calculator with its keys.
    "$perft" split --depth 6 --at 2 > units
    grep -v '^#' units > unit-lines
    head -n $(($(wc -l < unit-lines) / 2)) unit-lines | "$perft" count > first
    expect "half the results" 2 "units have no result" "$perft" merge units first
    # The resumed run: every unit whose id is not in the results yet.
    awk 'NR == FNR { done[$1] = 1; next } /^#/ || !($1 in done)' first units | "$perft" count > second
    "$perft" merge units first second > merged.txt || fail "resumed merge: $(cat err.txt)"
    [ "$(total_of merged.txt)" = 119060324 ] || fail "resumed: $(tail -1 merged.txt)"
    # A second run with other keys agrees; a planted wrong count is reported.
    "$perft" count --key-seed 12345 < units > verify
    "$perft" merge units first second verify > merged.txt || fail "verification merge disagrees"
    [ "$(total_of merged.txt)" = 119060324 ] || fail "verified: $(tail -1 merged.txt)"
    awk 'NR == 7 { $2 = $2 + 1 } { print }' verify > planted
    expect "planted wrong result" 1 "Results disagree: Unit $(sed -n 7p verify | cut -d' ' -f1)" \
        "$perft" merge units first second planted
    ;;
input)
    "$perft" split --depth 3 --at 2 > units
    "$perft" count < units > results
    "$perft" split --depth 4 --at 2 > other-units
    "$perft" split --variant crazyhouse --depth 3 --at 2 > zh-units
    head -c -20 units > cut-units                        # the end line cut off
    grep -v '^# end' units > no-end
    { head -n 4 units; sed -n 4p units; tail -n +5 units; } > duplicate   # one unit twice
    { head -n 4 units; sed -n 5p zh-units; tail -n +5 units; } > mixed
    sed '5s/P/p/4' units > damaged
    head -c -3 results > cut-results
    grep -v '^#' other-units | "$perft" count > other-results
    sed -n 5p zh-units > zh-line
    head -n 1 results > one-result
    { sed -n 4p units | sed 's/^\([0-9a-f]*-[0-9a-f]*\) chess 1/\1 chess 200/'; } > deep-line
    expect "units cut off" 2 "no line end; the file is truncated" "$perft" merge cut-units results
    expect "count of units cut off" 2 "no line end; the file is truncated" "$perft" count < cut-units
    expect "units without end line" 2 "is truncated: no end line after 400 units" "$perft" merge no-end results
    expect "results cut off" 2 "cut-results line 400: no line end" "$perft" merge units cut-results
    expect "duplicate unit id" 2 "duplicate unit id" "$perft" merge duplicate results
    expect "results of another split" 2 "is from another split" "$perft" merge units other-results
    expect "mixed variants in a unit file" 2 "(mixed variants)" "$perft" merge mixed results
    expect "mixed variants in a count" 2 "(mixed variants)" "$perft" count < mixed
    expect "damaged unit line" 2 "does not match its position (a damaged line)" "$perft" count < damaged
    expect "missing results" 2 "399 of 400 units have no result" "$perft" merge units one-result
    expect "depth past 128 bits" 2 "would pass what 128 bits can hold" "$perft" split --depth 100 --at 2
    expect "depth past the keys" 2 "Depth 102 is outside 1..101" "$perft" split --depth 102 --at 2
    expect "split ply past the depth" 2 "Split ply 4 is outside 1..3" "$perft" split --depth 3 --at 4
    expect "unit depth past the keys" 2 "is not a depth 0..101" "$perft" count < deep-line
    expect "not a unit file" 2 "is not a unit file" "$perft" merge results results
    expect "key seed without table" 2 "Option --key-seed: only the threaded count" "$perft" count --threads 0 --key-seed 3
    expect "unknown variant" 2 "Unknown variant 'nochess'" "$perft" split --variant nochess --depth 3 --at 1
    ;;
*)
    echo "unknown cases '$cases'" >&2
    exit 2
    ;;
esac
[ "$failures" = 0 ] || { echo "$failures failed" >&2; exit 1; }
echo "all passed"
