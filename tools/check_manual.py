#!/usr/bin/env python3
"""Checks the user manual: well-formed, self-contained, every link resolves.

The Help command opens docs/Quillorax.htm at #Main_Contents in whatever
browser the desktop has, from the source tree or the installed copy, often
offline. So: the anchor Main_Contents exists, every element that needs
closing is closed, every internal link names an id of the page, every
picture is a file beside it, and nothing runs or loads from elsewhere (no
scripts, no frames, no stylesheets or pictures from other hosts).

Usage: tools/check_manual.py docs/Quillorax.htm
"""
import os
import sys
from html.parser import HTMLParser

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"}
# Elements whose end tag HTML lets the writer leave out.
OPTIONAL_END = {"li", "dt", "dd", "p", "tr", "td", "th", "option", "thead", "tbody"}
FORBIDDEN = {"script", "iframe", "frame", "object", "embed", "applet", "link", "base"}


class Manual(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.ids, self.links, self.pictures, self.problems, self.stack = set(), [], [], [], []

    def problem(self, text):
        self.problems.append("line %d: %s" % (self.getpos()[0], text))

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag in FORBIDDEN:
            self.problem("<%s> has no place in a self-contained manual" % tag)
        if any(name.startswith("on") for name in a):
            self.problem("<%s> carries an event handler" % tag)
        if "id" in a:
            if a["id"] in self.ids:
                self.problem("id %s is given twice" % a["id"])
            self.ids.add(a["id"])
        if tag == "a" and "href" in a:
            self.links.append((self.getpos()[0], a["href"]))
        if tag == "img":
            self.pictures.append((self.getpos()[0], a.get("src", "")))
            if not a.get("alt"):
                self.problem("a picture without alt text")
        if "style" in a and "url(" in a["style"]:
            self.problem("an inline style loads a resource")
        if tag not in VOID:
            self.stack.append((tag, self.getpos()[0]))

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        while self.stack and self.stack[-1][0] != tag and self.stack[-1][0] in OPTIONAL_END:
            self.stack.pop()
        if not self.stack or self.stack[-1][0] != tag:
            self.problem("</%s> closes nothing open" % tag)
            return
        self.stack.pop()

    def handle_data(self, data):
        if self.stack and self.stack[-1][0] == "style" and ("url(" in data or "@import" in data):
            self.problem("the style sheet loads a resource")


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().split("\n\n")[-1], file=sys.stderr)
        return 2
    path = argv[1]
    manual = Manual()
    with open(path, encoding="utf-8") as f:
        manual.feed(f.read())
    manual.close()
    for tag, line in manual.stack:
        if tag not in OPTIONAL_END:
            manual.problems.append("line %d: <%s> is never closed" % (line, tag))
    if "Main_Contents" not in manual.ids:
        manual.problems.append("no element has the id Main_Contents, where the Help command opens the manual")
    for line, href in manual.links:
        if href.startswith("#"):
            if href[1:] not in manual.ids:
                manual.problems.append("line %d: the link %s leads nowhere" % (line, href))
        else:
            manual.problems.append("line %d: the link %s leaves the manual" % (line, href))
    here = os.path.dirname(os.path.abspath(path))
    for line, src in manual.pictures:
        if "://" in src or src.startswith("/") or ".." in src.split("/"):
            manual.problems.append("line %d: the picture %s is not a file beside the manual" % (line, src))
        elif not os.path.isfile(os.path.join(here, src)):
            manual.problems.append("line %d: the picture %s does not exist" % (line, src))
    for p in manual.problems:
        print("check_manual: %s: %s" % (path, p), file=sys.stderr)
    return 1 if manual.problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
