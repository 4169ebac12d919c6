#!/usr/bin/env python3
"""The catalog is the one place texts live: every string literal in the program's
sources that holds Chinese must be the source of a row in every po/*.po file, so that
each language has it. A literal that is data rather than a text someone reads goes in
NOT_TEXTS with the reason. Prints file:line of each literal that breaks this."""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[1])
FOLDERS = ["reading", "signatures", "lists", "report", "ui", "app", "cli"]

# (file, the literals it matches, why they are not texts to translate).
NOT_TEXTS = [
    ("ui/ControlLayout.h",
     re.compile(r"(编辑框|按钮|组合框|单个文件|拖放对象|选择夹|透明标签|图片框)(_[^_\s]+)*[0-9]*"),
     "the controls' object names: the layout's fixed names, never shown, by which tests find the controls"),
    ("report/PastedValue.cpp", re.compile("\u3000"),
     "the ideographic space a copy from a web page may leave after a name: a byte sequence to drop, never shown"),
]


def notText(relative, value):
    return any(relative == file and pattern.fullmatch(value) for file, pattern, _ in NOT_TEXTS)

CHINESE = re.compile("[\u3000-\u303f\u3400-\u4dbf\u4e00-\u9fff\uff00-\uffef]")
ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", '"': '"', "'": "'", "?": "?", "0": "\0",
           "a": "\a", "b": "\b", "f": "\f", "v": "\v"}


def unescaped(body):
    """A C++ or po string's body as the bytes it stands for, read as UTF-8."""
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out += c.encode()
            i += 1
            continue
        e = body[i + 1]
        if e == "x":
            m = re.match(r"[0-9a-fA-F]+", body[i + 2:])
            out.append(int(m.group(0), 16) & 0xFF)
            i += 2 + len(m.group(0))
        elif e in "01234567":
            m = re.match(r"[0-7]{1,3}", body[i + 1:])
            out.append(int(m.group(0), 8) & 0xFF)
            i += 1 + len(m.group(0))
        else:
            out += ESCAPES[e].encode()
            i += 2
    return out.decode("utf-8", errors="replace")


def literals(text):
    """(line, literal) for each string literal, adjacent ones joined as the compiler
    joins them; comments and character literals skipped."""
    found = []
    i, line = 0, 1
    pending = None  # (line, parts) of literals still open to joining
    while i < len(text):
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = len(text) if end < 0 else end
        elif text.startswith("/*", i):
            end = text.index("*/", i) + 2
            line += text.count("\n", i, end)
            i = end
        elif c == '"' or (text.startswith('R"', i) and (i == 0 or not text[i - 1].isalnum())):
            if c == "R":
                delimiter = text[i + 2:text.index("(", i)]
                end = text.index(")" + delimiter + '"', i)
                value = text[text.index("(", i) + 1:end]
                stop = end + len(delimiter) + 2
            else:
                m = re.compile(r'"((?:[^"\\\n]|\\.)*)"').match(text, i)
                value = unescaped(m.group(1))
                stop = m.end()
            if pending is None:
                pending = (line, [])
            pending[1].append(value)
            line += text.count("\n", i, stop)
            i = stop
            continue
        elif c == "'" and not (i > 0 and text[i - 1].isalnum()):
            m = re.compile(r"'(?:[^'\\\n]|\\.)*'").match(text, i)
            i = m.end() if m else i + 1
        elif c.isspace():
            line += c == "\n"
            i += 1
            continue
        else:
            i += 1
        if pending is not None and not c.isspace():
            found.append((pending[0], "".join(pending[1])))
            pending = None
    if pending is not None:
        found.append((pending[0], "".join(pending[1])))
    return found


def catalog(path):
    """The sources of a po file's rows."""
    rows, current, field = set(), None, None
    for raw in path.read_text(encoding="utf-8").splitlines():
        s = raw.strip()
        if s.startswith("msgid "):
            current, field = [s[6:]], "id"
        elif s.startswith("msgstr"):
            if current is not None:
                rows.add(unescaped("".join(part[1:-1] for part in current)))
            current, field = None, "str"
        elif s.startswith('"') and field == "id" and current is not None:
            current.append(s)
    rows.discard("")
    return rows


def main():
    catalogs = {po.name: catalog(po) for po in sorted((ROOT / "po").glob("*.po"))}
    if not catalogs:
        print("no catalogs under", ROOT / "po")
        return 1
    faults = []
    for folder in FOLDERS:
        for source in sorted((ROOT / folder).rglob("*")):
            if source.suffix not in (".cpp", ".h", ".in"):
                continue
            relative = source.relative_to(ROOT).as_posix()
            for line, value in literals(source.read_text(encoding="utf-8")):
                if not CHINESE.search(value) or notText(relative, value):
                    continue
                lacking = [name for name, rows in catalogs.items() if value not in rows]
                if lacking:
                    faults.append(f"{relative}:{line}: {value!r} is not a row of {', '.join(lacking)}")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} Chinese literals outside the catalog" if faults else "every Chinese literal is a catalog row")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
