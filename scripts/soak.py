#!/usr/bin/env python3
"""Soak run: many games driven by the real-client referees, one engine process per run, with the
engine's resident memory sampled at the start of every game.

A GUI keeps one engine process for a whole match, so a leak of a few kilobytes per game only shows
after hundreds of games. Each run below starts Marrow once through a small proxy (this script with
--proxy) that forwards the protocol both ways untouched and notes the process's VmRSS whenever a new
game begins. A run passes when the referee reports no failure and the memory at the start of the
last games is no higher than at the start of the first ones, beyond a small allowance for the
allocator settling (SOAK_RSS_SLACK_KB, default 1024).

Usage: scripts/soak.py [RUN ...]      (default: every run; names as listed by --list)
Environment: MARROW (default build/marrow), TOOLS (default ../shared/tools next to the project),
CLIENTS_NODE_MODULES (as printed by the tools' setup-deps.sh), SOAK_SCALE (a factor for the game
counts, default 1; 0.1 for a quick check), SOAK_SEED (default 1), SOAK_JOBS (runs at a time, default 3).
"""
import os
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MARROW = os.environ.get("MARROW", os.path.join(ROOT, "build", "marrow"))
TOOLS = os.environ.get("TOOLS", os.path.join(os.path.dirname(ROOT), "shared", "tools"))
SCALE = float(os.environ.get("SOAK_SCALE", "1"))
SEED = os.environ.get("SOAK_SEED", "1")
JOBS = int(os.environ.get("SOAK_JOBS", "3"))
RSS_SLACK_KB = int(os.environ.get("SOAK_RSS_SLACK_KB", "1024"))

# Every go form the UCI referee knows, cycled per move.
UCI_GO = "clock,movetime:50,depth:2,nodes:1000,infinite:50"

# Every go form the USI referee knows: byoyomi, binc/winc, a fixed time and infinite then stop.
USI_GO = "byoyomi,inc,movetime:50,infinite:50"

# name: (tool, variant, games, extra arguments). Marrow plays both sides. 500 UCI games and 200
# USI games in all.
RUNS = {
    "uci-chess960": ("uci-referee.mjs", "chess960", 200, ["--go", UCI_GO]),
    "uci-crazyhouse": ("uci-referee.mjs", "crazyhouse", 150, ["--go", UCI_GO]),
    "uci-atomic": ("uci-referee.mjs", "atomic", 150, ["--go", UCI_GO]),
    "usi-shogi": ("usi-referee.mjs", "shogi", 200, ["--go", USI_GO]),
    # WinBoard in real XBoard (packages xboard and xvfb): Marrow against a second Marrow process,
    # the first one measured. Atomic, as XBoard knows its rules and adjudicates every game.
    "winboard-atomic": ("xboard-match.sh", "atomic", 100, ["-t", "0:10", "-i", "0.1"]),
}

# Lines that start a game in each protocol: the proxy samples memory when it forwards one.
NEW_GAME = ("ucinewgame", "usinewgame", "new")


def rss_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def proxy(log_path, command):
    """Runs the engine, forwards standard input and output line by line, logs VmRSS per new game."""
    engine = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)

    def pump_out():
        for line in iter(engine.stdout.readline, b""):
            sys.stdout.buffer.write(line)
            sys.stdout.buffer.flush()

    out = threading.Thread(target=pump_out, daemon=True)
    out.start()
    with open(log_path, "w") as log:
        for line in iter(sys.stdin.buffer.readline, b""):
            if line.split(b" ", 1)[0].strip().decode(errors="replace") in NEW_GAME:
                log.write(f"{rss_kb(engine.pid)}\n")
                log.flush()
            try:
                engine.stdin.write(line)
                engine.stdin.flush()
            except BrokenPipeError:
                break
    try:
        engine.stdin.close()
    except BrokenPipeError:
        pass
    code = engine.wait()
    out.join(timeout=5)
    return code


def memory_verdict(samples):
    """First and last hundred games (a fifth of the run each when it is shorter than 500 games)."""
    samples = [s for s in samples if s is not None]
    if len(samples) < 4:
        return False, f"only {len(samples)} memory samples"
    window = min(100, max(2, len(samples) // 5))
    first, last = samples[:window], samples[-window:]
    growth = max(last) - max(first)
    text = (f"RSS first {window} games max {max(first)} KiB, last {window} games max {max(last)} KiB, "
            f"growth {growth:+d} KiB")
    return growth <= RSS_SLACK_KB, text


def run(name, work_dir):
    tool, variant, games, extra = RUNS[name]
    games = max(1, int(games * SCALE))
    log = os.path.join(work_dir, f"{name}.rss")
    engine = f"{sys.executable} {os.path.abspath(__file__)} --proxy {log} -- {MARROW}"
    if tool.endswith(".sh"):
        args = ["bash", os.path.join(TOOLS, tool), "-v", variant, "-g", str(games), "-s", MARROW,
                "-T", str(max(600, games * 20)), "-o", os.path.join(work_dir, f"{name}-xboard")] + extra + [engine]
    else:
        args = ["node", os.path.join(TOOLS, tool), engine, variant, str(games), SEED,
                "--opponent", "self", "--settle-ms", "5", "--max-plies", "200",
                "--time-limit", str(max(600, games * 20))] + extra
    started = time.monotonic()
    result = subprocess.run(args, capture_output=True, text=True, cwd=TOOLS)
    seconds = time.monotonic() - started
    with open(os.path.join(work_dir, f"{name}.out"), "w") as out:
        out.write(result.stdout + result.stderr)
    lines = [l for l in result.stdout.splitlines() if l.strip()]
    summary = lines[-1] if lines else "(no output)"
    failures = [l for l in result.stdout.splitlines() if l.lstrip().startswith("FAIL")]
    try:
        with open(log) as f:
            samples = [int(x) if x.strip() != "None" else None for x in f]
    except OSError:
        samples = []
    memory_ok, memory_text = memory_verdict(samples)
    ok = result.returncode == 0 and memory_ok
    report = [f"{name}: {games} games in {seconds:.0f} s: {summary}", f"  {memory_text}"]
    report += [f"  {l.strip()}" for l in failures[:10]]
    return ok, "\n".join(report)


def main(argv):
    if len(argv) >= 4 and argv[1] == "--proxy" and argv[3] == "--":
        return proxy(argv[2], argv[4:])
    if len(argv) > 1 and argv[1] == "--list":
        for name, (tool, variant, games, _) in RUNS.items():
            print(f"{name}: {tool} {variant}, {games} games")
        return 0
    names = argv[1:] or list(RUNS)
    unknown = [n for n in names if n not in RUNS]
    if unknown:
        print(f"Unknown run: {', '.join(unknown)} (see --list)", file=sys.stderr)
        return 2
    if not os.access(MARROW, os.X_OK):
        print(f"No engine at {MARROW} (build it first, or set MARROW)", file=sys.stderr)
        return 2
    work_dir = os.path.join(ROOT, "build", "soak")
    os.makedirs(work_dir, exist_ok=True)
    results = {}
    pending = list(names)
    active = []

    def worker(name):
        results[name] = run(name, work_dir)

    while pending or active:
        while pending and len(active) < JOBS:
            t = threading.Thread(target=worker, args=(pending.pop(0),))
            t.start()
            active.append(t)
        active[0].join()
        active = [t for t in active if t.is_alive()]
    failed = 0
    for name in names:
        ok, text = results[name]
        print(("PASS " if ok else "FAIL ") + text)
        failed += not ok
    print(f"{len(names) - failed} runs passed, {failed} failed (transcripts in {work_dir})")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
