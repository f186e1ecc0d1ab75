#!/usr/bin/env python3
"""Checks that the manual page and `quillorax --help` name the same options.

Every option the usage text mentions must have an entry in the manual page's
OPTIONS section, and every entry there must appear in the usage text, so
the two cannot drift apart when options are added or renamed.

Usage: tools/check_man_options.py QUILLORAX_BINARY MANPAGE.1
"""
import re
import subprocess
import sys

OPTION = re.compile(r"--[a-z0-9][a-z0-9-]*")


def help_options(binary):
    out = subprocess.run([binary, "--help"], capture_output=True, text=True, check=True).stdout
    return set(OPTION.findall(out))


def man_options(path):
    """Options tagged in the OPTIONS section: the first word of each .TP tag line."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    found, in_options, tag_next = set(), False, False
    for line in lines:
        if line.startswith(".SH"):
            in_options = line.split(None, 1)[1:] == ["OPTIONS"]
            continue
        if not in_options:
            continue
        if line.startswith(".TP"):
            tag_next = True
        elif tag_next:
            tag_next = False
            m = OPTION.search(line.replace("\\-", "-"))
            if m:
                found.add(m.group(0))
    return found


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().split("\n\n")[-1], file=sys.stderr)
        return 2
    in_help, in_man = help_options(argv[1]), man_options(argv[2])
    if not in_help or not in_man:
        print("check_man_options: found no options in %s" % ("--help" if not in_help else argv[2]),
              file=sys.stderr)
        return 1
    status = 0
    for option in sorted(in_help - in_man):
        print("check_man_options: %s is in --help but has no entry in %s" % (option, argv[2]),
              file=sys.stderr)
        status = 1
    for option in sorted(in_man - in_help):
        print("check_man_options: %s has an entry in %s but is not in --help" % (option, argv[2]),
              file=sys.stderr)
        status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
