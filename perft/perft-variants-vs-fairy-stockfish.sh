#!/usr/bin/env bash
# Prints marrow-perft's single-thread speed on each chess variant's start position against
# Fairy-Stockfish's "go perft" on the same position, measured in the same run: the best of N
# rounds for each side (the machines are shared; the best round is the least disturbed).
# Fairy-Stockfish's start-up (its "go perft 1" time) is taken off its times. Horde and racing
# kings are played here as the design defines them, so Fairy-Stockfish gets the matching
# definitions through VariantPath. Needs the Debian package fairy-stockfish and a built
# marrow-perft. Variants Fairy-Stockfish does not know show "-".
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${ROUNDS:-3}
fsf=${FSF:-/usr/games/fairy-stockfish}
perft=${PERFT:-build/marrow-perft}
ini=${FSF_VARIANTS:-$(pwd)/perft/fsf-variants.ini}
[ -x "$fsf" ] || { echo "fairy-stockfish not found at $fsf (apt-get install fairy-stockfish)"; exit 2; }
[ -x "$perft" ] || { echo "$perft not built"; exit 2; }

now() { date +%s.%N; }
best() { sort -g | head -n 1; }
fsf_time() {  # fsf variant, chess960 flag, fen, depth
    local s e
    s=$(now)
    printf 'setoption name VariantPath value %s\nsetoption name UCI_Variant value %s\nsetoption name UCI_Chess960 value %s\nposition fen %s\ngo perft %s\nquit\n' \
        "$ini" "$1" "$2" "$3" "$4" | "$fsf" >/dev/null
    e=$(now)
    echo "$e - $s" | bc -l
}
fsf_nodes() {
    printf 'setoption name VariantPath value %s\nsetoption name UCI_Variant value %s\nsetoption name UCI_Chess960 value %s\nposition fen %s\ngo perft %s\nquit\n' \
        "$ini" "$1" "$2" "$3" "$4" | "$fsf" | sed -n 's/^Nodes searched: //p'
}
marrow_time() {  # variant, fen, depth, nodes
    local dir s e
    dir=$(mktemp -d); printf '%s ;D%s %s\n' "$2" "$3" "$4" > "$dir/$1.epd"
    s=$(now); "$perft" "$dir/$1.epd" >/dev/null || { echo "marrow-perft failed on $1" >&2; exit 1; }; e=$(now)
    rm -rf "$dir"
    echo "$e - $s" | bc -l
}

printf '%-14s %5s %11s %12s %12s %7s\n' variant depth nodes "marrow Mnps" "fsf Mnps" ratio
while IFS='|' read -r name fsfname c960 depth fen; do
    nodes=$(marrow_nodes=0; dir=$(mktemp -d); printf '%s ;D%s 0\n' "$fen" "$depth" > "$dir/$name.epd"
            "$perft" "$dir/$name.epd" | sed -n 's/.*got \([0-9]*\).*/\1/p'; rm -rf "$dir")
    m=$(for _ in $(seq "$rounds"); do marrow_time "$name" "$fen" "$depth" "$nodes"; done | best)
    mn=$(echo "$nodes / $m / 1000000" | bc -l)
    if [ "$fsfname" = "-" ]; then
        printf '%-14s %5s %11s %12.1f %12s %7s\n' "$name" "$depth" "$nodes" "$mn" - -
        continue
    fi
    fnodes=$(fsf_nodes "$fsfname" "$c960" "$fen" "$depth")
    [ "$fnodes" = "$nodes" ] || echo "warning: $name: fairy-stockfish counts $fnodes, marrow $nodes" >&2
    startup=$(for _ in $(seq "$rounds"); do fsf_time "$fsfname" "$c960" "$fen" 1; done | best)
    f=$(for _ in $(seq "$rounds"); do fsf_time "$fsfname" "$c960" "$fen" "$depth"; done | best)
    fn=$(echo "$nodes / ($f - $startup) / 1000000" | bc -l)
    printf '%-14s %5s %11s %12.1f %12.1f %7.2f\n' "$name" "$depth" "$nodes" "$mn" "$fn" "$(echo "$mn / $fn" | bc -l)"
done <<'VARIANTS'
chess|chess|false|6|rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1
chess960|chess|true|6|bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1
shuffle|chess|true|6|bbqknnrr/pppppppp/8/8/8/8/PPPPPPPP/BBQKNNRR w Gg - 0 1
random256|chess|true|6|rnbqkbnr/8/pppppppp/8/8/PPPPPPPP/8/RNBQKBNR w HAha - 0 1
nocastle|nocastle|false|6|rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1
horde|hordemarrow|false|6|rnbqkbnr/pppppppp/8/8/PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPP w kq - 0 1
giveaway|giveaway|false|6|rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1
3Check|3check|false|6|rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1
kingOfTheHill|kingofthehill|false|6|rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1
racingKings|racingkingsmarrow|false|5|8/8/8/8/8/8/KRBNnbrk/QRBNnbrq w - - 0 1
atomic|-|false|6|rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1
crazyhouse|crazyhouse|false|5|rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1
VARIANTS
