#!/usr/bin/python3
"""End-to-end run of the real jiaoyan under a private Xvfb display.

Real files, real drags from a second X client (drag-source) carried by xdotool,
the result box read back through the clipboard, message boxes found by their X
window name and read through AT-SPI. Every wait is on a condition, with a generous
time-out; nothing is assumed to have happened after a fixed delay.

usage: run_e2e.py JIAOYAN JIAOYAN_CLI DRAG_SOURCE [SCREENSHOT] [--lang LANG]

Without --lang the whole run, under C.UTF-8. With --lang (en_US.UTF-8, zh_CN.UTF-8) a
short run under that LANG: the window's texts read back through AT-SPI, a report, a
message box, all in the locale's language.
"""
import contextlib
import hashlib
import os
import queue
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time

LANG = "C.UTF-8"
if "--lang" in sys.argv:
    at = sys.argv.index("--lang")
    LANG = sys.argv[at + 1]
    del sys.argv[at:at + 2]
CHINESE = LANG in ("C.UTF-8", "C", "POSIX") or LANG.startswith("zh")
# The window's title, the message box's caption and the progress window's title as
# the run's locale has them.
TITLE = "^文件校验工具" if CHINESE else "^File Checker"
BOX = "信息：" if CHINESE else "Information"
PROGRESS = "^正在读取文件$" if CHINESE else "^Reading Files$"
JIAOYAN, CLI, SOURCE = sys.argv[1:4]
SCREENSHOT = sys.argv[4] if len(sys.argv) > 4 else None  # where to keep the list page after a signed drop
STEP_TIMEOUT = 120
START_TIMEOUT = 300  # a start under the sanitizers on a busy machine, with its accessibility bus


def log(*args):
    print("e2e:", *args, flush=True)


def wait_for(predicate, what, timeout=STEP_TIMEOUT, interval=0.05):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    raise AssertionError("timed out waiting for " + what)


