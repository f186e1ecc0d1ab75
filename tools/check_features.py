#!/usr/bin/env python3
"""Checks that the README's feature list and the AppStream description agree.

The bullets under "## Features" in the README and the <li> items of the
metainfo's <description> must be the same texts in the same order, so a
software centre never describes a different program from the README.

usage: check_features.py README.md METAINFO.xml
"""
import re
import sys
import xml.etree.ElementTree as ElementTree


def readme_features(path):
    """The bullets of the "## Features" section, continuation lines joined."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    items, inside = [], False
    for line in lines:
        if line.startswith("## "):
            inside = line.strip() == "## Features"
            continue
        if not inside:
            continue
        if line.startswith("- "):
            items.append(line[2:].strip())
        elif items and line.startswith("  ") and line.strip():
            items[-1] += " " + line.strip()
    return items


def metainfo_features(path):
    root = ElementTree.parse(path).getroot()
    description = root.find("description")
    if description is None:
        return []
    return [re.sub(r"\s+", " ", "".join(li.itertext())).strip() for li in description.iter("li")]


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().split("\n\n")[-1], file=sys.stderr)
        return 2
    readme, metainfo = readme_features(argv[1]), metainfo_features(argv[2])
    if not readme:
        print("check_features: %s has no bullets under '## Features'" % argv[1], file=sys.stderr)
        return 1
    if readme == metainfo:
        return 0
    for i in range(max(len(readme), len(metainfo))):
        a = readme[i] if i < len(readme) else "(nothing)"
        b = metainfo[i] if i < len(metainfo) else "(nothing)"
        if a != b:
            print("check_features: feature %d differs:\n  README:   %s\n  metainfo: %s" % (i + 1, a, b),
                  file=sys.stderr)
            break
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
