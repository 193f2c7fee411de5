#!/usr/bin/env python3
# Measures what a UCI GUI feels over pipes: start-up to "uciok" (20 starts) and the time from
# "go" to "bestmove" (400 searches cycling the clock, movetime, depth and nodes forms).
# Usage: scripts/uci-latency.py [build/marrow]. Settings go to a temporary home.
import os, shutil, statistics, subprocess, sys, tempfile, time
home = tempfile.mkdtemp(prefix="marrow-latency-")
env = dict(os.environ, XDG_CONFIG_HOME=home + "/c", XDG_STATE_HOME=home + "/s")
exe = sys.argv[1] if len(sys.argv) > 1 else "build/marrow"
starts = []
for _ in range(20):
    t0 = time.perf_counter()
    p = subprocess.Popen([exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env, text=True, bufsize=1)
    p.stdin.write("uci\n"); p.stdin.flush()
    for line in p.stdout:
        if line.strip() == "uciok": break
    starts.append((time.perf_counter() - t0) * 1000)
    p.stdin.write("quit\n"); p.stdin.flush(); p.wait()
p = subprocess.Popen([exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env, text=True, bufsize=1)
p.stdin.write("uci\nisready\n"); p.stdin.flush()
for line in p.stdout:
    if line.strip() == "readyok": break
gos = []
moves = []
forms = ["go wtime 60000 btime 60000 winc 1000 binc 1000", "go movetime 1000", "go depth 5", "go nodes 1000"]
for i in range(400):
    p.stdin.write("position startpos moves " + " ".join(moves) + "\n")
    t0 = time.perf_counter()
    p.stdin.write(forms[i % 4] + "\n"); p.stdin.flush()
    for line in p.stdout:
        if line.startswith("bestmove"): break
    gos.append((time.perf_counter() - t0) * 1000)
    mv = line.split()[1]
    if mv == "0000" or len(moves) > 60: moves = []
    else: moves.append(mv)
p.stdin.write("quit\n"); p.stdin.flush(); p.wait()
print("start-up to uciok: median %.1f ms, max %.1f ms (20 runs)" % (statistics.median(starts), max(starts)))
print("go to bestmove: median %.3f ms, 95th %.3f ms, max %.3f ms (400 go)" % (statistics.median(gos), sorted(gos)[379], max(gos)))
shutil.rmtree(home, ignore_errors=True)