class Session:
    def __init__(self, workdir):
        self.workdir = workdir
        self.procs = []
        self.tools = []
        self.env = {k: v for k, v in os.environ.items() if not (k.startswith("QT_") and "SCALE" in k)}
        self.env.pop("WAYLAND_DISPLAY", None)
        for name in ("LC_ALL", "LC_MESSAGES", "LANGUAGE"):  # LANG alone names the locale the run expects
            self.env.pop(name, None)
        self.env.update({"QT_QPA_PLATFORM": "xcb", "XDG_RUNTIME_DIR": workdir, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                         "NO_AT_BRIDGE": "0", "LANG": LANG})
        self.start_x()
        self.start_bus()

    def start_x(self):
        read, write = os.pipe()
        # -noreset: without it the server resets whenever its last client leaves, as each
        # xdotool search does while a tool is still starting, and a tool that connects
        # during the reset is refused and ends.
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                                 "-noreset"],
                                pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        self.procs.append(xvfb)
        number = b""
        deadline = time.monotonic() + STEP_TIMEOUT
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline:
                raise AssertionError("Xvfb did not start")
            chunk = os.read(read, 16)
            if not chunk:
                raise AssertionError("Xvfb ended at start")
            number += chunk
        os.close(read)
        self.env["DISPLAY"] = ":" + number.decode().strip()
        log("display", self.env["DISPLAY"])

    def start_bus(self):
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, env=self.env, text=True)
        self.procs.append(bus)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()

    def helper_env(self):
        """The helpers' (xdotool, xclip) environment: a UTF-8 locale of their own, which
        every system has, so that a window name in Chinese reaches them whatever LANG is."""
        return dict(self.env, LC_ALL="C.UTF-8")

    def run(self, *cmd, input=None, timeout=STEP_TIMEOUT, check=True):
        return subprocess.run(cmd, env=self.helper_env(), input=input, capture_output=True, timeout=timeout,
                              check=check)

    def xdo(self, *args):
        return self.run("xdotool", *args).stdout.decode()

    def clipboard(self, target="UTF8_STRING"):
        out = self.run("xclip", "-o", "-selection", "clipboard", "-t", target, check=False).stdout
        return out.decode("utf-8", "replace")

    def set_clipboard(self, text, target="UTF8_STRING"):
        """Puts text on the clipboard and returns once the clipboard gives it back."""
        self.spawn("xclip", "-selection", "clipboard", "-t", target, "-i", stdin=subprocess.PIPE,
                   env=self.helper_env()).communicate(text.encode(), 5)
        wait_for(lambda: self.clipboard(target) == text, "xclip to hold the clipboard")

    def windows(self, *criteria):
        """The windows xdotool finds, or None when the search itself failed (a window that
        went away while it looked, as a progress window does)."""
        r = self.run("xdotool", "search", *criteria, check=False)
        if r.returncode != 0 and r.stderr.strip():
            return None
        return r.stdout.decode().split()

    def window(self, *criteria, what="a window", timeout=STEP_TIMEOUT):
        """The first window that matches, once there is one."""
        return wait_for(lambda: (self.windows(*criteria) or [None])[0], what, timeout)

    def pointer_at(self, x, y):
        where = dict(line.split("=") for line in self.xdo("getmouselocation", "--shell").split())
        return (where["X"], where["Y"]) == (x, y)

    def spawn(self, *cmd, **kw):
        kw.setdefault("env", self.env)
        p = subprocess.Popen(cmd, **kw)
        self.procs.append(p)
        return p

    def describe(self):
        """What a failed run leaves to go on: the windows on the display, each tool's
        threads where it still runs, and what each tool wrote to its error output."""
        log("windows:", self.run("xdotool", "search", "--name", ".", check=False).stdout.decode().split())
        names = self.run("sh", "-c", "for w in $(xdotool search --name .); do echo \"$w $(xdotool getwindowname $w)\"; done",
                         check=False).stdout.decode("utf-8", "replace")
        log("window names:\n" + names)
        for tool in self.tools:
            state = "running" if tool.proc.poll() is None else "ended with %d" % tool.proc.returncode
            log("tool pid %d %s" % (tool.proc.pid, state))
            if tool.proc.poll() is None and shutil.which("gdb"):
                r = self.run("gdb", "-p", str(tool.proc.pid), "-batch", "-ex", "thread apply all bt 30", check=False,
                             timeout=STEP_TIMEOUT)
                log("threads:\n" + r.stdout.decode("utf-8", "replace")[-20000:])
            with open(tool.errors, "rb") as errors:
                log("error output:\n" + errors.read()[-20000:].decode("utf-8", "replace"))

    def close(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()


class Keyring:
    """A private GNUPGHOME holding one signing key of no passphrase; `gpg` runs gpg on it."""

    def __init__(self, s, home, user):
        os.mkdir(home, 0o700)
        self.home = home
        self.gpg = ["gpg", "--homedir", home, "--batch", "--pinentry-mode", "loopback", "--passphrase", ""]
        s.run(*self.gpg, "--quick-gen-key", user, "ed25519", "sign", "never", timeout=300)
        listing = s.run(*self.gpg, "--with-colons", "--list-secret-keys").stdout.decode()
        self.fingerprint = next(line.split(":")[9] for line in listing.splitlines() if line.startswith("fpr:"))


class Tool:
    """The running jiaoyan window, addressed in its client coordinates."""

    FRAMES = {"single": (124, 148), "file1": (124, 104), "file2": (124, 192), "check": (124, 104),
              "lists": (124, 136)}
    VERIFY = (49, 253)
    RESULT = (515, 230)  # the result box, clear of where a progress window stands
    INPUT = (116, 194)

    def __init__(self, s, *args, cwd=None):
        self.s = s
        self.errors = os.path.join(s.workdir, "jiaoyan-%d.stderr" % len(s.tools))
        with open(self.errors, "wb") as errors:
            self.proc = s.spawn(JIAOYAN, *args, stdout=subprocess.DEVNULL, stderr=errors, cwd=cwd)
        s.tools.append(self)
        self.wid = wait_for(self.window_or_end, "the tool's window", START_TIMEOUT)
        geometry = dict(line.split("=") for line in s.xdo("getwindowgeometry", "--shell", self.wid).split())
        self.x, self.y = int(geometry["X"]), int(geometry["Y"])
        assert (int(geometry["WIDTH"]), int(geometry["HEIGHT"])) == (564, 276), geometry

    def window_or_end(self):
        if self.proc.poll() is not None:
            raise AssertionError("the tool ended before its window was shown, exit code %d" % self.proc.returncode)
        return (self.s.windows("--name", TITLE) or [None])[0]

    def at(self, point):
        return str(self.x + point[0]), str(self.y + point[1])

    def click(self, point):
        self.s.xdo("mousemove", "--sync", *self.at(point))
        self.s.xdo("windowfocus", "--sync", self.wid)
        self.s.xdo("click", "1")

    def key(self, *keys):
        self.s.xdo("key", "--clearmodifiers", *keys)

    def page(self, name):
        self.click((30, 18))  # the outer strip, first tab
        if name == "single":
            return
        if name == "lists":
            self.key("Right")
            self.key("Right")
            return
        self.key("Right")
        self.click((30, 42))  # the inner strip, first tab
        if name == "check":
            self.key("Right")

    SOURCE_AT = (1140, 640)  # the drag source's window, clear of the tool's

    def drag(self, mode, items, target, accepted=True):
        """A real drag from a second client; with `accepted`, the button is released only
        once the target has accepted the drag. The source stays until the session ends,
        so the target can fetch the data whenever it gets to it."""
        source = self.s.spawn(SOURCE, mode, *items, stdout=subprocess.PIPE, text=True)
        lines = queue.Queue()
        threading.Thread(target=lambda: [lines.put(line.strip()) for line in source.stdout], daemon=True).start()

        def next_line(what, timeout=STEP_TIMEOUT):
            try:
                return lines.get(timeout=timeout)
            except queue.Empty:
                raise AssertionError("timed out waiting for " + what) from None

        assert next_line("the drag source to start") == "ready"
        self.s.window("--onlyvisible", "--pid", str(source.pid), "--name", "^drag-source$", what="the drag source's window")
        sx, sy = self.SOURCE_AT
        self.s.xdo("mousemove", "--sync", str(sx), str(sy))
        self.s.xdo("mousedown", "1")
        tx, ty = (int(v) for v in self.at(target))
        for i in range(1, 9):
            self.s.xdo("mousemove", "--sync", str(sx + (tx - sx) * i // 8), str(sy + (ty - sy) * i // 8))
        said = []

        def wiggle_until_accepted():
            # Small moves at the spot, each answered by the target, until its acceptance reaches the source.
            for dx in (3, -3, 0):
                self.s.xdo("mousemove", "--sync", str(tx + dx), str(ty))
            try:
                said.append(lines.get(timeout=0.2))
            except queue.Empty:
                return False
            return said[-1].startswith("accepted")

        if accepted:
            wait_for(wiggle_until_accepted, "the drop target to accept the drag")
        else:
            for dx in (3, -3, 0):
                self.s.xdo("mousemove", "--sync", str(tx + dx), str(ty))
        self.s.xdo("mouseup", "1")
        action = ""
        while not action.startswith("action"):
            action = next_line("the drag's end")
        return action

    def windows(self):
        found = []

        def searched():
            found[:] = [self.s.windows("--onlyvisible", "--pid", str(self.proc.pid))]
            return found[0] is not None

        wait_for(searched, "a search of the tool's windows")
        return set(found[0])

    def choose_with_keyboard(self, path):
        """Ctrl+O, the path typed into the chooser's name field, Enter once the field
        reads back as the path (typed again once if it does not)."""
        before = self.windows()
        self.focus()
        self.key("ctrl+o")
        chooser = wait_for(lambda: self.windows() - before, "the file chooser to open")
        self.s.xdo("windowfocus", "--sync", sorted(chooser)[0])
        wait_for(lambda: chooser_field(self.s.env) is not None, "the chooser's name field to hold the keyboard")
        for attempt in (1, 2):
            if attempt == 2:
                log("the chooser's name field read %r; typing again" % chooser_field(self.s.env))
                self.key("ctrl+a")
            self.s.xdo("type", "--delay", "5", path)
            try:
                wait_for(lambda: chooser_field(self.s.env) == path, "the chooser's name field to read the path")
                break
            except AssertionError:
                if attempt == 2:
                    raise
        self.key("Return")
        wait_for(lambda: not (self.windows() - before), "the file chooser to close")

    def focus(self):
        # No --sync: moving to where the pointer already is would never be reported.
        x, y = self.at((300, 100))
        self.s.xdo("mousemove", x, y)
        wait_for(lambda: self.s.pointer_at(x, y), "the pointer over the window")
        self.s.xdo("windowfocus", "--sync", self.wid)

    def end(self):
        self.focus()
        self.key("Escape")
        return self.proc.wait(STEP_TIMEOUT)

    def progress_shown(self):
        found = self.s.windows("--name", PROGRESS)
        return found is None or bool(found)  # a failed search is no proof that it is gone

    def result_text(self, timeout=STEP_TIMEOUT):
        marker = "placeholder-%d" % random.randrange(1 << 30)
        self.s.set_clipboard(marker)
        self.click(self.RESULT)
        self.key("ctrl+a")
        self.key("ctrl+c")

        def copied():
            text = self.s.clipboard()
            return text if text != marker else None

        return wait_for(copied, "the result box text on the clipboard", timeout)

    def result_when_done(self, wanted, timeout=STEP_TIMEOUT):
        """The result box's text once the work behind it is done: read again while a progress
        window is up or the text is not yet `wanted`; the last text read when time is up."""
        last = [None]

        def arrived():
            if self.progress_shown():
                return False
            try:
                last[0] = self.result_text(timeout=10)
            except AssertionError:
                return False
            return last[0] == wanted

        try:
            wait_for(arrived, "the result box to show its text", timeout, interval=0.2)
        except AssertionError:
            pass
        return last[0]

    def message_box(self):
        box = self.s.window("--name", "^" + BOX + "$", what="the message box")
        text = wait_for(lambda: accessible_text(self.s.env, BOX), "the message box through AT-SPI")
        self.s.xdo("windowfocus", "--sync", box)
        self.key("Return")
        wait_for(lambda: self.s.windows("--name", "^" + BOX + "$") == [], "the message box to close")
        return text


ACCESSIBLE_NAMES = r"""
import sys, pyatspi
def names(node, depth=0):
    out = []
    if node is None or depth > 14:
        return out
    if node.name:
        out.append(node.name + "|" + (node.description or ""))
    for i in range(node.childCount):
        out += names(node.getChildAtIndex(i), depth + 1)
    return out
for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.name == "jiaoyan":
        print("\n".join(names(app)))
"""


def accessible_names(env):
    r = subprocess.run(["/usr/bin/python3", "-c", ACCESSIBLE_NAMES], env=env, capture_output=True, timeout=STEP_TIMEOUT)
    return r.stdout.decode()


ACCESSIBLE_READER = r"""
import sys, pyatspi
caption = sys.argv[1]
def texts(node, depth=0):
    out = []
    if node is None or depth > 12:
        return out
    if node.getRoleName() == "label" and node.name:
        out.append(node.name)
    for i in range(node.childCount):
        out += texts(node.getChildAtIndex(i), depth + 1)
    return out
desktop = pyatspi.Registry.getDesktop(0)
for app in desktop:
    if app is None:
        continue
    for window in app:
        if window is not None and window.name == caption:
            print("\n".join(texts(window)))
            sys.exit(0)
sys.exit(1)
"""


CHOOSER_FIELD = r"""
import sys, pyatspi
def focused_text(node, depth=0):
    if node is None or depth > 20:
        return None
    if node.getRoleName() == "text" and node.getState().contains(pyatspi.STATE_FOCUSED):
        text = node.queryText()
        return text.getText(0, text.characterCount)
    for i in range(node.childCount):
        found = focused_text(node.getChildAtIndex(i), depth + 1)
        if found is not None:
            return found
    return None
for app in pyatspi.Registry.getDesktop(0):
    if app is None or app.name != "jiaoyan":
        continue
    for window in app:
        if window is not None and window.name == sys.argv[1]:
            found = focused_text(window)
            if found is not None:
                print("field:" + found, end="")
                sys.exit(0)
sys.exit(1)
"""


def chooser_field(env, caption="选择文件"):
    """What the chooser's focused text field holds, or None while no text field there has the keyboard."""
    r = subprocess.run(["/usr/bin/python3", "-c", CHOOSER_FIELD, caption], env=env, capture_output=True,
                       timeout=STEP_TIMEOUT)
    out = r.stdout.decode("utf-8", "replace")
    return out[len("field:"):] if r.returncode == 0 and out.startswith("field:") else None


def accessible_text(env, caption):
    r = subprocess.run(["/usr/bin/python3", "-c", ACCESSIBLE_READER, caption], env=env, capture_output=True,
                       timeout=STEP_TIMEOUT)
    text = r.stdout.decode()
    return text[:-1] if r.returncode == 0 and text.endswith("\n") and text.strip() else None


def cli_report(path, env=None):
    """The command line's report of `path`, with LF breaks as the clipboard has them."""
    return cli_report_as_written(path, env).replace("\r\n", "\n")


def cli_report_as_written(path, env=None):
    return subprocess.run([CLI, "report", path], capture_output=True, env=env, timeout=60).stdout.decode()


def holds_chinese(text):
    return any("\u3000" <= c <= "\u9fff" or "\uff00" <= c <= "\uffef" for c in text)


def language_run(s, work):
    """The window and the command line under LANG: texts, a report and a verdict in its language."""
    a = os.path.join(work, "a.bin")
    with open(a, "wb") as f:
        f.write(b"abc")
    tool = Tool(s)
    names = wait_for(lambda: accessible_names(s.env) or None, "the window's accessible names")
    log("accessible names:", names.replace("\n", " / "))
    frame = "取文件信息的文件拖放区|" if CHINESE else "File info drop area|"
    expect(frame in names and "Ctrl+O" in names, True, "the drop frame's name and description in the locale's language")
    if CHINESE:
        for text in ("取文件信息", "校验", "重置", "拖入文件此处到自动获取"):
            expect(text in names, True, "the window shows %s through AT-SPI" % text)
    else:
        for text in ("File Info", "Check Files", "Checksum Lists"):
            expect(text in names, True, "the window shows %s through AT-SPI" % text)
        expect([n for n in names.splitlines() if holds_chinese(n)], [], "no Chinese among the window's texts")
    written = cli_report_as_written(a, s.env)
    if CHINESE:
        expect(written.startswith("文件名：a.bin\r\n文件路径："), True, "the command line's report in Chinese")
    else:
        expect(written.startswith("Name: a.bin\r\nPath: ") and "\r\nMD5: 900150983cd24fb0d6963f7d28e17f72\r\n\r\n"
               in written and not holds_chinese(written), True, "the command line's report in English, CRLF kept")
    expect(written.count("\r\n"), cli_report_as_written(a, dict(s.env, LANG="C.UTF-8")).count("\r\n"),
           "the report keeps the line structure it has under C")
    tool.page("single")
    tool.drag("--files", [a], Tool.FRAMES["single"])
    expect(tool.result_when_done(cli_report(a, s.env)), cli_report(a, s.env), "the window shows the same report")
    tool.page("compare")
    tool.click(Tool.VERIFY)
    expect(tool.message_box(), "请先拖入文件!" if CHINESE else "Please drop the files in first!",
           "the verdict with no files, under its caption")
    expect(tool.end(), 0, "the window ends with 0")
    print("e2e: all passed under", LANG, flush=True)
    return 0


def md2_seconds_per_mb(work, sample_mb=16):
    """Seconds an MD2 takes for each MiB in this build, measured with the command line now."""
    sample = os.path.join(work, "md2-sample")
    with open(sample, "wb") as f:
        f.write(random.Random(3).randbytes(sample_mb << 20))
    started = time.monotonic()
    subprocess.run([CLI, "check", "MD2", "0" * 32, sample], capture_output=True, timeout=600)
    seconds = time.monotonic() - started
    os.unlink(sample)
    log("MD2 here: %.2f s a MiB" % (seconds / sample_mb))
    return seconds / sample_mb


def snapshot(paths):
    return {p: (os.stat(p).st_mtime_ns, hashlib.sha256(open(p, "rb").read()).hexdigest()) for p in paths}


def expect(actual, wanted, what):
    if actual != wanted:
        raise AssertionError("%s:\n  wanted %r\n  got    %r" % (what, wanted, actual))
    log("ok:", what)


@contextlib.contextmanager
def session(prefix):
    """A Session in a folder of its own, given with the folder: a failure is described;
    afterwards the session, the GnuPG agent of the folder's gnupg home if any, and the
    folder are gone."""
    work = tempfile.mkdtemp(prefix=prefix)
    s = Session(work)
    try:
        yield s, work
    except BaseException:
        try:
            s.describe()
        except Exception as e:  # the first failure is the one to report
            log("could not describe the failure:", repr(e))
        raise
    finally:
        s.close()
        if os.path.isdir(os.path.join(work, "gnupg")):
            subprocess.run(["gpgconf", "--homedir", os.path.join(work, "gnupg"), "--kill", "all"], capture_output=True,
                           timeout=60)
        shutil.rmtree(work, ignore_errors=True)


def main():
    with session("jiaoyan-e2e-") as (s, work):
        if LANG != "C.UTF-8":
            return language_run(s, work)
        a = os.path.join(work, "a.bin")
        with open(a, "wb") as f:
            f.write(random.Random(7).randbytes(3 << 20))
        b = os.path.join(work, "下载 副本.bin")
        shutil.copyfile(a, b)
        before = snapshot([a, b])

        # Files named on the command line, relative to the caller's folder.
        tool = Tool(s, "a.bin", cwd=work)
        expect(tool.result_when_done(cli_report(a)), cli_report(a), "one file argument shows its report")
        expect(tool.end(), 0, "the first window ends with 0")
        tool = Tool(s, a, b)
        both = "文件1文件信息：\n" + cli_report(a) + "=" * 30 + "\n文件2文件信息：\n" + cli_report(b)
        expect(tool.result_when_done(both), both, "two file arguments are file 1 and file 2")
        tool.click(Tool.VERIFY)
        expect(tool.message_box(), "文件1和文件2的文件校验信息相同! ", "their comparison verdict")
        expect(tool.end(), 0, "the second window ends with 0")

        # The user's keyring for the signed list further on: one key of the user's own.
        keys = Keyring(s, os.path.join(work, "gnupg"), "Tester <tester@example.invalid>")
        gpg, fingerprint = keys.gpg, keys.fingerprint
        s.env["GNUPGHOME"] = keys.home
        tool = Tool(s)
        names = wait_for(lambda: accessible_names(s.env) or None, "the window's accessible names")
        expect("取文件信息的文件拖放区|" in names and "Ctrl+O" in names, True,
               "the drop frame's name and description reach AT-SPI")
        tool.choose_with_keyboard(a)
        expect(tool.result_when_done(cli_report(a)), cli_report(a), "a file chosen with the keyboard only")
        tool.page("single")
        expect(tool.drag("--files", [a], Tool.FRAMES["single"]), "action 1", "a file drag is answered with copy")
        expect(tool.result_when_done(cli_report(a)), cli_report(a), "single-file page shows the report")
        expect(tool.drag("--text", ["hello"], Tool.FRAMES["single"], accepted=False), "action 0", "a text drag is refused")
        expect(tool.result_text(), cli_report(a), "the refused drag changed nothing")
        tool.drag("--files", [b], Tool.FRAMES["single"])
        expect(tool.result_when_done(cli_report(b)), cli_report(b), "a Chinese file name through a real drag")

        tool.page("compare")
        tool.drag("--files", [a], Tool.FRAMES["file1"])
        tool.drag("--files", [b], Tool.FRAMES["file2"])
        expect(tool.result_when_done(both), both, "comparison page appends both reports")
        tool.click(Tool.FRAMES["file1"])
        expect(tool.result_text(), both, "a click on the file-1 frame keeps both reports")
        tool.click(Tool.VERIFY)
        expect(tool.message_box(), "文件1和文件2的文件校验信息相同! ", "comparison verdict")

        tool.page("check")
        tool.drag("--files", [a], Tool.FRAMES["check"])
        expect(tool.result_when_done(cli_report(a)), cli_report(a), "known-value page shows the report")
        tool.click(Tool.INPUT)
        s.xdo("type", "--delay", "5", "  " + hashlib.md5(open(a, "rb").read()).hexdigest().upper())
        tool.click(Tool.VERIFY)
        expect(tool.message_box(), "校验成功! 文件信息与已知内容相同!", "known-value verdict")
        # A line of a SHA256SUMS file pasted with Ctrl+V: the algorithm follows it.
        line = hashlib.sha256(open(a, "rb").read()).hexdigest() + "  a.bin\n"
        s.set_clipboard(line)
        tool.click(Tool.INPUT)
        tool.key("ctrl+a")
        tool.key("ctrl+v")
        tool.click(Tool.VERIFY)
        expect(tool.message_box(), "校验成功! 文件信息与已知内容相同!", "a pasted coreutils line is checked as SHA-256")
        # A checksum list dropped on its page: a line an entry, the counts, the verdict.
        sums = os.path.join(work, "SHA256SUMS")
        with open(sums, "w") as f:
            f.write(hashlib.sha256(open(a, "rb").read()).hexdigest() + "  a.bin\n" + "0" * 64 + "  missing.iso\n")
        tool.page("lists")
        tool.drag("--files", [sums], Tool.FRAMES["lists"])
        expect(tool.message_box(), "清单中找到的 1 个文件全部校验成功! 另有 1 个文件没有找到，没有校验。",
               "the list's verdict: a file not downloaded is counted apart")
        expect(tool.result_text(), "清单没有签名：无法确认清单本身是否真实\n成功  a.bin\n未找到  missing.iso\n"
               "共 1 个文件：成功 1 个，失败 0 个，无法读取 0 个\n另有 1 个文件不在清单所在的文件夹中，没有校验\n",
               "the list page's lines")
        expect(snapshot([a, b]), before, "the dropped files are untouched")

        # A download, its list and the list's detached signature in one real drag.
        release = os.path.join(work, "release")
        os.mkdir(release)
        image = os.path.join(release, "image.iso")
        with open(image, "wb") as f:
            f.write(random.Random(11).randbytes(1 << 20))
        image_sums = os.path.join(release, "SHA256SUMS")
        with open(image_sums, "w") as f:
            f.write(hashlib.sha256(open(image, "rb").read()).hexdigest() + "  image.iso\n" + "0" * 64 + "  other.iso\n")
        s.run(*gpg, "--output", image_sums + ".gpg", "--detach-sign", image_sums)
        tool.drag("--files", [image, image_sums, image_sums + ".gpg"], Tool.FRAMES["lists"])
        signed = ("image.iso：与清单相符，文件完好。\n签名有效：由 Tester <tester@example.invalid>，密钥指纹 " + fingerprint +
                  " 签名（GnuPG 认定此密钥的有效性：绝对）")
        expect(tool.message_box(), signed, "the image, its list and the signature: intact, the signer named")
        if SCREENSHOT:
            wait_for(lambda: not tool.progress_shown() or None, "no progress window")
            s.run("import", "-window", tool.wid, SCREENSHOT)
            log("screenshot", SCREENSHOT)
        with open(image, "r+b") as f:
            f.write(b"\0")
        tool.drag("--files", [image, image_sums, image_sums + ".gpg"], Tool.FRAMES["lists"])
        changed = "image.iso：与清单不符! 谨防假冒文件!\n不符：清单 " + image_sums + " 第 1 行的 image.iso"
        expect(tool.message_box(), changed, "a changed image fails, the entry it disagrees with named")
        # A forger's unsigned list from elsewhere, dropped with the changed image, never
        # hides the signed list beside it.
        mirror = os.path.join(work, "mirror")
        os.mkdir(mirror)
        forged_sums = os.path.join(mirror, "SHA256SUMS")
        with open(forged_sums, "w") as f:
            f.write(hashlib.sha256(open(image, "rb").read()).hexdigest() + "  image.iso\n")
        tool.drag("--files", [image, forged_sums], Tool.FRAMES["lists"])
        expect(tool.message_box(), changed, "an unsigned list dropped with it does not hide the signed one beside it")

        # A large file leaves its MD2 running in the background; Esc must not wait for it.
        # How long that MD2 takes here and now comes from the MD2 of a sample in this
        # build under this load: Esc must end the process well before the MD2 could end.
        big_mb = 512
        big = os.path.join(work, "big.img")
        with open(big, "wb") as f:
            f.truncate(big_mb << 20)
            f.seek((big_mb << 20) - 1)
            f.write(b"!")
        md2_seconds = big_mb * md2_seconds_per_mb(work)
        big_report = "文件1文件信息：\n" + cli_report(big)
        tool.page("compare")
        dropped = time.monotonic()
        tool.drag("--files", [big], Tool.FRAMES["file1"])
        expect(tool.result_when_done(big_report, timeout=900), big_report, "the large file's report")
        s.xdo("mousemove", "--sync", *tool.at((300, 100)))
        s.xdo("windowfocus", "--sync", tool.wid)
        started = time.monotonic()
        tool.key("Escape")
        code = tool.proc.wait(STEP_TIMEOUT)
        elapsed = time.monotonic() - started
        expect(code, 0, "Esc ends the process with exit code 0")
        md2_left = md2_seconds - (started - dropped)  # even had it started at the drop
        if md2_left < 10:
            raise AssertionError("the large file is too small to tell: its MD2 would be done %.1f s after Esc" % md2_left)
        if elapsed > md2_left / 2:
            raise AssertionError("closing waited %.1f s for background work (MD2 had %.1f s left)" % (elapsed, md2_left))
        log("ok: closed %.2f s after Esc with MD2 still running (about %.0f s left)" % (elapsed, md2_left))
        print("e2e: all passed", flush=True)
        return 0


if __name__ == "__main__":
    sys.exit(main())
