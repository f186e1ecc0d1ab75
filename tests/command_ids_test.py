#!/usr/bin/env python3
"""Command ids are written only in src/resources/command_table.h.

Usage: command_ids_test.py ROOT. Scans ROOT's src/, tests/ and bench/ for a
five-digit number starting 40 or 41 (where every menu command lives)
anywhere but the table, and names each file and line found. Exit 0 when
there is none.
"""
import pathlib
import re
import sys

TABLE = "src/resources/command_table.h"
SELF = "tests/command_ids_test.py"
NUMBER = re.compile(r"(?<![\w.])4[01]\d{3}(?![\w.])")
# Numbers in the command range that are not commands: (file, text on the line).
NOT_COMMANDS = {
    ("tests/render/phase_scope_test.cpp", "p = 40002"),  # a sample count
}
SUFFIXES = {".h", ".cpp", ".py", ".sh", ".txt"}


def main(root):
    root = pathlib.Path(root)
    found = []
    for folder in ("src", "tests", "bench"):
        for path in sorted((root / folder).rglob("*")):
            rel = path.relative_to(root).as_posix()
            if not path.is_file() or path.suffix not in SUFFIXES or rel in (TABLE, SELF):
                continue
            if rel.startswith("tests/data/"):  # fixtures, this check's own among them
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                if NUMBER.search(line) and not any(rel == f and text in line for f, text in NOT_COMMANDS):
                    found.append(f"{rel}:{number}: a raw command id; name it from {TABLE}")
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
