#!/usr/bin/env python3
"""The perft speed table: the engine's own "perft" command (the threaded calculator on its
default hash table, fresh in every run, as a user's first perft is) against Stockfish's and
Fairy-Stockfish's "go perft" (single thread), measured in the same run.

Prints nodes per second, each case's ratio, its goal and whether the goal is met, then a
summary of the goals met:
  marrow-perft's plain count (no table), start position
  depth 7 and Kiwipete depth 5                            >= 4 x Stockfish
  start position depth 7, default table, one thread       >= 12 x Stockfish
  start position depth 8, default table, one thread       >= 40 x Stockfish's rate at depth 7
  start position depth 8, two threads                     >= 1.9 x our one thread
  every chess variant, default table, one thread          >= 0.8 x our chess at the same depth
  each shogi game, default table / plain count            >= 15 x / >= 12 x Fairy-Stockfish
The start position at depth 6, Kiwipete at depth 5 and the variants against Fairy-Stockfish
are shown without a goal.

Times are the best of ROUNDS runs (the machines are shared: the best run is the least
disturbed). Our time is the engine's own "Elapsed Time"; the references' start-up (network
loading) is left out by timing from the end of a "go perft 1" to the end of the deep count.

Environment: MARROW (default build/marrow), MARROW_PERFT (default: marrow-perft beside MARROW), SF (/usr/games/stockfish), FSF
(/usr/games/fairy-stockfish), ROUNDS (default 2), ONLY (comma-separated case names).

With VS set to another build of marrow (for example the commit before a change), the script
compares the two instead of measuring the references: every case of both tables runs on each
build in turn, ROUNDS times (ours, theirs, ours, theirs ...; alternating keeps the comparison
fair while the machine's speed drifts), and the table shows both best times and their ratio;
the shogi family's cases are among them.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MARROW = os.environ.get("MARROW", os.path.join(ROOT, "build", "marrow"))
MARROW_PERFT = os.environ.get("MARROW_PERFT", os.path.join(os.path.dirname(os.path.abspath(MARROW)), "marrow-perft"))
SF = os.environ.get("SF", "/usr/games/stockfish")
FSF = os.environ.get("FSF", "/usr/games/fairy-stockfish")
FSF_VARIANTS = os.path.join(ROOT, "perft", "fsf-variants.ini")
ROUNDS = int(os.environ.get("ROUNDS", "2"))

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"

# name, our variant, reference ("sf", a Fairy-Stockfish variant, or None), chess960 flag,
# depth, position [, the position as the reference writes it]. The variants are compared with
# our chess at its depth (6), where Fairy-Stockfish needs 2 to 10 seconds here.
CHESS_CASES = [
    ("start6", "chess", "sf", False, 6, START),
    ("kiwipete5", "chess", "sf", False, 5, KIWIPETE),
    ("start7", "chess", "sf", False, 7, START),
    # Stockfish's depth 8 takes minutes: its rate at depth 7 stands for it.
    ("start8", "chess", "sf", False, 8, START),
]
CHESS_TARGETS = {"start7": 12.0, "start8": 40.0}  # the other cases have none
# marrow-perft's plain count (no table) against Stockfish: name, depth, position.
PLAIN_CASES = [("start7 plain", 7, START), ("kiwipete5 plain", 5, KIWIPETE)]
PLAIN_TARGET = 4.0
TWO_THREADS_TARGET = 1.9  # start position depth 8, two threads against one
SHARE_TARGET = 0.8  # every chess variant against our chess
SHOGI_TARGETS = (15.0, 12.0)  # default table, plain count: against Fairy-Stockfish
VARIANT_CASES = [
    ("chess", "chess", "chess", False, 6, START),
    ("chess960", "chess960", "chess", True, 6, "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1"),
    ("shuffle", "shuffle", "chess", True, 6, "bbqknnrr/pppppppp/8/8/8/8/PPPPPPPP/BBQKNNRR w Gg - 0 1"),
    ("random256", "random256", "chess", True, 6, "rnbqkbnr/8/pppppppp/8/8/PPPPPPPP/8/RNBQKBNR w HAha - 0 1"),
    ("nocastle", "nocastle", "nocastle", False, 6, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1"),
    ("horde", "horde", "hordemarrow", False, 6,
     "rnbqkbnr/pppppppp/8/8/PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPP w kq - 0 1"),
    ("giveaway", "giveaway", "giveaway", False, 6, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1"),
    # Fairy-Stockfish reads a position without its check counters as one with none left to give.
    ("3Check", "3Check", "3check", False, 6, START, START.replace(" - 0 1", " - 3+3 0 1")),
    ("kingOfTheHill", "kingOfTheHill", "kingofthehill", False, 6, START),
    ("racingKings", "racingKings", "racingkings", False, 6, "8/8/8/8/8/8/krbnNBRK/qrbnNBRQ w - - 0 1"),
    ("atomic", "atomic", None, False, 6, START),
    ("crazyhouse", "crazyhouse", "crazyhouse", False, 6, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1"),
]

# name, our variant, Fairy-Stockfish's variant, depth, SFEN. Fairy-Stockfish reads the position
# as its own FEN (see fsf_fen); depths are those at which it needs a few seconds here.
SHOGI_CASES = [
    ("shogi", "shogi", "shogi", 5, "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"),
    ("shogi-mid", "shogi", "shogi", 4,
     "lnsk2snl/1r1g1g3/2pp1p1pp/p3p1B2/1p7/9/PPP2PPPP/1BSG1S2L/LNG1KR1N1 b P2p 13"),
    ("shogi-late", "shogi", "shogi", 4,
     "ln1g1gbn1/3sks3/+Bp5pl/p3rpp1p/1Np2P3/PPPp2P2/4p2PP/2G1G1SR1/L1SK3NL w 2p 22"),
    ("minishogi", "minishogi", "minishogi", 6, "rbsgk/4p/5/P4/KGSBR b - 1"),
    # Not the suite's "+P1g2/4k/3s1/S1G2/1K+b2 b RBPr 13": there Fairy-Stockfish counts a pawn
    # drop that mates (after 3d3e 3a2a B*3a R*1a, P*1c) as legal, 13 nodes more at depth 5.
    ("minishogi-end", "minishogi", "minishogi", 5, "rB1g1/1s3/5/P2k1/K+r3 b Bgsp 7"),
    ("dobutsu", "dobutsushogi", "dobutsu", 10, "rkb/1p1/1P1/BKR b - 1"),
    ("dobutsu-end", "dobutsushogi", "dobutsu", 9, "pk1/1R1/2K/+p1B w rb 18"),
]


def fsf_fen(variant, sfen):
    """The SFEN as Fairy-Stockfish's FEN: hands in brackets, its side letters, and dobutsu's
    animals under their own letters."""
    board, side, hands, _ = sfen.split()
    letters = {"P": "C", "B": "E", "R": "G", "K": "L"} if variant == "dobutsu" else {}
    def animal(c):
        upper = letters.get(c.upper(), c.upper())
        return upper if c.isupper() else upper.lower()
    pocket, count = "", ""
    for c in ("" if hands == "-" else hands):
        if c.isdigit():
            count += c
        else:
            pocket += animal(c) * int(count or "1")
            count = ""
    board = "".join(animal(c) if c.isalpha() else c for c in board)
    return f"{board}[{pocket}] {'w' if side == 'b' else 'b'} - - 0 1"


def plain_run(variant, sfen, depth, nodes):
    """(passed, seconds) of marrow-perft's plain count of one line."""
    line = f"{sfen} ;D{depth} {nodes}\n"
    # A file of its own: the build folder may be read-only or missing (MARROW elsewhere).
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, f"perft-speed-{variant}.epd")
        with open(path, "w") as handle:
            handle.write(line)
        output = subprocess.run([MARROW_PERFT, "--variant", variant, path], capture_output=True, text=True).stdout
    found = re.search(r"^(passed|FAILED) .*; ([0-9.]+) s ;", output, re.M)
    if not found:
        raise RuntimeError("marrow-perft: " + output)
    return found.group(1) == "passed", float(found.group(2))


