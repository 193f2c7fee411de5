#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer that its own layer does not build on.

The libraries are layered bottom to top; each may include and link only its own layer and
the layers it builds on, which all lie below it. A test in tests/<folder>/ belongs to the top
layer of <folder> and may also include tests/common/. Usage: check-layers.py [source root] (default: the script's parent).
"""
import os
import pathlib
import re
import sys

# The one statement of the layers, bottom to top, each with the layers it builds on (as its
# library links them). A layer may include its own headers and those of every layer it builds
# on, directly or through another: so the order alone is not enough, and game, which stands
# above console, still may not include it. A pattern is the start of a path relative to the
# source root ('/' separated): a folder ("game/"), a file or a file name without its extension
# ("engine/uETypes."). A file belongs to the longest pattern that matches it. A new dialect
# folder (protocols/winboard/) joins the uci row; USI builds on UCI, so it has a row above it.
LAYERS = [
    ("support", ["support/"], []),
    ("console", ["console/"], ["support"]),
    ("expressions", ["expressions/"], ["support"]),
    ("shell", ["shell/"], ["console", "expressions"]),
    ("game", ["game/"], ["support"]),
    ("variants", ["variants/"], ["game"]),
    ("perft", ["perft/"], ["variants", "shell"]),
    ("analysis", ["engine/uETypes.", "engine/uAnalysisInfo.", "engine/uRootMoves.",
                  "engine/uStopCause."], ["game"]),
    ("search", ["protocols/"], ["analysis", "shell"]),
    ("engine", ["engine/"], ["search", "perft"]),
    ("uci", ["protocols/uci/", "protocols/winboard/"], ["engine"]),
    ("usi", ["protocols/usi/"], ["uci"]),
    ("program", ["main.cpp"], ["usi"]),
    # The fuzz targets drive every reader, like the tests: they stand on the whole program.
    ("fuzz", ["fuzz/"], ["usi"]),
]


def reachable(index):
    """The layers a layer may include: itself and all it builds on, directly or not."""
    names = {name: position for position, (name, _, _) in enumerate(LAYERS)}
    found, pending = {index}, [index]
    while pending:
        for name in LAYERS[pending.pop()][2]:
            below = names[name]
            # A layer builds only on layers below it: a slip in the table must not open a cycle.
            if below >= index:
                raise SystemExit(f"layer table: {LAYERS[index][0]} builds on {name}, which is not below it")
            if below not in found:
                found.add(below)
                pending.append(below)
    return found


SOURCE_SUFFIXES = {".h", ".hpp", ".cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    """The layer index of a source path, or None for paths outside the table."""
    # The longest match, so that a subfolder (protocols/uci/) or a few files (the analysis in
    # engine/) can sit on another layer than the folder around them.
    best = None
    for index, (_, patterns, _) in enumerate(LAYERS):
        for pattern in patterns:
            if path == pattern or path.startswith(pattern):
                if best is None or len(pattern) > best[0]:
                    best = (len(pattern), index)
    return None if best is None else best[1]


def test_layer_of(path):
    """A test under tests/<folder>/ takes the top layer found in <folder>; None elsewhere."""
    parts = path.split("/")
    if len(parts) < 3 or parts[0] != "tests" or parts[1] == "common":
        return None
    folder = parts[1] + "/"
    indices = [index for index, (_, patterns, _) in enumerate(LAYERS)
               for pattern in patterns if pattern.startswith(folder)]
    return max(indices) if indices else None


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    violations = []
    checked = 0
    allowed = [reachable(index) for index in range(len(LAYERS))]
    files = []
    for folder, subfolders, names in os.walk(root):
        # Build trees and hidden folders hold no sources of ours.
        subfolders[:] = [name for name in subfolders if not name.startswith((".", "build"))]
        files += [pathlib.Path(folder) / name for name in names]
    for file in sorted(files):
        relative = file.relative_to(root).as_posix()
        if file.suffix not in SOURCE_SUFFIXES:
            continue
        own = layer_of(relative)
        is_test = relative.startswith("tests/")
        if is_test:
            own = test_layer_of(relative)
        if own is None:
            continue
        checked += 1
        for number, line in enumerate(file.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if match is None:
                continue
            header = match.group(1)
            if is_test and header.startswith("tests/"):
                target = None if header.startswith("tests/common/") else test_layer_of(header)
            else:
                target = layer_of(header)
            if target is not None and target not in allowed[own]:
                kind = "higher layer" if target > own else "layer"
                violations.append(f"{relative}:{number} includes header of {kind} {LAYERS[target][0]} "
                                  f"({header}; the file is in {LAYERS[own][0]}, which does not build on it)")
    for violation in violations:
        print(violation)
    if checked == 0:
        print(f"no source files found under {root}")
        return 1
    print(f"{checked} files checked, {len(violations)} layer violations")
    return 1 if violations else 0


if __name__ == "__main__":
    sys.exit(main())
