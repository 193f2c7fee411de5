#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer that its own layer does not build on.

Every folder is one library and one layer; the layers lie bottom to top, and each may include
only its own folder and the folders it builds on, which all lie below it. A source file in a
folder that has no row is an error too, so that no new folder escapes the check. Tests in
tests/<folder>/ may include what the layers in <folder> and its subfolders may include, and
tests/common/. Usage: check-layers.py [source root] (default: the script's parent).
"""
import os
import pathlib
import posixpath
import re
import sys

# The one statement of the layers, bottom to top: each row is one folder (relative to the source
# root, "." for the root itself) with the layers it builds on, as its library links them. A row
# covers exactly its folder: engine/analysis/ is a row of its own, not part of engine/. A layer
# may include its own headers and those of every layer it builds on, directly or through
# another: so the order alone is not enough, and game, which stands above console, still may not
# include it.
LAYERS = [
    ("support", "support", []),
    ("console", "console", ["support"]),
    ("expressions", "expressions", ["support"]),
    ("shell", "shell", ["console", "expressions"]),
    ("game", "game", ["support"]),
    ("variants", "variants", ["game"]),
    ("perft", "perft", ["variants", "shell"]),
    # What a search found and why it stopped, read by the levels and outputs above it.
    ("analysis", "engine/analysis", ["game"]),
    # The search's surroundings: outputs, levels, stop and draw managers, timers, fault modes.
    ("search", "protocols/search", ["analysis", "shell"]),
    ("engine", "engine", ["search", "perft"]),
    # The console engine and the protocol base it hosts; each dialect builds on them.
    ("protocols", "protocols", ["engine"]),
    ("uci", "protocols/uci", ["protocols"]),
    ("winboard", "protocols/winboard", ["protocols"]),
    ("usi", "protocols/usi", ["uci"]),
    ("program", ".", ["usi", "winboard"]),
    # The fuzz targets drive every reader, like the tests: they stand on the whole program.
    ("fuzz", "fuzz", ["usi", "winboard"]),
    ("benchmarks", "benchmarks", ["perft"]),
    # What every test may use.
    ("test helpers", "tests/common", ["game"]),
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
FOLDERS = {folder: index for index, (_, folder, _) in enumerate(LAYERS)}
TEST_HELPERS = FOLDERS["tests/common"]


def folder_of(path):
    return posixpath.dirname(path) or "."


def layer_of(path):
    """The layer index of a source path: its folder's row, or None for a folder without one."""
    return FOLDERS.get(folder_of(path))


def test_allowed(path, allowed):
    """The layers a test under tests/ may include, or None when no source folder matches it.

    tests/<folder>/ takes every layer in <folder> and below it; a test folder with no source
    twin (tests/perft/fault-engine/) takes the one around it."""
    folder = folder_of(path)[len("tests/"):] if folder_of(path) != "tests" else ""
    while folder:
        rows = [index for index, (_, source, _) in enumerate(LAYERS)
                if not source.startswith("tests/") and (source == folder or source.startswith(folder + "/"))]
        if rows:
            return set().union(*(allowed[index] for index in rows)) | allowed[TEST_HELPERS]
        folder = posixpath.dirname(folder)
    return None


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
        if own is not None:
            may = allowed[own]
        elif relative.startswith("tests/"):
            may = test_allowed(relative, allowed)
        else:
            may = None
        if may is None:
            violations.append(f"{relative}: its folder {folder_of(relative)}/ has no row in the layer table")
            continue
        checked += 1
        for number, line in enumerate(file.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if match is None:
                continue
            header = match.group(1)
            if header.startswith("tests/") and layer_of(header) is None:
                # Another test folder's helper: only one that needs no more than this file may.
                target = test_allowed(header, allowed)
                if target is not None and not target <= may:
                    violations.append(f"{relative}:{number} includes test helper {header}, which needs "
                                      f"layers the file does not build on")
                continue
            target = layer_of(header)
            if target is not None and target not in may:
                kind = "higher layer" if own is None or target > own else "layer"
                where = LAYERS[own][0] if own is not None else f"the tests of {folder_of(relative)}/"
                violations.append(f"{relative}:{number} includes header of {kind} {LAYERS[target][0]} "
                                  f"({header}; the file is in {where}, which does not build on it)")
    for violation in violations:
        print(violation)
    if checked == 0:
        print(f"no source files found under {root}")
        return 1
    print(f"{checked} files checked, {len(violations)} layer violations")
    return 1 if violations else 0


if __name__ == "__main__":
    sys.exit(main())