class Engine:
    def __init__(self, program):
        self.process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, bufsize=1)

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def until(self, pattern):
        """Lines up to the first that matches; returns (match, time it arrived)."""
        for line in self.process.stdout:
            found = re.search(pattern, line)
            if found:
                return found, time.monotonic()
        raise RuntimeError("engine ended before " + pattern)

    def close(self):
        try:
            self.send("quit")
        except BrokenPipeError:
            pass
        self.process.wait(timeout=60)


def marrow_run(variant, fen, depth, threads, program=MARROW):
    """(nodes, seconds) of one perft on a fresh engine."""
    engine = Engine(program)
    engine.send("uci")
    engine.until(r"^uciok")
    engine.send(f"setoption name Threads value {threads}")
    if variant != "chess":
        engine.send(f"setoption name UCI_Variant value {variant}")
    engine.send(f"position fen {fen}")
    engine.send(f"perft {depth}")
    nodes, _ = engine.until(r"Nodes Searched: (\d+)")
    elapsed, _ = engine.until(r"Elapsed Time: ([0-9.]+)")
    engine.close()
    return int(nodes.group(1)), float(elapsed.group(1))


def reference_run(reference, chess960, fen, depth):
    """(nodes, seconds) of one "go perft" without the reference's start-up."""
    engine = Engine(SF if reference == "sf" else FSF)
    if reference != "sf":
        engine.send(f"setoption name VariantPath value {FSF_VARIANTS}")
        engine.send(f"setoption name UCI_Variant value {reference}")
    engine.send(f"setoption name UCI_Chess960 value {'true' if chess960 else 'false'}")
    engine.send(f"position fen {fen}")
    engine.send("go perft 1")
    _, started = engine.until(r"^Nodes searched")
    engine.send(f"go perft {depth}")
    nodes, ended = engine.until(r"^Nodes searched: (\d+)")
    engine.close()
    return int(nodes.group(1)), ended - started


