#!/usr/bin/env python3
"""jiaoyan-cli verify and sum beside the tools whose answers they give.

Seeded random hostile checksum lists and file names are run through
`jiaoyan-cli verify` and the peer's `-c` (md5sum, sha1sum, sha256sum, sha512sum,
b2sum, xxhsum), and `jiaoyan-cli sum` beside the peer writing its list, from the same
folder with the same standard input. Standard output, standard error (the program's
name aside) and the exit status must be the same, but where a row of DIFFERENCES
covers the case: those are the deliberate differences, each with its reason, the
same table as the manual page's.

    differential_test.py JIAOYAN_CLI [--cases N] [--default-cases N] [--seed S] [--case SEED] [--keep]
                         [--manual PAGE]

JIAOYAN_DIFF_CASES sets the number of cases (--cases outranks it; without either,
--default-cases, 2500 unless given), JIAOYAN_DIFF_SEED the seed. A failing case prints its own seed: `--case SEED` runs that case alone.
"""
import argparse
import hashlib
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

# The deliberate differences: (row, reason). A case may differ from its peer only
# where it holds the piece a row names; every case is counted under the rows it used.
DIFFERENCES = [
    ("beside-list",
     "a name missing from the current folder is also looked for beside the list, so that a "
     "list checked from another folder still finds its files"),
    ("signature-lines",
     "each list's signature is said on standard error, and a list whose signature fails fails "
     "the run"),
    ("signed-list-form",
     "a signed list is read with its own line form, never with one that another list of the "
     "run set"),
    ("several-algorithms",
     "one list may hold lines of several algorithms, each read by its tag or its length, where "
     "each of the tools reads only its own"),
    ("not-regular-entry",
     "an entry naming anything but a regular file (a device, a FIFO) is not read, so that a "
     "downloaded list cannot hang the check"),
    ("list-size-cap",
     "a list larger than 256 MiB is not read"),
    ("xxh3-untagged",
     "untagged 16-digit lines of a *.xxh3 list are XXH3, as the list's name says, not XXH64"),
    ("escaped-line-breaks",
     "a name holding a line break is written escaped, and a line starting with a backslash is "
     "read escaped in lists of the xxHash family too (as xxhsum 0.8.2 and later read it), so "
     "that such a list reads back"),
]
ROWS = {row for row, _ in DIFFERENCES}

TOOLS = {
    "MD5": ("md5sum", []), "SHA1": ("sha1sum", []), "SHA256": ("sha256sum", []),
    "SHA512": ("sha512sum", []), "BLAKE2b": ("b2sum", []),
    "XXH64": ("xxhsum", ["-H1"]), "XXH3": ("xxhsum", ["-H3"]), "XXH128": ("xxhsum", ["-H2"]),
}
XXH = ("XXH64", "XXH3", "XXH128")
DIGITS = {"MD5": 32, "SHA1": 40, "SHA256": 64, "SHA512": 128, "BLAKE2b": 128,
          "XXH64": 16, "XXH3": 16, "XXH128": 32}
LIST_NAMES = {
    "MD5": [b"MD5SUMS", b"md5sums.txt"], "SHA1": [b"SHA1SUMS", b"sha1sums"],
    "SHA256": [b"SHA256SUMS", b"SUMS", b"list.txt", b"CHECKSUMS"], "SHA512": [b"SHA512SUMS", b"sha512sums.txt"],
    "BLAKE2b": [b"b2sums.txt", b"B2SUMS", b"x.b2", b"B2SUMS.txt"],
    "XXH64": [b"x.xxh64", b"L.XXH64"], "XXH3": [b"x.xxh3"], "XXH128": [b"x.xxh128"],
}

