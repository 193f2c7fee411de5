#!/usr/bin/env bash
# The threaded perft calculator (default hash, 1 and 2 workers per root move) against
# Stockfish's "go perft" (single thread), measured in the same run: start position depth 6 and 7,
# Kiwipete depth 5. Prints nodes per second and the ratios the project aims at:
#   start 6 and Kiwipete 5, one thread:  ≥ 1.5 × Stockfish
#   start 7, one thread:                 ≥ 3 × Stockfish
#   two threads:                         ≥ 1.3 × our one thread
# Stockfish's start-up is not counted. Needs python3, bc, the Debian package
# stockfish and a built marrow_benchmarks (BENCH=<build>/benchmarks/marrow_benchmarks).
set -euo pipefail
cd "$(dirname "$0")/.."
stockfish=${SF:-/usr/games/stockfish}
bench=${BENCH:-build/benchmarks/marrow_benchmarks}
[ -x "$stockfish" ] || { echo "stockfish not found at $stockfish (apt-get install stockfish)"; exit 2; }
[ -x "$bench" ] || { echo "$bench not built"; exit 2; }

# Seconds of Stockfish's "go perft": from the end of a "go perft 1" to the end of the deep one
# in the same process, so its start-up (network loading) is not counted.
sf_time() {  # position, depth
    python3 - "$stockfish" "$1" "$2" <<'PY'
import subprocess, sys, time
engine = subprocess.Popen([sys.argv[1]], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
engine.stdin.write(f"position {sys.argv[2]}\ngo perft 1\ngo perft {sys.argv[3]}\nquit\n")
engine.stdin.flush()
marks = [time.time() for line in engine.stdout if line.startswith("Nodes searched")]
engine.wait()
print(marks[1] - marks[0])
PY
}
marrow_nps() {  # case name, threads
    "$bench" --benchmark_filter="BM_PerftCalculator/$1/threads:$2/hashMiB:-1/" --benchmark_format=csv 2>/dev/null |
        awk -F, '{ gsub(/"/, "") } /^name/ { for (i = 1; i <= NF; ++i) h[i] = $i; next }
                 /BM_PerftCalculator/ { for (i = 1; i <= NF; ++i) if (h[i] == "nps") printf "%.0f\n", $i }'
}

printf '%-10s %5s %13s %10s %10s %10s %8s %8s\n' position depth nodes "sf Mnps" "1T Mnps" "2T Mnps" "1T/sf" "2T/1T"
while IFS='|' read -r name sfpos depth nodes; do
    s=$(sf_time "$sfpos" "$depth")
    sn=$(echo "$nodes / $s / 1000000" | bc -l)
    m1=$(echo "$(marrow_nps "$name" 1) / 1000000" | bc -l)
    m2=$(echo "$(marrow_nps "$name" 2) / 1000000" | bc -l)
    printf '%-10s %5s %13s %10.1f %10.1f %10.1f %8.2f %8.2f\n' "$name" "$depth" "$nodes" "$sn" "$m1" "$m2" \
        "$(echo "$m1 / $sn" | bc -l)" "$(echo "$m2 / $m1" | bc -l)"
done <<'POSITIONS'
start6|startpos|6|119060324
kiwipete5|fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1|5|193690690
start7|startpos|7|3195901860
POSITIONS