def best(run):
    results = [run() for _ in range(ROUNDS)]
    nodes = {result[0] for result in results}
    if len(nodes) != 1:
        raise RuntimeError(f"different node counts: {sorted(nodes)}")
    return results[0][0], min(result[1] for result in results)


GOALS = []  # (case, goal text, met) in the order printed


def goal(case, text, value, target):
    """The verdict on one goal, remembered for the summary."""
    met = value >= target
    GOALS.append((case, text, met))
    return f"{text}: {'met' if met else 'NOT met'}"


def mnps(nodes, seconds):
    return nodes / seconds / 1e6 if seconds > 0 else float("inf")


def compare(baseline, only):
    """Our build against another build of marrow, case by case, in alternating rounds."""
    cases = [(name, variant, depth, fen, 1) for name, variant, _, _, depth, fen, *_ in CHESS_CASES]
    cases.append(("start7 2T", "chess", 7, START, 2))
    cases += [(name, variant, depth, fen, 1) for name, variant, _, _, depth, fen, *_ in VARIANT_CASES]
    cases += [(name, variant, depth, sfen, 1) for name, variant, _, depth, sfen in SHOGI_CASES]
    print(f"{'case':<14} {'depth':>5} {'nodes':>13} {'ours s':>8} {'base s':>8} {'ours/base':>9}")
    failures = []
    for name, variant, depth, fen, threads in cases:
        if only and name.split()[0] not in only:
            continue
        ours, theirs = [], []
        for _ in range(ROUNDS):
            ours.append(marrow_run(variant, fen, depth, threads))
            theirs.append(marrow_run(variant, fen, depth, threads, baseline))
        nodes = {result[0] for result in ours + theirs}
        if len(nodes) != 1:
            failures.append(f"{name}: different node counts {sorted(nodes)}")
        mine, base = min(r[1] for r in ours), min(r[1] for r in theirs)
        print(f"{name:<14} {depth:>5} {ours[0][0]:>13} {mine:8.3f} {base:8.3f} "
              f"{mine / base if base > 0 else float('inf'):9.3f}", flush=True)
    for failure in failures:
        print("count mismatch:", failure, file=sys.stderr)
    return 1 if failures else 0