CONTENTS = [b"", b"abc", b"x" * 1000, bytes(range(256)) * 5, b"line\r\n", b"\0\0\0"]
NAMES = [b"a", b"b.txt", b"sub/c", b"we ird", b"-", b"stdin", b" lead", b"trail ", b"*star",
         b"#hash", b";semi", b"x=", b"a{", b"(p)", b"p) = 0", b"tab\tname", b"back\\slash",
         b"nl\nname", b"cr\rname", "\u00e9t\u00e9".encode(), b"\xff\xfe", b"q'uote", b"dq\"",
         b"\\", b"./a", b"sub/../a", b"MD5 (a) = 0", b"a\\nb"]
OPTIONS = ["--quiet", "--status", "--warn", "--strict", "--ignore-missing"]


class Digests:
    """The digest of each of CONTENTS in each algorithm, xxHash's from xxhsum itself."""

    def __init__(self, folder):
        self.xxh = {}
        paths = []
        for i, content in enumerate(CONTENTS):
            path = os.path.join(folder, "c%d" % i)
            with open(path, "wb") as f:
                f.write(content)
            paths.append(path)
        for kind in XXH:
            out = subprocess.run(["xxhsum", TOOLS[kind][1][0]] + paths, capture_output=True, check=True).stdout
            for i, line in enumerate(out.decode().splitlines()):
                self.xxh[(kind, i)] = line.split(" = ")[-1] if line.startswith("XXH") else line.split()[0]

    def of(self, kind, content, digits=None):
        data = CONTENTS[content]
        if kind in XXH:
            return self.xxh[(kind, content)]
        if kind == "BLAKE2b":
            return hashlib.blake2b(data, digest_size=(digits or 128) // 2).hexdigest()
        return hashlib.new(kind.lower().replace("sha", "sha"), data).hexdigest()


class Case:
    def __init__(self, seed, digests, root):
        self.seed = seed
        self.rng = random.Random(seed)
        self.digests = digests
        self.folder = os.path.join(root, "case")
        self.features = set()
        self.files = {}  # name -> content index, of the files made

    # ---- the folder -------------------------------------------------------------
    def make_files(self):
        rng = self.rng
        os.makedirs(os.path.join(self.folder, b"sub".decode()))
        for name in NAMES:
            roll = rng.random()
            path = os.path.join(os.fsencode(self.folder), name)
            if roll < 0.6:
                content = rng.randrange(len(CONTENTS))
                try:
                    with open(path, "wb") as f:
                        f.write(CONTENTS[content])
                    self.files[name] = content
                except (IsADirectoryError, NotADirectoryError, FileExistsError):
                    pass
            elif roll < 0.68 and not os.path.exists(path):
                os.makedirs(path, exist_ok=True)

    def content_of(self, name):
        if name in self.files:
            return self.files[name]
        return self.rng.randrange(len(CONTENTS))

    # ---- list lines -------------------------------------------------------------
    def digest_text(self, kind, name, right, digits=None):
        d = self.digests.of(kind, self.content_of(name), digits)
        if not right:
            i = self.rng.randrange(len(d))
            d = d[:i] + ("0" if d[i] != "0" else "1") + d[i + 1:]
        if self.rng.random() < 0.1:
            d = d.upper()
        return d.encode()

    def escaped(self, name):
        if self.rng.random() < 0.3 and (b"\n" in name or b"\\" in name or b"\r" in name or self.rng.random() < 0.1):
            e = name.replace(b"\\", b"\\\\").replace(b"\n", b"\\n")
            if self.rng.random() < 0.5:
                e = e.replace(b"\r", b"\\r")
            return True, e
        return False, name

    def entry_line(self, kind, name, digits):
        rng = self.rng
        d = self.digest_text(kind, name, rng.random() < 0.7, digits)
        esc, shown = self.escaped(name)
        lead = b"\\" if esc else b""
        if esc and self.peer == "xxhsum":
            self.features.add("escaped-line-breaks")
        form = rng.choice(["two", "two", "star", "one", "tab", "tag", "tag", "tagtight"])
        if self.tagged_only and kind in XXH:
            form = "tag"
        if form.startswith("tag"):
            tag = kind.encode()
            if kind == "BLAKE2b" and (digits != 128 or rng.random() < 0.3):
                tag = b"BLAKE2b-%d" % (digits * 4)
            if kind in XXH and rng.random() < 0.15:
                tag += b"_LE"
                d = b"".join(reversed([d[i:i + 2] for i in range(0, len(d), 2)]))
            sep = (b"(", b")= ") if form == "tagtight" else (b" (", b") = ")
            line = lead + tag + sep[0] + shown + sep[1] + d
            if kind not in XXH and self.main not in XXH and kind != self.main:
                self.features.add("several-algorithms")
        else:
            gap = {"two": b"  ", "star": b" *", "one": b" ", "tab": b"\t"}[form]
            line = lead + d + gap + shown
            if len(d) != self.digits and self.peer not in ("b2sum", "xxhsum"):
                self.features.add("several-algorithms")  # read in the algorithm of its length
            if self.main == "XXH3" and len(d) == 16 and self.peer == "xxhsum":
                self.features.add("xxh3-untagged")
        if rng.random() < 0.05:
            at = line.find(d) + len(d) if rng.random() < 0.6 else rng.randrange(len(line) + 1)
            line = line[:at] + b"\0" + line[at:] + (b"junk" if rng.random() < 0.5 else b"")
        if rng.random() < 0.08:
            line += b"\r"
        if rng.random() < 0.05:
            line = rng.choice([b" ", b"  ", b"\t"]) + line
        if rng.random() < 0.03:
            line += b" "
        return line

    def long_line(self, kind, digits):
        rng = self.rng
        size = rng.choice([rng.randrange(65000, 70000), rng.randrange(1, 300000), 32766, 32767, 32768])
        d = self.digest_text(kind, b"a", True, digits)
        shape = rng.random()
        if shape < 0.3:
            return b"#" + b"c" * size
        if self.main == "XXH3" and self.peer == "xxhsum" and (shape < 0.7 or shape >= 0.85):
            self.features.add("xxh3-untagged")  # the untagged shapes below
        if shape < 0.55:
            return d + b"  " + b"n" * size
        if shape < 0.7:
            return d + b"  a\0" + b"z" * size
        if shape < 0.85:
            return kind.encode() + b" (" + b"n" * size + b") = " + d
        head = d + b"  a"
        return head + b"\0" + b"(" * (size - len(head))

    def other_line(self):
        line = self.other_line_of_any_kind()
        # Lines jiaoyan reads in algorithms the peer does not: MD5's tag in a list of
        # sha256sum's, 64 zeros in one of md5sum's, 8 digits as CRC-32.
        digits = len(line) - 3 if line.startswith(b"00") and line.endswith(b"  a") else None
        tag = line.split(b" (")[0] if b" (a) = " in line else None
        if (digits in (8, 32, 40, 64, 128) and digits != self.digits and self.peer not in ("b2sum", "xxhsum")) or \
                (tag in (b"MD5", b"XXH64") and tag.decode() != self.main and self.peer != "xxhsum" and
                 len(line) > len(b"MD5 (a) = ")):
            self.features.add("several-algorithms")
        return line

    def other_line_of_any_kind(self):
        rng = self.rng
        return rng.choice([
            b"", b"# comment", b" # not a comment", b"\r", b"garbage", b"\xef\xbb\xbf" + self.digest_text(
                self.main, b"a", True, self.digits) + b"  a",
            # xxhsum reads 8 digits as XXH32, which is not made here.
            b"0" * rng.choice([2, 16, 30, 31, 64, 127] + ([8] if self.peer != "xxhsum" else [])) + b"  a",
            b"SHA256 (a) = ", b"MD5 (a) = 00000000000000000000000000000000", b"(a) = 00",
            b"XXH64 (a) = " + self.digest_text("XXH64", b"a", True),
            bytes(rng.randrange(256) for _ in range(rng.randrange(1, 40))),
        ])

    def list_text(self, entry_kinds):
        rng = self.rng
        lines = []
        for _ in range(rng.randrange(0, 9)):
            roll = rng.random()
            if roll < 0.7:
                kind = rng.choice(entry_kinds)
                digits = self.digits if kind == self.main else None
                if kind == "BLAKE2b" and self.main == "BLAKE2b" and rng.random() < 0.3:
                    digits = rng.randrange(1, 65) * 2
                lines.append(self.entry_line(kind, rng.choice(NAMES + self.extra_names), digits or DIGITS[kind]))
            elif roll < 0.97:
                lines.append(self.other_line())
            else:
                lines.append(self.long_line(self.main, self.digits))
        text = b"\n".join(lines)
        if lines and rng.random() < 0.8:
            text += b"\n"
        if rng.random() < 0.05:
            text = b"\xef\xbb\xbf" + text
        return text

    # ---- the two kinds of case -------------------------------------------------
    def verify_case(self):
        rng = self.rng
        self.main = rng.choice(list(TOOLS))
        self.peer = TOOLS[self.main][0]
        self.digits = DIGITS[self.main]
        if self.main == "BLAKE2b" and rng.random() < 0.4:
            self.digits = rng.randrange(1, 65) * 2
        self.extra_names = []
        if rng.random() < 0.15:
            self.extra_names = [b"/dev/null"]
            self.features.add("not-regular-entry")
        # A list of xxhsum's of another name says whose it is by its tags.
        self.tagged_only = self.main in XXH and rng.random() < 0.3
        kinds = [self.main]
        if rng.random() < 0.15:
            kinds.append(rng.choice([k for k in TOOLS if k not in XXH]))
        args, peer_args = [], []
        algo_given = False
        if rng.random() < 0.2 or (self.main not in ("MD5", "SHA1", "SHA256", "SHA512") and rng.random() < 0.3):
            args += ["--algo", self.main]
            algo_given = True
        # xxhsum 0.8.1 has no --ignore-missing.
        options = OPTIONS if self.peer != "xxhsum" else OPTIONS[:-1]
        opts = [rng.choice(options) for _ in range(rng.choice([0, 0, 1, 1, 2, 3]))]
        args += opts
        peer_args += opts
        stdin = b""
        lists = []
        for _ in range(rng.choice([1, 1, 1, 2, 3])):
            roll = rng.random()
            # Only a list's name or --algo tells jiaoyan a list of no lines is b2sum's or xxhsum's.
            unnamed = not algo_given and self.main not in ("MD5", "SHA1", "SHA256", "SHA512")
            if roll < 0.06:
                lists.append(b"missing.xxh64" if unnamed and self.main in XXH else b"missing-list")
                continue
            if roll < 0.1:
                if not (unnamed and self.main in XXH):
                    lists.append(b"sub")
                continue
            text = self.list_text(kinds)
            # xxhsum 0.8.1 opens a file named "-" for "-" (later ones read standard input).
            # Standard input has no name to tell its algorithm when it holds no entry: as
            # with names that say nothing, its lines are SHA-256's then.
            if roll < 0.2 and b"-" not in lists and not unnamed and self.main in ("SHA256", "BLAKE2b"):
                stdin = text
                lists.append(b"-")
                continue
            name = rng.choice(LIST_NAMES[self.main] + (LIST_NAMES["SHA256"] if algo_given else []))
            if self.tagged_only and not algo_given:
                name = rng.choice(LIST_NAMES["SHA256"])
                text = b"%s (a) = %s\n" % (self.main.encode(), self.digest_text(self.main, b"a", True)) + text
            if rng.random() < 0.15:
                name = b"sub/" + name
                self.features.add("beside-list")
            if os.path.isdir(os.path.join(os.fsencode(self.folder), name)):
                continue
            with open(os.path.join(os.fsencode(self.folder), name), "wb") as f:
                f.write(text)
            if rng.random() < 0.03:  # a signature beside it that is none
                with open(os.path.join(os.fsencode(self.folder), name + b".sig"), "wb") as f:
                    f.write(b"not a signature\n")
                self.features.add("signature-lines")
            lists.append(name)
        if not lists:  # standard input would be read, and it says nothing of its tool
            lists.append(b"missing" + LIST_NAMES[self.main][0])
        if rng.random() < 0.5 and b"-" not in lists:
            stdin = CONTENTS[rng.randrange(len(CONTENTS))]
        if "--" not in args and rng.random() < 0.05:
            args.append("--")
            peer_args.append("--")
        ours = [os.fsencode(a) for a in args] + lists
        theirs = [self.peer] + TOOLS[self.main][1][:0] + ["-c"] + [os.fsencode(a) for a in peer_args] + lists
        return ["verify"] + ours, theirs, stdin

    def sum_case(self):
        rng = self.rng
        self.main = rng.choice(list(TOOLS))
        self.peer, select = TOOLS[self.main]
        names = [rng.choice(NAMES + [b"/dev/null", b"sub", b"missing"]) for _ in range(rng.randrange(1, 5))]
        if self.peer == "xxhsum":
            names = [n for n in names if n != b"-"] or [b"a"]  # xxhsum 0.8.1 opens a file "-"
        stdin = CONTENTS[rng.randrange(len(CONTENTS))]
        if self.main in XXH and any(b"\n" in n or b"\r" in n for n in names):
            self.features.add("escaped-line-breaks")
        tag = ["--tag"] if rng.random() < 0.3 else []
        if "--tag" not in tag and self.main == "XXH3":
            tag = []
        ours = ["sum", self.main] + tag + ["--"] + names if rng.random() < 0.1 else ["sum", self.main] + tag + names
        theirs = [self.peer] + select + tag + ours[2 + len(tag):]
        return [os.fsencode(a) if isinstance(a, str) else a for a in ours], theirs, stdin


PROGRAM = re.compile(rb"^(jiaoyan-cli|md5sum|sha1sum|sha256sum|sha512sum|b2sum|xxhsum): ", re.M)
# xxhsum clears its progress line on standard error, whether or not it showed one.
PROGRESS = re.compile(rb"\r {70}\r")
SIGNATURE = re.compile(rb"^jiaoyan-cli: [^\n]*: not signed\n", re.M)


def run(command, folder, stdin):
    try:
        done = subprocess.run(command, cwd=folder, input=stdin, capture_output=True, timeout=20)
        return done.returncode, done.stdout, done.stderr
    except subprocess.TimeoutExpired:
        return "timeout", b"", b""


def compare(cli, case, kind):
    case.make_files()
    ours, theirs, stdin = case.verify_case() if kind == "verify" else case.sum_case()
    mine = run([cli] + ours, case.folder, stdin)
    peer = run(theirs, case.folder, stdin)
    used = set()
    mine_err = SIGNATURE.sub(b"", mine[2])
    if mine_err != mine[2]:
        used.add("signature-lines")
    mine = (mine[0], mine[1], PROGRAM.sub(b"TOOL: ", mine_err))
    peer = (peer[0], peer[1], PROGRAM.sub(b"TOOL: ", PROGRESS.sub(b"", peer[2])))
    if mine == peer:
        return used, None
    if case.features:
        return used | case.features, None
    return used, (ours, theirs, stdin, mine, peer)


def describe(cli, case, failure):
    ours, theirs, stdin, mine, peer = failure
    text = ["case %d: %s differs" % (case.seed, theirs[0])]
    text.append("  jiaoyan-cli %r" % ours)
    text.append("  peer        %r" % theirs)
    text.append("  stdin       %r" % stdin[:300])
    for root, _, files in os.walk(os.fsencode(case.folder)):
        for f in files:
            path = os.path.join(root, f)
            if any(path.endswith(n) for names in LIST_NAMES.values() for n in names):
                with open(path, "rb") as handle:
                    text.append("  list %r: %r" % (path[len(os.fsencode(case.folder)) + 1:], handle.read(600)))
    for what, a, b in (("status", mine[0], peer[0]), ("stdout", mine[1], peer[1]), ("stderr", mine[2], peer[2])):
        if a != b:
            text.append("  %s ours: %r" % (what, a if not isinstance(a, bytes) else a[:800]))
            text.append("  %s peer: %r" % (what, b if not isinstance(b, bytes) else b[:800]))
    text.append("  replay: %s %s --case %d" % (sys.argv[0], cli, case.seed))
    return "\n".join(text)


def manual_rows(path):
    """The rows of the manual page's DIFFERENCES section, as (row, reason)."""
    lines = open(path, encoding="utf-8").read().split("\n")
    rows = []
    i = lines.index(".SH DIFFERENCES") + 1
    while i < len(lines) and not lines[i].startswith(".SH"):
        if lines[i] == ".TP" and lines[i + 1].startswith(".B "):
            rows.append((lines[i + 1][3:].replace("\\-", "-"), lines[i + 2].replace("\\-", "-")))
            i += 3
        else:
            i += 1
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("--cases", type=int)
    parser.add_argument("--default-cases", type=int, default=2500,
                        help="the number of cases when neither --cases nor JIAOYAN_DIFF_CASES gives one")
    parser.add_argument("--seed", type=int, default=int(os.environ.get("JIAOYAN_DIFF_SEED", "0") or 0))
    parser.add_argument("--case", type=int, help="run the case of this seed alone")
    parser.add_argument("--keep", action="store_true", help="keep the folder of a --case run")
    parser.add_argument("--manual", help="the manual page whose table of differences must be this one")
    args = parser.parse_args()
    if args.cases is None:
        args.cases = int(os.environ.get("JIAOYAN_DIFF_CASES") or args.default_cases)
    if args.manual and manual_rows(args.manual) != DIFFERENCES:
        print("the manual's table of differences is not the test's:")
        for row in manual_rows(args.manual):
            print("  manual: %r" % (row,))
        for row in DIFFERENCES:
            print("  test:   %r" % (row,))
        return 1
    for tool in ("md5sum", "sha256sum", "b2sum", "xxhsum"):
        if not shutil.which(tool):
            sys.exit("%s is missing: bash scripts/deps.sh installs it" % tool)
    seed = args.seed or int(time.time())
    master = random.Random(seed)
    seeds = [args.case] if args.case is not None else [master.randrange(1 << 48) for _ in range(args.cases)]
    print("seed %d, %d cases" % (seed, len(seeds)), flush=True)
    counts = {row: 0 for row in ROWS}
    counts["none"] = 0
    failures = []
    root = tempfile.mkdtemp(prefix="jiaoyan-diff-")
    try:
        digests = Digests(root)
        for case_seed in seeds:
            case = Case(case_seed, digests, root)
            kind = "sum" if case.rng.random() < 0.3 else "verify"
            used, failure = compare(os.path.abspath(args.cli), case, kind)
            assert used <= ROWS, used
            for row in used:
                counts[row] += 1
            if not used:
                counts["none"] += 1
            if failure:
                failures.append(describe(args.cli, case, failure))
            if args.case is not None and args.keep:
                print("kept in", case.folder)
                return 1 if failures else 0
            shutil.rmtree(case.folder)
    finally:
        if not (args.case is not None and args.keep):
            shutil.rmtree(root, ignore_errors=True)
    print("cases by the deliberate differences they used:")
    for row in sorted(counts):
        print("  %-22s %d" % (row, counts[row]))
    for text in failures[:int(os.environ.get("JIAOYAN_DIFF_SHOW", "10"))]:
        print(text)
    if failures:
        print("%d of %d cases differ from their peer (seed %d)" % (len(failures), len(seeds), seed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
