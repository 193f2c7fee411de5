#!/usr/bin/env bash
# Prints marrow-perft's single-thread speed against Stockfish's "go perft" on the same positions,
# measured in the same run: the best of N rounds for each side (the machines are shared, the best
# round is the least disturbed). Stockfish's start-up (its "go perft 1" time) is taken off its
# times. Needs the Debian package stockfish and a built build/marrow-perft.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${ROUNDS:-3}
stockfish=${SF:-/usr/games/stockfish}
perft=${PERFT:-build/marrow-perft}
[ -x "$stockfish" ] || { echo "stockfish not found at $stockfish (apt-get install stockfish)"; exit 2; }
[ -x "$perft" ] || { echo "$perft not built (make build)"; exit 2; }

now() { date +%s.%N; }
best() { sort -g | head -n 1; }
sf_time() {  # position, depth
    local s e
    s=$(now); printf 'position %s\ngo perft %s\nquit\n' "$1" "$2" | "$stockfish" >/dev/null; e=$(now)
    echo "$e - $s" | bc -l
}
marrow_time() {  # fen, depth, nodes
    local dir s e
    dir=$(mktemp -d); printf '%s ;D%s %s\n' "$1" "$2" "$3" > "$dir/chess.epd"
    s=$(now); "$perft" --max-depth "$2" "$dir/chess.epd" >/dev/null || { echo "marrow-perft failed" >&2; exit 1; }; e=$(now)
    rm -rf "$dir"
    echo "$e - $s" | bc -l
}

startup=$(for _ in $(seq "$rounds"); do sf_time startpos 1; done | best)
printf '%-10s %5s %13s %12s %12s %7s\n' position depth nodes "marrow Mnps" "sf Mnps" ratio
while IFS='|' read -r name fen depth nodes; do
    m=$(for _ in $(seq "$rounds"); do marrow_time "$fen" "$depth" "$nodes"; done | best)
    s=$(for _ in $(seq "$rounds"); do sf_time "fen $fen" "$depth"; done | best)
    mn=$(echo "$nodes / $m / 1000000" | bc -l)
    sn=$(echo "$nodes / ($s - $startup) / 1000000" | bc -l)
    printf '%-10s %5s %13s %12.1f %12.1f %7.2f\n' "$name" "$depth" "$nodes" "$mn" "$sn" "$(echo "$mn / $sn" | bc -l)"
done <<'POSITIONS'
start|rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1|6|119060324
kiwipete|r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1|5|193690690
POSITIONS