def main():
    only = set(filter(None, os.environ.get("ONLY", "").split(",")))
    baseline = os.environ.get("VS")
    if baseline:
        for program in (MARROW, baseline):
            if not os.access(program, os.X_OK):
                sys.exit(f"{program} not found")
        return compare(baseline, only)
    for program in (MARROW, MARROW_PERFT, SF, FSF):
        if not os.access(program, os.X_OK):
            sys.exit(f"{program} not found (build marrow; apt-get install stockfish fairy-stockfish)")
    failures = []

    print(f"{'case':<14} {'depth':>5} {'nodes':>13} {'ref s':>7} {'ref Mnps':>9} {'1T Mnps':>9} "
          f"{'2T Mnps':>9} {'1T/ref':>7} {'2T/1T':>6}  target")
    ours = {}
    for name, variant, reference, chess960, depth, fen, *_ in CHESS_CASES:
        if only and name not in only:
            continue
        ref_depth = min(depth, 7)
        ref_nodes, ref_seconds = best(lambda: reference_run(reference, chess960, fen, ref_depth))
        nodes, one = best(lambda: marrow_run(variant, fen, depth, 1))
        if ref_depth == depth and ref_nodes != nodes:
            failures.append(f"{name}: {nodes} nodes, Stockfish {ref_nodes}")
        ratio = mnps(nodes, one) / mnps(ref_nodes, ref_seconds)
        two_text, scale_text, target = "", "", CHESS_TARGETS.get(name)
        verdict = goal(name, f">= {target} x sf", ratio, target) if target else "-"
        if name == "start8":
            _, two = best(lambda: marrow_run(variant, fen, depth, 2))
            scale = one / two
            two_text, scale_text = f"{mnps(nodes, two):9.1f}", f"{scale:6.2f}"
            verdict += "; " + goal(name + " 2T", f"2T >= {TWO_THREADS_TARGET} x 1T", scale, TWO_THREADS_TARGET)
        print(f"{name:<14} {depth:>5} {nodes:>13} {ref_seconds:7.2f} {mnps(ref_nodes, ref_seconds):9.1f} "
              f"{mnps(nodes, one):9.1f} {two_text:>9} {ratio:7.2f} {scale_text:>6}  {verdict}", flush=True)
    for name, depth, fen in PLAIN_CASES:
        if only and name.split()[0] not in only:
            continue
        ref_nodes, ref_seconds = best(lambda: reference_run("sf", False, fen, depth))
        results = [plain_run("chess", fen, depth, ref_nodes) for _ in range(ROUNDS)]
        if not all(passed for passed, _ in results):
            failures.append(f"{name}: marrow-perft's plain count differs from Stockfish's {ref_nodes}")
        plain = min(seconds for _, seconds in results)
        ratio = mnps(ref_nodes, plain) / mnps(ref_nodes, ref_seconds)
        print(f"{name:<14} {depth:>5} {ref_nodes:>13} {ref_seconds:7.2f} {mnps(ref_nodes, ref_seconds):9.1f} "
              f"{mnps(ref_nodes, plain):9.1f} {'':>9} {ratio:7.2f} {'':>6}  "
              f"{goal(name, f'>= {PLAIN_TARGET} x sf', ratio, PLAIN_TARGET)}", flush=True)

    print()
    print(f"{'variant':<14} {'depth':>5} {'nodes':>13} {'fsf s':>7} {'fsf Mnps':>9} {'1T Mnps':>9} {'1T/fsf':>7}  target")
    for name, variant, reference, chess960, depth, fen, *reference_fen in VARIANT_CASES:
        if only and name not in only:
            continue
        our_nodes, one = best(lambda: marrow_run(variant, fen, depth, 1))
        ours[name] = mnps(our_nodes, one)
        if reference is None:
            chess = ours.get("chess")
            ratio_text = f"{ours[name] / chess:.2f} x our chess" if chess else "-"
            verdict = goal(name, f">= {SHARE_TARGET} x our chess", ours[name] / chess, SHARE_TARGET) if chess else "-"
            print(f"{name:<14} {depth:>5} {our_nodes:>13} {'-':>7} {'-':>9} {ours[name]:9.1f} {'-':>7}  "
                  f"{verdict} ({ratio_text})", flush=True)
            continue
        nodes, ref_seconds = best(lambda: reference_run(reference, chess960, (reference_fen or [fen])[0], depth))
        if our_nodes != nodes:
            failures.append(f"{name}: {our_nodes} nodes, Fairy-Stockfish {nodes}")
        ratio = ours[name] / mnps(nodes, ref_seconds)
        verdict = "-"
        if name != "chess" and ours.get("chess"):
            share = ours[name] / ours["chess"]
            verdict = goal(name, f">= {SHARE_TARGET} x our chess", share, SHARE_TARGET) + f" ({share:.2f})"
        print(f"{name:<14} {depth:>5} {nodes:>13} {ref_seconds:7.2f} {mnps(nodes, ref_seconds):9.1f} "
              f"{ours[name]:9.1f} {ratio:7.2f}  {verdict}", flush=True)

    print()
    print(f"{'shogi':<14} {'depth':>5} {'nodes':>13} {'fsf s':>7} {'fsf Mnps':>9} {'hash Mnps':>9} "
          f"{'plain Mnps':>10} {'hash/fsf':>8} {'plain/fsf':>9}  target")
    for name, variant, reference, depth, sfen in SHOGI_CASES:
        if only and name not in only:
            continue
        nodes, ref_seconds = best(lambda: reference_run(reference, False, fsf_fen(reference, sfen), depth))
        our_nodes, hashed = best(lambda: marrow_run(variant, sfen, depth, 1))
        if our_nodes != nodes:
            failures.append(f"{name}: {our_nodes} nodes, Fairy-Stockfish {nodes}")
        plain_results = [plain_run(variant, sfen, depth, nodes) for _ in range(ROUNDS)]
        if not all(passed for passed, _ in plain_results):
            failures.append(f"{name}: marrow-perft's plain count differs from Fairy-Stockfish's {nodes}")
        plain = min(seconds for _, seconds in plain_results)
        ref = mnps(nodes, ref_seconds)
        hash_ratio, plain_ratio = mnps(nodes, hashed) / ref, mnps(nodes, plain) / ref
        hash_target, plain_target = SHOGI_TARGETS
        verdict = (goal(name, f"hash >= {hash_target} x fsf", hash_ratio, hash_target) + "; " +
                   goal(name + " plain", f"plain >= {plain_target} x fsf", plain_ratio, plain_target))
        print(f"{name:<14} {depth:>5} {nodes:>13} {ref_seconds:7.2f} {ref:9.1f} {mnps(nodes, hashed):9.1f} "
              f"{mnps(nodes, plain):10.1f} {hash_ratio:8.2f} {plain_ratio:9.2f}  {verdict}", flush=True)
    print()
    missed = [f"{case} ({text})" for case, text, met in GOALS if not met]
    print(f"goals met: {len(GOALS) - len(missed)} of {len(GOALS)}" +
          (f"; not met: {', '.join(missed)}" if missed else ""))
    for failure in failures:
        print("count mismatch:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
