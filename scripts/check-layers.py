#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

The libraries are layered bottom to top; each may include and link only its own layer and
the ones below. A test in tests/<folder>/ belongs to the top layer of <folder> and may also
include tests/common/. Usage: check-layers.py [source root] (default: the script's parent).
"""
import os
import pathlib
import re
import sys

# The one statement of the order, bottom to top. A pattern is the start of a path relative to
# the source root ('/' separated): a folder ("game/"), a file or a file name without its
# extension ("engine/uETypes."). A file belongs to the longest pattern that matches it. A new
# dialect folder (protocols/usi/, protocols/winboard/) joins the uci row.
LAYERS = [
    ("support", ["support/"]),
    ("console", ["console/"]),
    ("shell", ["shell/"]),
    ("game", ["game/"]),
    ("variants", ["variants/"]),
    ("perft", ["perft/"]),
    ("analysis", ["engine/uETypes.", "engine/uAnalysisInfo.", "engine/uRootMoves.",
                  "engine/uStopCause."]),
    ("search", ["protocols/"]),
    ("engine", ["engine/"]),
    ("uci", ["protocols/uci/"]),
    ("program", ["main.cpp"]),
]

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    """The layer index of a source path, or None for paths outside the table."""
    # The longest match, so that a subfolder (protocols/uci/) or a few files (the analysis in
    # engine/) can sit on another layer than the folder around them.
    best = None
    for index, (_, patterns) in enumerate(LAYERS):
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
    indices = [index for index, (_, patterns) in enumerate(LAYERS)
               for pattern in patterns if pattern.startswith(folder)]
    return max(indices) if indices else None


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    violations = []
    checked = 0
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
            if target is not None and target > own:
                violations.append(f"{relative}:{number} includes header of higher layer "
                                  f"{LAYERS[target][0]} ({header}; the file is in {LAYERS[own][0]})")
    for violation in violations:
        print(violation)
    if checked == 0:
        print(f"no source files found under {root}")
        return 1
    print(f"{checked} files checked, {len(violations)} layer violations")
    return 1 if violations else 0


if __name__ == "__main__":
    sys.exit(main())
