#!/usr/bin/env bash
# Soak over USI: Marrow plays shogi against itself, one process for every game, judged move by
# move by the USI referee (protocol lines, legality of every move, answers, gameover). While it
# runs, the engine's resident memory is sampled once a second; the run fails on any referee
# fault or when the memory grew by more than MAX_GROWTH_KB from the end of the first game to the
# end of the run.
#
# Usage: scripts/soak-usi.sh [GAMES] [SEED]   (default 200 games, seed 1)
# Environment: MARROW (default build/marrow), TOOLS (the referee's folder, default ../shared/tools
# beside the source tree), CLIENTS_NODE_MODULES (set up by TOOLS/setup-deps.sh when unset),
# VARIANT (shogi), GO_FORMS (byoyomi,inc,infinite:10), MAX_GROWTH_KB (16384), TIME_LIMIT (3000 s).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
games=${1:-200}
seed=${2:-1}
marrow=$(realpath "${MARROW:-$root/build/marrow}")
tools=${TOOLS:-$root/../shared/tools}
variant=${VARIANT:-shogi}
go_forms=${GO_FORMS:-byoyomi,inc,infinite:10}
max_growth_kb=${MAX_GROWTH_KB:-16384}
time_limit=${TIME_LIMIT:-3000}

[ -x "$marrow" ] || { echo "soak-usi: $marrow not built"; exit 2; }
[ -f "$tools/usi-referee.mjs" ] || { echo "soak-usi: no usi-referee.mjs in $tools"; exit 2; }
command -v node >/dev/null || { echo "soak-usi: node not found"; exit 2; }
if [ -z "${CLIENTS_NODE_MODULES:-}" ]; then
    eval "$("$tools/setup-deps.sh" | grep '^export CLIENTS_NODE_MODULES=')"
    export CLIENTS_NODE_MODULES
fi

work=$(mktemp -d)
referee_pid=
sampler_pid=
cleanup() {
    [ -n "$sampler_pid" ] && kill "$sampler_pid" 2>/dev/null || true
    [ -n "$referee_pid" ] && kill "$referee_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The engine's own settings folders stay inside the work folder.
mkdir -p "$work/home"
# The shell the referee starts notes its pid and becomes the engine, so the pid is Marrow's.
engine="echo \$\$ > '$work/pid'; exec env HOME='$work/home' XDG_CONFIG_HOME='$work/home/config' XDG_STATE_HOME='$work/home/state' '$marrow'"

node "$tools/usi-referee.mjs" "$engine" "$variant" "$games" "$seed" --opponent self --go "$go_forms" \
    --settle-ms 0 --time-limit "$time_limit" > "$work/referee.log" 2>&1 &
referee_pid=$!

# One line a second: the games finished before the current one and the engine's resident set
# in kB. After the last game the count stays one short; its samples still count as the end.
(
    while [ ! -s "$work/pid" ]; do sleep 0.1; done
    pid=$(cat "$work/pid")
    while [ -r "/proc/$pid/status" ]; do
        rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
        # The referee announces each game as it starts it.
        started=$(grep -cE '^game [0-9]+/' "$work/referee.log" 2>/dev/null || true)
        done_games=$(( ${started:-0} > 0 ? ${started:-0} - 1 : 0 ))
        [ -n "$rss" ] && echo "${done_games:-0} $rss"
        sleep 1
    done
) > "$work/rss" &
sampler_pid=$!

status=0
wait "$referee_pid" || status=$?
referee_pid=
wait "$sampler_pid" 2>/dev/null || true
sampler_pid=

# The referee's summary (results, warnings, violations), its failed checks and its count.
awk '/^==== .* summary ====/ { on = 1 } /^checks:/ { on = 0 } on' "$work/referee.log"
grep -E '^  FAIL ' "$work/referee.log" || true
tail -n 1 "$work/referee.log"

# Growth: from the first sample after the first game to the largest sample of the run.
read -r first_kb last_kb max_kb samples < <(awk '$1 >= 1 { if (!n++) first = $2; last = $2; if ($2 > max) max = $2 }
    END { print (n ? first : 0), (n ? last : 0), (n ? max : 0), n + 0 }' "$work/rss")
growth_kb=$((max_kb - first_kb))
echo "== memory (resident, kB): after game 1 $first_kb, at the end $last_kb, largest $max_kb; growth $growth_kb" \
     "(limit $max_growth_kb); $samples samples"
if [ "$samples" -lt 2 ]; then
    echo "soak-usi: too few memory samples to judge growth (run shorter than 2 s?)"
elif [ "$growth_kb" -gt "$max_growth_kb" ]; then
    echo "soak-usi: memory grew by $growth_kb kB"
    status=1
fi
[ "$status" -eq 0 ] && echo "soak-usi: passed" || echo "soak-usi: FAILED"
exit "$status"
