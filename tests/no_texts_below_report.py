#!/usr/bin/env python3
"""Below report/ the layers say facts: a reason is a Phrase, a catalog row with its
fields, made there and said only by report/'s callers, the window and the command
line. Fails on any source in those folders that says a text: includes the catalog,
looks a row up, translates or fills one, or says a Phrase. Prints file:line of each."""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[1])
FOLDERS = ["digest", "reading", "signatures", "lists"]

SAYING = [
    (re.compile(r'#\s*include\s*[<"]Catalog\.h[">]'), "includes the catalog"),
    (re.compile(r"\bCatalog\s*::"), "looks a catalog row up"),
    (re.compile(r"(?<![\w.>:])translated\s*\("), "translates a row"),
    # The catalog's fill(text, fields); a fill() of its own without arguments is no text.
    (re.compile(r"(?<![\w.>:])fill\s*\(\s*[^)\s]"), "fills a row's placeholders"),
    (re.compile(r"(\.|->)\s*(shown|plain)\s*\(\s*\)"), "says a Phrase"),
]


def code(text):
    """The text with comments and string literals blanked, lines kept in place."""
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'', re.S)

    def blank(m):
        kept = m.group(0)
        if kept.startswith('"') and re.search(r'#\s*include\s*$', text[:m.start()].rsplit("\n", 1)[-1]):
            return kept  # an include's name is what is checked
        return re.sub(r"[^\n]", " ", kept)

    return pattern.sub(blank, text)


def main():
    faults = []
    for folder in FOLDERS:
        for source in sorted((ROOT / folder).rglob("*")):
            if source.suffix not in (".cpp", ".h"):
                continue
            relative = source.relative_to(ROOT).as_posix()
            for number, line in enumerate(code(source.read_text(encoding="utf-8")).splitlines(), 1):
                for pattern, what in SAYING:
                    if pattern.search(line):
                        faults.append(f"{relative}:{number}: {what}: {line.strip()}")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} texts said below report/" if faults else "no text is said below report/")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
