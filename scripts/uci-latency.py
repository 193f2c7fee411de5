#!/usr/bin/env python3
# Measures what a UCI GUI feels over pipes.
#   default: start-up to "uciok" (20 starts) and the time from "go" to "bestmove" (400 searches
#            cycling the clock, movetime, depth and nodes forms).
#   --perft: small counts ("go perft 1" to 3: from "go" to the total line, 30 runs each) and how
#            long "isready" and "quit" wait while a big perft table is set up or released.
# Usage: scripts/uci-latency.py [--perft] [build/marrow]. Settings go to a temporary home.
import os, queue, shutil, statistics, subprocess, sys, tempfile, threading, time
args = [a for a in sys.argv[1:] if a != "--perft"]
perft = "--perft" in sys.argv[1:]
home = tempfile.mkdtemp(prefix="marrow-latency-")
env = dict(os.environ, XDG_CONFIG_HOME=home + "/c", XDG_STATE_HOME=home + "/s")
exe = args[0] if args else "build/marrow"


class Engine:
    """The program over pipes; every line it writes is queued with the time it arrived."""

    def __init__(self):
        self.p = subprocess.Popen([exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env, text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in self.p.stdout:
            self.lines.put((time.perf_counter(), line.strip()))
        self.lines.put((time.perf_counter(), None))

    def send(self, text):
        self.p.stdin.write(text + "\n")
        self.p.stdin.flush()
        return time.perf_counter()

    def wait_for(self, test, timeout=60):
        """The time of the first line that passes the test (None at the end of output)."""
        end = time.perf_counter() + timeout
        while True:
            at, line = self.lines.get(timeout=max(0.001, end - time.perf_counter()))
            if line is None:
                raise RuntimeError("output ended")
            if test(line):
                return at, line

    def quit(self):
        t0 = self.send("quit")
        self.p.wait(timeout=60)
        return (time.perf_counter() - t0) * 1000


def ms(values):
    values = sorted(values)
    return "median %.3f ms, max %.3f ms" % (statistics.median(values), values[-1])


def measure_perft():
    e = Engine()
    e.send("uci")
    e.wait_for(lambda l: l == "uciok")
    e.send("isready")
    e.wait_for(lambda l: l == "readyok")
    e.send("position startpos")
    for depth in (1, 2, 3):
        totals, elapsed = [], []
        for _ in range(30):
            t0 = e.send("go perft %d" % depth)
            at, _ = e.wait_for(lambda l: "Nodes Searched" in l)
            _, line = e.wait_for(lambda l: "Elapsed Time" in l)
            totals.append((at - t0) * 1000)
            elapsed.append(float(line.split()[-1]) * 1000)
        print("go perft %d to its total: %s; its own elapsed time: median %.3f ms (30 runs)"
              % (depth, ms(totals), statistics.median(elapsed)))
    # A deep count sets up the big table; a stop at once or a little later, then isready. The
    # same without any table (Perft Hash 0) shows what the stop costs without one.
    for hashed in (False, True):
        e.send("setoption name Perft Hash value %s" % ("2048" if hashed else "0"))
        for delay in (0.0, 0.02, 0.1, 0.5, 2.0):
            waits = []
            for _ in range(3):
                e.send("go perft 10")
                time.sleep(delay)
                t0 = e.send("stop")
                e.send("isready")
                at, _ = e.wait_for(lambda l: l == "readyok")
                waits.append((at - t0) * 1000)
            print("go perft 10 (%s), stop after %4d ms, isready: stop to readyok %s (3 runs)"
                  % ("Perft Hash 2048" if hashed else "no table", delay * 1000, ms(waits)))
    # A new size drops the block that the last count filled.
    waits = []
    for size in (2048, 4096, 2048):
        e.send("go perft 10")
        time.sleep(2.0)
        e.send("stop")
        e.send("setoption name Perft Hash value %d" % size)
        t0 = e.send("go perft 5")
        e.send("isready")
        # Both come, in either order: the count may end before isready is read or after.
        seen = {}
        while len(seen) < 2:
            at, line = e.wait_for(lambda l: l == "readyok" or "Elapsed Time" in l)
            seen["readyok" if line == "readyok" else "total"] = at
        waits.append((seen["readyok"] - t0) * 1000)
    print("go perft 10 for 2 s, stop, new Perft Hash size, go perft 5, isready: go to readyok %s (3 runs)"
          % ms(waits))
    e.quit()
    quits = []
    for delay in (0.05, 2.0):
        for _ in range(2):
            e = Engine()
            e.send("uci")
            e.wait_for(lambda l: l == "uciok")
            e.send("go perft 10")
            time.sleep(delay)
            quits.append(e.quit())
    print("go perft 10, quit after 50 ms or 2 s: quit to exit %s (4 runs)" % ms(quits))


def measure_search():
    starts = []
    for _ in range(20):
        t0 = time.perf_counter()
        e = Engine()
        e.send("uci")
        e.wait_for(lambda l: l == "uciok")
        starts.append((time.perf_counter() - t0) * 1000)
        e.quit()
    e = Engine()
    e.send("uci")
    e.send("isready")
    e.wait_for(lambda l: l == "readyok")
    gos = []
    moves = []
    forms = ["go wtime 60000 btime 60000 winc 1000 binc 1000", "go movetime 1000", "go depth 5", "go nodes 1000"]
    for i in range(400):
        e.send("position startpos moves " + " ".join(moves))
        t0 = e.send(forms[i % 4])
        at, line = e.wait_for(lambda l: l.startswith("bestmove"))
        gos.append((at - t0) * 1000)
        mv = line.split()[1]
        if mv == "0000" or len(moves) > 60:
            moves = []
        else:
            moves.append(mv)
    e.quit()
    print("start-up to uciok: median %.1f ms, max %.1f ms (20 runs)" % (statistics.median(starts), max(starts)))
    print("go to bestmove: median %.3f ms, 95th %.3f ms, max %.3f ms (400 go)"
          % (statistics.median(gos), sorted(gos)[379], max(gos)))


try:
    measure_perft() if perft else measure_search()
finally:
    shutil.rmtree(home, ignore_errors=True)
