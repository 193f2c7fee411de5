#!/usr/bin/env bash
# The threaded perft calculator (default hash, 1 and 2 workers per root move) against
# Stockfish's "go perft" (single thread), measured in the same run: start position depth 6 and 7,
# Kiwipete depth 5. Prints nodes per second and the ratios the project aims at:
#   start 6 and Kiwipete 5, one thread:  ≥ 1.5 × Stockfish
#   start 7, one thread:                 ≥ 3 × Stockfish
#   two threads:                         ≥ 1.3 × our one thread
# Stockfish's start-up (its "go perft 1" time) is taken off its times. Needs the Debian package
# stockfish and a built marrow_benchmarks (BENCH=<build>/benchmarks/marrow_benchmarks).
set -euo pipefail
cd "$(dirname "$0")/.."
stockfish=${SF:-/usr/games/stockfish}
bench=${BENCH:-build/benchmarks/marrow_benchmarks}
[ -x "$stockfish" ] || { echo "stockfish not found at $stockfish (apt-get install stockfish)"; exit 2; }
[ -x "$bench" ] || { echo "$bench not built"; exit 2; }

now() { date +%s.%N; }
sf_time() {  # position, depth
    local s e
    s=$(now); printf 'position %s\ngo perft %s\nquit\n' "$1" "$2" | "$stockfish" >/dev/null; e=$(now)
    echo "$e - $s" | bc -l
}
marrow_nps() {  # case name, threads
    "$bench" --benchmark_filter="BM_PerftCalculator/$1/threads:$2/hashMiB:-1/" --benchmark_format=csv 2>/dev/null |
        awk -F, 'NR > 1 && /BM_PerftCalculator/ { for (i = 1; i <= NF; ++i) if (h[i] == "nps") print $i }
                 NR == 1 || /^name/ { for (i = 1; i <= NF; ++i) h[i] = $i }'
}

startup=$(sf_time startpos 1)
printf '%-10s %5s %13s %10s %10s %10s %8s %8s\n' position depth nodes "sf Mnps" "1T Mnps" "2T Mnps" "1T/sf" "2T/1T"
while IFS='|' read -r name sfpos depth nodes; do
    s=$(sf_time "$sfpos" "$depth")
    sn=$(echo "$nodes / ($s - $startup) / 1000000" | bc -l)
    m1=$(echo "$(marrow_nps "$name" 1) / 1000000" | bc -l)
    m2=$(echo "$(marrow_nps "$name" 2) / 1000000" | bc -l)
    printf '%-10s %5s %13s %10.1f %10.1f %10.1f %8.2f %8.2f\n' "$name" "$depth" "$nodes" "$sn" "$m1" "$m2" \
        "$(echo "$m1 / $sn" | bc -l)" "$(echo "$m2 / $m1" | bc -l)"
done <<'POSITIONS'
start6|startpos|6|119060324
kiwipete5|fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1|5|193690690
start7|startpos|7|3195901860
POSITIONS
