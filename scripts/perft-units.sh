#!/usr/bin/env bash
# Deep perft with GNU parallel: splits the tree into work units once, counts them in jobs (on
# this machine with -j slots, on others with --sshlogin) and merges the results in 128 bits.
# Run it again with the same work folder to resume: finished jobs are skipped (--joblog with
# --resume-failed), a job that was stopped or failed is counted again. With --key-seed the
# units are counted again with other hash keys into a results folder of their own, and the
# merge then checks both runs against each other.
set -euo pipefail

usage() {
    cat >&2 <<'EOF'
usage: scripts/perft-units.sh [-j SLOTS] [--sshlogin LOGINS] [--perft PATH] [--hash MiB]
                              [--threads N] [--key-seed S] [--units-per-job N]
                              WORK_FOLDER [--depth D --at K [--variant NAME] [POSITION]]
  The split options are needed on the first run only; WORK_FOLDER keeps the unit file, each
  run's job log and results. --perft is the marrow-perft on every machine (default: this
  checkout's build/marrow-perft), --sshlogin as GNU parallel takes it (":" is this machine).
EOF
    exit 2
}

perft="$(cd "$(dirname "$0")/.." && pwd)/build/marrow-perft"
slots=()
logins=()
count_options=()
seed=""
per_job=""
while [ $# -gt 0 ]; do
    case "$1" in
        -j) [ $# -ge 2 ] || usage; slots=(-j "$2"); shift 2 ;;
        --sshlogin) [ $# -ge 2 ] || usage; logins+=(--sshlogin "$2"); shift 2 ;;
        --perft) [ $# -ge 2 ] || usage; perft="$2"; shift 2 ;;
        --hash|--threads) [ $# -ge 2 ] || usage; count_options+=("$1" "$2"); shift 2 ;;
        --key-seed) [ $# -ge 2 ] || usage; seed="$2"; count_options+=(--key-seed "$2"); shift 2 ;;
        --units-per-job) [ $# -ge 2 ] || usage; per_job="$2"; shift 2 ;;
        -h|--help) usage ;;
        -*) echo "Unknown option $1" >&2; usage ;;
        *) break ;;
    esac
done
[ $# -ge 1 ] || usage
work="$1"
shift
mkdir -p "$work"

if [ ! -s "$work/units" ]; then
    [ $# -gt 0 ] || { echo "No unit file in $work yet: give the split options." >&2; exit 2; }
    "$perft" split "$@" > "$work/units.part"
    mv "$work/units.part" "$work/units"
elif [ $# -gt 0 ]; then
    echo "Using the unit file already in $work (remove the folder for another split)." >&2
fi

# The blocks of units must be the same on every run, or the job log would skip other units:
# the block size is fixed on the first run and kept in the work folder.
if [ ! -s "$work/units-per-job" ]; then
    units=$(grep -c -v '^#' "$work/units" || true)
    # About a hundred jobs: few enough that starting them costs little against a deep count,
    # enough that a restart loses little and many machines each get some.
    [ -n "$per_job" ] || per_job=$(( (units + 99) / 100 > 1 ? (units + 99) / 100 : 1 ))
    echo "$per_job" > "$work/units-per-job"
fi
per_job=$(cat "$work/units-per-job")

run="results${seed:+-seed-$seed}"
mkdir -p "$work/$run"
progress=()
[ -t 2 ] && progress=(--eta)
command=$(printf '%q ' "$perft" count "${count_options[@]}")
status=0
grep -v '^#' "$work/units" |
    parallel --pipe -N "$per_job" "${slots[@]}" "${logins[@]}" "${progress[@]}" \
             --joblog "$work/$run.joblog" --resume-failed --results "$work/$run/{#}" "$command" > /dev/null ||
    status=$?
if [ "$status" != 0 ]; then
    # GNU parallel's exit code: 1 … 100 failed jobs, 101 more than that, above it stopped.
    if [ "$status" -le 101 ]; then
        what="$status$([ "$status" = 101 ] && echo ' or more') jobs failed (their errors: $work/$run/<job>.err)"
    else
        what="GNU parallel stopped (exit code $status)"
    fi
    echo "$what; the job log is $work/$run.joblog. Run the same command again to resume." >&2
    exit 1
fi

# Every run's results: repeated counts of a unit must agree.
mapfile -t results < <(find "$work" -path "$work/results*/*" -regex '.*/[0-9]+' | sort -V)
"$perft" merge "$work/units" "${results[@]}"
