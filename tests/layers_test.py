#!/usr/bin/env python3
"""Checks the source tree against src/layers.txt.

Every `#include "folder/..."` in src/<dir>/ must name <dir> itself or a
folder that <dir> may use, directly or through the folders it uses; the
table must have no cycle and name every folder of src/; and only host/,
media/ and os/ (and the program's entry, app/main.cpp) may include SDL or
operating-system headers. Prints each offence as file:line and exits 1.
"""
import pathlib
import re
import sys

HOST_LAYER = {"host", "media", "os"}
SYSTEM_HEADER = re.compile(
    r'#\s*include\s*<(SDL|sndfile|soxr|mpg123|FLAC/|png|fontconfig|alsa/|'
    r'unistd\.h|fcntl\.h|pwd\.h|signal\.h|spawn\.h|dlfcn\.h|poll\.h|sys/|'
    r'pthread\.h|termios\.h|dirent\.h|netdb\.h|lo/)')
LOCAL_INCLUDE = re.compile(r'#\s*include\s*"([a-z_]+)/')


def read_table(path):
    uses = {}
    for raw in path.read_text().splitlines():
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        name, _, rest = line.partition(":")
        uses[name.strip()] = rest.split()
    return uses


def closure(uses, start):
    seen, todo = set(), list(uses.get(start, []))
    while todo:
        d = todo.pop()
        if d == start:
            raise ValueError(f"layers.txt: {start} uses itself through a cycle")
        if d not in seen:
            seen.add(d)
            todo.extend(uses.get(d, []))
    return seen


def check(src):
    problems = []
    uses = read_table(src / "layers.txt")
    folders = {p.name for p in src.iterdir() if p.is_dir()}
    for missing in sorted(folders - set(uses)):
        problems.append(f"src/{missing}/: not in layers.txt")
    for name in sorted(uses):
        for d in uses[name]:
            if d not in uses:
                problems.append(f"layers.txt: {name} uses unknown folder {d}")
    try:
        allowed = {name: closure(uses, name) | {name} for name in uses}
    except ValueError as e:
        return problems + [str(e)]
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        rel = path.relative_to(src)
        layer = rel.parts[0]
        for n, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            m = LOCAL_INCLUDE.match(line.strip())
            if m and m.group(1) not in allowed.get(layer, {layer}):
                problems.append(f"src/{rel}:{n}: {layer}/ may not include from {m.group(1)}/")
            if (SYSTEM_HEADER.match(line.strip()) and layer not in HOST_LAYER
                    and str(rel) != "app/main.cpp"):
                problems.append(f"src/{rel}:{n}: only host/, media/ and os/ include system headers")
    return problems


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    problems = check(src)
    for p in problems:
        print(p)
    print(f"layers: {len(problems)} offence(s)" if problems else "layers: the tree keeps its layers")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
